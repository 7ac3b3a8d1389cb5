// The error and event reporter built as in a release build: hits go to the event-hit client.

#include "engagement/GAManager.h"
#include "engine/Engine.h"
#include "platform/Analytics.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace zelto {
namespace {

// The recorder is installed before the engine exists, so a tracking start during scene load or the
// first frame is counted as well.
TEST(GAManagerReleaseTest, StartsTrackingAndSendsOneHitPerReport) {
    auto hits = std::make_shared<platform::RecordingEventHits>();
    platform::EventHitClient::Install(hits);
    {
        engine::EngineConfig config;
        config.dataPath = std::filesystem::temp_directory_path() / "zelto-ga-release-data";
        config.resourcesPath = std::filesystem::temp_directory_path() / "zelto-ga-release-resources";
        engine::Engine engine(config);
        engine.NewScene("AR");
        auto* reporter = engine.scene().CreateGameObject("GAManager").AddComponent<GAManager>();
        engine.LoadScene();
        // One frame is run before the count is read, and tracking must have started exactly once
        // by then.
        engine.StepFrames(1);
        EXPECT_EQ(hits->trackingStarts(), 1);

        reporter->RegisterError("VS", "POST REQUEST - ERROR CONNECT", "timeout", 7);
        reporter->RegisterError("FAIL START", "DOWNLOAD DATA", "", 0);
        reporter->RegisterEvent("RESCAN", "ARKITFAIL");
    }
    // The engine is already destroyed by the end of the block above, so nothing reports while the
    // client is taken away. The recorder stays readable through the test's own shared pointer.
    platform::EventHitClient::Install(nullptr);

    ASSERT_EQ(hits->hits().size(), 3u);
    auto expect = [](const platform::EventHit& hit, const char* category, const char* action, const char* label,
                     long long value) {
        EXPECT_EQ(hit.category, category);
        EXPECT_EQ(hit.action, action);
        EXPECT_EQ(hit.label, label);
        EXPECT_EQ(hit.value, value);
    };
    // The category gets the prefix ERROR, and the code appears twice: in brackets after the
    // message and as the value.
    expect(hits->hits()[0], "ERROR VS", "POST REQUEST - ERROR CONNECT", "timeout [7]", 7);
    // An empty message is replaced by NOVALUE, so an error's label is not left blank.
    expect(hits->hits()[1], "ERROR FAIL START", "DOWNLOAD DATA", "NOVALUE [0]", 0);
    // An event has neither message nor code: its label is empty and its value is -1, which keeps
    // it apart from an error with code 0.
    expect(hits->hits()[2], "EVENT RESCAN", "ARKITFAIL", "", -1);
}

}  // namespace
}  // namespace zelto
