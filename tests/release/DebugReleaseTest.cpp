// The log facade built as in a release build: nothing is written and the do-nothing logger is shared.

#include "core/Debug.h"
#include "engine/Log.h"

#include <gtest/gtest.h>

namespace zelto {
namespace {

TEST(DebugReleaseTest, LoggersWriteNothingAndAreTheSharedDoNothingLogger) {
    int written = 0;
    int sink = engine::PlatformLog::AddSink([&](const engine::LogEntry&) { ++written; });
    Debug::LogError()("boom");
    Debug::Log()("info");
    Debug::LogWarning()(42);
    Debug::LogObject()("with context", nullptr);
    engine::PlatformLog::RemoveSink(sink);

    EXPECT_EQ(written, 0);
    EXPECT_FALSE(Debug::ShowMessages());
    EXPECT_EQ(Debug::LogError(), Debug::LogError());
    EXPECT_EQ(Debug::LogError(), Debug::LogNothing);
    EXPECT_EQ(Debug::LogObject(), Debug::LogNothingObject);
}

}  // namespace
}  // namespace zelto
