/*
 * Sends one message through each logging entry point and checks the captured entries for number,
 * order, severity and text.
 */
#include "core/Debug.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

namespace zelto::test {
namespace {

TEST(DebugTest, DebugBuildWritesEachSeverityThroughThePlatformLog) {
    ASSERT_TRUE(Debug::ShowMessages());
    LogCapture log;
    // The first pair of parentheses fetches the logger, the second passes the message. The message
    // need not be a string: 404 arrives as "404".
    Debug::LogWarning()("careful");
    Debug::Log()(std::string("<color=#11A1D0>Start download: ") + "12" + "</color>");
    Debug::LogError()(404);
    Debug::LogObject()("pointed", nullptr);
    auto entries = log.entries();
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].type, engine::LogType::Warning);
    EXPECT_EQ(entries[0].message, "careful");
    EXPECT_EQ(entries[1].type, engine::LogType::Log);
    EXPECT_EQ(entries[2].type, engine::LogType::Error);
    EXPECT_EQ(entries[2].message, "404");
    EXPECT_EQ(entries[3].message, "pointed");
    EXPECT_NE(Debug::Log(), Debug::LogNothing);
}

}  // namespace
}  // namespace zelto::test
