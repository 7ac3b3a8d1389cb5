/*
 * Drives DeviceStillDetection through a camera that the tests move by hand and records its still
 * and moving events in order. Build sets up the scene, subscribes to both events and loads; after
 * that, StepFrames lets time pass without motion and Jerk shifts the camera and steps one frame.
 * Because a frame lasts 0.1 s, frame counts translate directly into the waiting times under test.
 */
#include "placement/DeviceStillDetection.h"
#include "ar/Travlox.h"
#include "engine/Camera.h"
#include "engine/Time.h"
#include "tests/support/SteppedScene.h"
#include "ui/Slider.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zelto::test {
namespace {

// A phone whose AR camera the test moves by hand; frames of 0.1 s keep the times plain.
class DeviceStillDetectionTest : public ::testing::Test {
protected:
    SteppedScene s{0.1};
    engine::Camera* cam = nullptr;
    DeviceStillDetection* still = nullptr;
    std::vector<std::string> events;
    engine::ConnectionSet connections;

    void Build(bool slider = false) {
        auto& ar = s.Create("Travlox");
        auto* travlox = ar.AddComponent<Travlox>();
        travlox->startOnAwake = false;
        cam = s.Create("AR Camera", &ar).AddComponent<engine::Camera>();
        travlox->Camera = cam;
        if (slider) s.Create("UseForDebugSlider").AddComponent<ui::Slider>();
        still = s.Create("Still").AddComponent<DeviceStillDetection>();
        connections += still->OnDeviceStill.Subscribe([this] { events.push_back(At("still")); });
        connections += still->OnDeviceMoving.Subscribe([this] { events.push_back(At("moving")); });
        s.Load();
    }
    // The frame number in the entry lets a test check that an event came in the very frame it
    // looks at, not merely that it came.
    static std::string At(const char* what) {
        return std::string(what) + "@" + std::to_string(engine::Time::frameCount());
    }
    void Jerk(float by = 0.01f) {
        cam->transform().SetPosition(cam->transform().position() + glm::vec3(by, 0, 0));
        s.StepFrames(1);
    }
};

TEST_F(DeviceStillDetectionTest, StillOnceAfterMoreThanThreeSecondsThenMovingOnAJerk) {
    Build();
    // 29 frames are 2.9 s; the 31 that follow bring the total to 6 s, long enough to show that
    // stillness is announced once and not repeated.
    s.StepFrames(29);
    EXPECT_TRUE(events.empty()) << "not after 3 s or less";
    s.StepFrames(31);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].substr(0, 5), "still");
    Jerk();
    EXPECT_EQ(events.back(), At("moving"));
    s.StepFrames(29);
    EXPECT_EQ(events.size(), 2u);
    s.StepFrames(20);
    ASSERT_EQ(events.size(), 3u) << "strictly alternating";
    EXPECT_EQ(events[2].substr(0, 5), "still");
}

TEST_F(DeviceStillDetectionTest, AJerkSoonAfterTheStillEventRaisesNothingAndStillnessIsNotAnnouncedAgain) {
    Build();
    s.StepFrames(34);
    ASSERT_EQ(events.size(), 1u);
    Jerk();  // within 2 s of the still event
    // 6 s without motion, so the next jerk falls well outside the 2 s that swallowed the first
    // one.
    s.StepFrames(60);
    EXPECT_EQ(events.size(), 1u) << "still counts as still without a second still event";
    Jerk();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].substr(0, 6), "moving");
}

TEST_F(DeviceStillDetectionTest, TheDebugSliderReplacesTheMarginLive) {
    Build(true);
    auto* slider = s.scene().FindObjectOfType<ui::Slider>();
    slider->SetValue(0.5f);
    for (int i = 0; i < 60; ++i) Jerk(0.1f);  // small against the slider's margin
    EXPECT_EQ(events.size(), 1u);
    // The same 0.1 step that passed 60 times now exceeds the margin, which shows that the slider
    // is read while running and not just at load.
    slider->SetValue(0.05f);
    Jerk(0.1f);
    EXPECT_EQ(events.size(), 2u);
}

}  // namespace
}  // namespace zelto::test
