/*
 * Runs camera and tracking script lines against a simulated room and checks where the phone ends
 * up, how long the verbs take and what tracking does meanwhile. While a verb plays, the driver
 * component hands each frame's unscaled time to the room, and the tests read the room once RunText
 * returns. SetUp has to build the room before the driver and the verbs can refer to it, and then
 * gives tracking time to start.
 */
#include "sim/RoomVerbs.h"
#include "engine/Transform.h"
#include "tests/support/SteppedScene.h"

#include <gtest/gtest.h>

#include <sstream>

namespace zelto::test {
namespace {

using platform::ARSessionStatus;

// Stands in for the AR wrapper, which steps the service once a frame.
class RoomDriver : public engine::Behaviour {
    ENGINE_COMPONENT(RoomDriver)

public:
    sim::SimulatedRoom* room = nullptr;
    void Update() override { room->Update(engine::Time::unscaledDeltaTime()); }
};

class RoomVerbsTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto description = sim::ParseRoom("seed 2\ntexture 0.6\nfloor -1.25\n", "verbs.room");
        ASSERT_TRUE(description.ok());
        room = std::make_unique<sim::SimulatedRoom>(description.value());
        s.Create("AR Session").AddComponent<RoomDriver>()->room = room.get();
        s.Load();
        sim::RegisterRoomVerbs(runner, *room);
        room->Enable();
        s.Advance(1);
    }

    SteppedScene s;
    std::unique_ptr<sim::SimulatedRoom> room;
    std::ostringstream out;
    sim::Trace trace{out, false};
    sim::SessionRunner runner{s.engine(), trace};
};

// The verbs play one after another for 1 s, 2 s and 0.5 s, hence the 3.5 s. Move follows yaw but
// not pitch: 1 m forward at yaw 90 ends at x 1 with y still 0, although the phone looks 30 degrees
// down.
TEST_F(RoomVerbsTest, LookTurnsToAbsoluteAnglesAndMoveGoesAlongTheHeading) {
    double start = engine::Time::unscaledTime();
    ASSERT_TRUE(runner.RunText("camera look 90 30 1s\ncamera move 0 0 1 2s\ncamera look 80 30 500ms\n").ok());
    EXPECT_NEAR(engine::Time::unscaledTime() - start, 3.5, 0.02);
    EXPECT_FLOAT_EQ(room->yaw(), 80);
    EXPECT_FLOAT_EQ(room->pitch(), 30);
    glm::vec3 p = room->truePose().position;
    EXPECT_NEAR(p.x, 1, 1e-4);  // facing +x when it walked
    EXPECT_NEAR(p.y, 0, 1e-4);
    EXPECT_NEAR(p.z, 0, 1e-4);
    EXPECT_EQ(room->status(), ARSessionStatus::Tracking);
    EXPECT_FALSE(room->planes().empty()) << "walking while looking down finds the floor";

    ASSERT_TRUE(runner.RunText("camera look -170 0 1s\ncamera move -1 0.5 0 1s").ok());
    EXPECT_FLOAT_EQ(room->yaw(), -170) << "from 80 the short way is through 180";
    p = room->truePose().position;
    // One metre left at yaw -170 adds about 0.98 to x and -0.17 to z, while the 0.5 goes straight
    // onto the height.
    glm::vec3 left = engine::EulerToQuat({0, -170, 0}) * glm::vec3(-1, 0, 0);
    EXPECT_NEAR(p.x, 1 + left.x, 1e-4);
    EXPECT_NEAR(p.y, 0.5, 1e-4);
    EXPECT_NEAR(p.z, left.z, 1e-4);
}

// RunText returns once the 2 s of cover are over, and the 600 ms after it outlast the recovery. A
// forced loss has no recovery, so a single frame brings tracking back.
TEST_F(RoomVerbsTest, CoverAndLostTrackingLastTheirTime) {
    ASSERT_TRUE(runner.RunText("camera cover 2s").ok());
    EXPECT_FALSE(room->covered());
    EXPECT_EQ(room->status(), ARSessionStatus::NotTracking) << "it takes a moment to find its place again";
    ASSERT_TRUE(runner.RunText("wait 600ms").ok());
    EXPECT_EQ(room->status(), ARSessionStatus::Tracking);

    ASSERT_TRUE(runner.RunText("tracking lost 12s").ok());
    EXPECT_EQ(room->status(), ARSessionStatus::LostTracking);
    s.StepFrames(1);
    EXPECT_EQ(room->status(), ARSessionStatus::Tracking);
}

TEST_F(RoomVerbsTest, MalformedLinesAreRefused) {
    for (const char* line : {"camera", "camera move 1 2 1s", "camera move 1 2 x 1s", "camera look 90 0", "camera cover",
                             "camera cover soon", "camera spin 1s", "tracking", "tracking lost", "tracking found 2s"}) {
        auto result = runner.RunText(line);
        ASSERT_FALSE(result.ok()) << line;
        EXPECT_NE(result.error().message.find("usage: "), std::string::npos) << result.error().message;
    }
    // An exact zero, because a refused line must not have moved the phone before it was refused.
    EXPECT_EQ(room->truePose().position, glm::vec3(0.f));
}

}  // namespace
}  // namespace zelto::test
