/*
 * Plays a simulated AR room frame by frame and checks what a phone in it would report: planes,
 * feature points, anchors, hits, light, pictures and the state of tracking. The fixture writes a
 * room description to a temporary folder, loads it, and steps it with a fixed frame time. Camera
 * calls only set a motion or a disturbance going; it is the Update calls after them that play it
 * out, so nearly every check follows a Run of matching length. Planes need a tracking session and
 * a phone that moves sideways, which is why most tests begin with TrackingRoom and Sway.
 */
#include "sim/SimulatedRoom.h"
#include "tests/support/TempDataDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace zelto::test {
namespace {

using platform::ARHitFlags;
using platform::ARPlane;
using platform::ARSessionStatus;
using platform::ARTrackingState;
using sim::SimulatedRoom;

// The fixed step makes times exact in frames: half a second is 30 updates.
constexpr double kFrame = 1.0 / 60.0;

// The phone starts at height 0, so the floor lies 1.25 m below it. A floor given without corners
// has no edge for the sweeps to run into.
const char* kOpenFloor = "seed 5\nlight 0.6\ntexture 0.5\nfloor -1.25\n";

class SimulatedRoomTest : public ::testing::Test {
protected:
    // ASSERT cannot be used in a function that returns a value, so a room that fails to load is
    // recorded as a failure and comes back as null.
    std::unique_ptr<SimulatedRoom> Room(const std::string& text) {
        auto room = SimulatedRoom::Load(dir.Write("test.room", text));
        if (!room) ADD_FAILURE() << room.error().message;
        return room ? std::move(room.value()) : nullptr;
    }

    // A room whose session already tracks, with the phone turned to yaw and pitch beforehand so that
    // no sudden turn costs tracking.
    std::unique_ptr<SimulatedRoom> TrackingRoom(const std::string& text, float yaw, float pitch) {
        auto room = Room(text);
        // A turn of 0 seconds is a jump. The Update before Enable completes it while no session is
        // there to take it for excessive motion.
        room->LookCamera(yaw, pitch, 0);
        room->Update(kFrame);
        room->Enable();
        Run(*room, 1);
        EXPECT_EQ(room->status(), ARSessionStatus::Tracking);
        return room;
    }

    // Rounding keeps a frame from being dropped when the division lands just below a whole number:
    // 0.3 s has to give 18 updates, not 17.
    static void Run(SimulatedRoom& room, double seconds) {
        for (long i = 0, n = std::lround(seconds / kFrame); i < n; ++i) room.Update(kFrame);
    }
    // Simulated seconds until the predicate held, or nothing within the limit.
    static std::optional<double> RunUntil(SimulatedRoom& room, const std::function<bool()>& done, double limit) {
        // The predicate is asked before the first Update, so a condition that already holds gives
        // 0, and one that comes true during the third Update gives three frames' time.
        for (double t = 0; t <= limit; t += kFrame) {
            if (done()) return t;
            room.Update(kFrame);
        }
        return std::nullopt;
    }
    // Hands slide the phone to the side and back: the motion that lets the service see depth.
    static void Sway(SimulatedRoom& room, double seconds, float width = 0.3f) {
        // The two halves cancel out, so the phone ends where it began, provided its heading is the
        // same in both. The first half is played to its end before the second is asked for.
        room.MoveCamera({width, 0, 0}, seconds / 2);
        Run(room, seconds / 2);
        room.MoveCamera({-width, 0, 0}, seconds / 2);
        Run(room, seconds / 2);
    }

    // Returns copies, which later updates leave alone, so a test can compare a plane with its
    // earlier self. Paused and merged planes are left out, and the list is therefore empty while
    // tracking is lost.
    static std::vector<ARPlane> LiveFloors(const SimulatedRoom& room) {
        std::vector<ARPlane> out;
        for (auto& p : room.planes())
            if (p.trackingState == ARTrackingState::Tracking && p.type == platform::ARPlaneType::HorizontalUpwardFacing)
                out.push_back(p);
        return out;
    }

    TempDataDir dir{"rooms"};
};

TEST_F(SimulatedRoomTest, BadRoomFilesNameTheLine) {
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"floor -1.25\nwall 0 0 1\n", "room file test.room line 2: expected wall X0 Z0 X1 Z1 HEIGHT"},
        {"# rug\n\nfloor 0.5\n",
         "room file test.room line 3: a floor lies below the phone: its height must be negative"},
        {"floor -1.25\nbox 1 2 3 4 5 6 7\n", "room file test.room line 2: expected box NAME CX CY CZ SX SY SZ"},
        {"floor -1.25\nbox sofa 0 0 2 1 0 1\n", "room file test.room line 2: a box needs a size"},
        {"floor -1.25\nlight bright\n", "room file test.room line 2: \"bright\" is not a number"},
        {"floor -1.25\ntexture 1.5\n", "room file test.room line 2: texture must lie between 0 and 1"},
        {"floor -1.25\nwindow 1 2\n", "room file test.room line 2: unknown item \"window\""},
        {"floor -1.25\navailability 5\n", "room file test.room line 2: unknown availability answer 5"},
        {"seed 4\nlight 0.5\n", "room file test.room: no floor"},
    };
    for (auto& c : cases) {
        auto room = SimulatedRoom::Load(dir.Write("test.room", c.text));
        ASSERT_FALSE(room.ok()) << c.text;
        EXPECT_EQ(room.error().kind, engine::ErrorKind::Parse);
        EXPECT_EQ(room.error().message, c.message);
    }
    // A file that cannot be read is an Io error, distinct from the Parse errors above.
    auto missing = SimulatedRoom::Load(dir.path() / "nowhere.room");
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().kind, engine::ErrorKind::Io);
}

// A change to the room format must keep these three files loading.
TEST_F(SimulatedRoomTest, ShippedRoomsLoad) {
    auto folder = std::filesystem::path(ZELTO_SIM_DIR) / "data" / "rooms";
    for (const char* name : {"demo.room", "plain.room", "platform.room"}) {
        auto room = SimulatedRoom::Load(folder / name);
        EXPECT_TRUE(room.ok()) << name << ": " << (room ? "" : room.error().message);
    }
}

TEST_F(SimulatedRoomTest, FloorIsFoundBySweepingNotByStaring) {
    auto room = TrackingRoom(kOpenFloor, 0, 50);
    Run(*room, 10);
    EXPECT_TRUE(room->planes().empty()) << "a still phone sees no depth";

    // The sweep covers 0.2 m per second, so the bounds below mean that the floor shows up after
    // roughly 8 to 30 cm of movement.
    room->MoveCamera({0.6f, 0, 0}, 3);
    auto found = RunUntil(
        *room, [&] { return !LiveFloors(*room).empty(); }, 3);
    ASSERT_TRUE(found);
    EXPECT_GT(*found, 0.4);
    EXPECT_LT(*found, 1.5);
    auto floor = LiveFloors(*room)[0];
    // A fresh plane's height is still rough, hence the 16 mm. Tests that let the heights settle
    // first ask for 2 mm or less.
    EXPECT_NEAR(floor.centerPose.position.y, -1.25f, 0.016f);
    EXPECT_GE(floor.boundary.size(), 4u);
    for (auto& corner : floor.boundary) EXPECT_NEAR(corner.y, floor.centerPose.position.y, 1e-4f);
}

TEST_F(SimulatedRoomTest, TextureSpeedsUpPlanesAndShowsMorePoints) {
    auto measure = [&](const char* texture) {
        auto room = TrackingRoom(std::string("seed 9\nfloor -1.25\ntexture ") + texture + "\n", 0, 50);
        double found = 0;
        // Sways one second at a time, alternately right and left, until a floor appears. A sway
        // without a find adds its full second, so a floor found 0.4 s into the third sway gives
        // 2.4.
        for (int sway = 0; LiveFloors(*room).empty() && sway < 20; ++sway) {
            room->MoveCamera({sway % 2 ? -0.3f : 0.3f, 0, 0}, 1);
            found += RunUntil(
                         *room, [&] { return !LiveFloors(*room).empty(); }, 1)
                         .value_or(1);
        }
        return std::pair{found, room->pointCloud().size()};
    };
    auto [textured, texturedPoints] = measure("0.8");
    auto [plain, plainPoints] = measure("0");
    EXPECT_LT(textured, 1.2);
    EXPECT_GT(plain, 2 * textured);
    // Without any find the 20 sways would add up to 20, so this bound also proves that the plain
    // floor was found at all.
    EXPECT_LT(plain, 10);
    EXPECT_GT(texturedPoints, 3 * plainPoints);
    EXPECT_GT(plainPoints, 0u);
}

TEST_F(SimulatedRoomTest, AStillPhoneKeepsItsPointsAndATurnedOneSeesOthers) {
    auto room = TrackingRoom("seed 9\nfloor -1.25\ntexture 0.8\n", 0, 50);
    Sway(*room, 2);
    auto seen = room->pointCloud();
    ASSERT_FALSE(seen.empty());
    Run(*room, 1);
    EXPECT_EQ(room->pointCloud(), seen);
    room->LookCamera(30, 50, 2);
    Run(*room, 2);
    // Lost tracking empties the point cloud, and the comparison below would then pass for the
    // wrong reason. 30 degrees in 2 s is slow enough to keep tracking.
    ASSERT_EQ(room->status(), ARSessionStatus::Tracking);
    EXPECT_NE(room->pointCloud(), seen);
    room->Disable();
    EXPECT_TRUE(room->pointCloud().empty());
}

// At 45 degrees the screen centre meets the platform 1.2 m ahead; at 20 degrees it looks over the
// platform's far edge at 2 m and meets the floor about 3.4 m ahead. Both surfaces get swept that
// way, and 5 cm between them must be enough to keep them from merging.
TEST_F(SimulatedRoomTest, LowestOfTwoFloorSurfacesHasItsHeight) {
    // A platform 5 cm above the floor, right ahead; the floor around it.
    auto room = TrackingRoom("seed 3\ntexture 0.8\nfloor -1.25\nfloor -1.20 -1.5 0.5 1.5 2.0\n", 0, 45);
    Sway(*room, 3, 0.6f);
    room->LookCamera(0, 20, 1);
    Sway(*room, 3, 0.6f);
    Run(*room, 2);  // heights settle

    auto floors = LiveFloors(*room);
    ASSERT_GE(floors.size(), 2u);
    float lowest = 999, highest = -999;
    for (auto& p : floors) {
        lowest = std::min(lowest, p.centerPose.position.y);
        highest = std::max(highest, p.centerPose.position.y);
    }
    EXPECT_NEAR(lowest, -1.25f, 0.002f);
    EXPECT_NEAR(highest, -1.20f, 0.002f);
}

TEST_F(SimulatedRoomTest, PlanesGrowAndMergeAndAnchorsFollow) {
    auto room = TrackingRoom(kOpenFloor, -60, 50);
    room->MoveCamera({0.3f, 0, 0}, 1.5);
    ASSERT_TRUE(RunUntil(
        *room, [&] { return !LiveFloors(*room).empty(); }, 1.5));
    // A copy, kept to show that the plane grows under the same id.
    ARPlane first = LiveFloors(*room)[0];
    float firstArea = first.extent.x * first.extent.y;
    Sway(*room, 2, 0.3f);
    ARPlane grown = LiveFloors(*room)[0];
    EXPECT_EQ(grown.id, first.id);
    EXPECT_GT(grown.extent.x * grown.extent.y, firstArea);

    // An anchor on the first plane, before its height has settled.
    auto hits = room->Raycast(glm::vec2(540, 960), ARHitFlags::PlaneWithinPolygon);
    ASSERT_FALSE(hits.empty());
    auto anchor = room->CreateAnchor(hits[0].trackable, hits[0].pose);
    ASSERT_TRUE(anchor.ok());

    // Over to the right, quickly enough to skip the floor between, and find a second patch there.
    room->LookCamera(60, 50, 0.8);
    Run(*room, 0.8);
    ASSERT_EQ(room->status(), ARSessionStatus::Tracking);
    Sway(*room, 3, 0.3f);
    ASSERT_EQ(LiveFloors(*room).size(), 2u);

    // Sweeping back across joins them.
    room->LookCamera(-60, 50, 8);
    room->MoveCamera({-0.8f, 0, 0}, 8);
    Run(*room, 8);
    Run(*room, 2);
    auto all = room->planes();
    auto live = LiveFloors(*room);
    ASSERT_EQ(live.size(), 1u);
    ASSERT_EQ(all.size(), 2u);
    // Either patch may be the one that survives. The merged one stays in the list as Stopped, with
    // the survivor's id in subsumedBy, so there are still two planes in all but one live floor.
    auto& gone = all[0].subsumedBy ? all[0] : all[1];
    EXPECT_EQ(gone.subsumedBy, live[0].id);
    EXPECT_EQ(gone.trackingState, ARTrackingState::Stopped);
    EXPECT_GT(live[0].extent.x * live[0].extent.y, 2 * firstArea);

    auto moved = room->GetAnchor(*anchor);
    ASSERT_TRUE(moved);
    // The anchor was made on the first patch and now names the survivor. Its height follows the
    // plane while its x stays put.
    EXPECT_EQ(moved->trackable, live[0].id);
    EXPECT_NEAR(moved->pose.position.y, -1.25f, 0.001f) << "the anchor settled with its plane";
    EXPECT_NEAR(moved->pose.position.x, hits[0].pose.position.x, 1e-5f);
}

// Each case disturbs a tracking room for a set time and then measures how long tracking takes to
// return. 90 degrees in 0.3 s and 1.5 m in 0.5 s are both too fast to follow. Motion and cover
// cost another half second afterwards, whereas a forced loss ends with its time and gives the
// reason it was called with, None by default.
TEST_F(SimulatedRoomTest, LostTrackingComesBack) {
    struct Case {
        const char* what;
        std::function<void(SimulatedRoom&)> lose;
        double lasts;
        ARSessionStatus during;
        double recovery;
        platform::ARTrackingFailureReason reason = platform::ARTrackingFailureReason::None;
    };
    using Reason = platform::ARTrackingFailureReason;
    const Case cases[] = {
        {"fast turn", [](SimulatedRoom& r) { r.LookCamera(90, 50, 0.3); }, 0.3, ARSessionStatus::LostTracking, 0.5,
         Reason::ExcessiveMotion},
        {"fast step",
         [](SimulatedRoom& r) {
             r.MoveCamera({0, 0, 1.5f}, 0.5);
         },
         0.5, ARSessionStatus::LostTracking, 0.5, Reason::ExcessiveMotion},
        {"cover", [](SimulatedRoom& r) { r.CoverCamera(2); }, 2, ARSessionStatus::NotTracking, 0.5,
         Reason::InsufficientLight},
        {"forced", [](SimulatedRoom& r) { r.LoseTracking(3); }, 3, ARSessionStatus::LostTracking, 0},
        {"forced, too little texture", [](SimulatedRoom& r) { r.LoseTracking(3, Reason::InsufficientFeatures); }, 3,
         ARSessionStatus::LostTracking, 0, Reason::InsufficientFeatures},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto room = TrackingRoom(kOpenFloor, 0, 50);
        Sway(*room, 3);
        // Without a floor the loop over paused planes below would check nothing.
        ASSERT_FALSE(LiveFloors(*room).empty());
        // The camera's pose is the one the session reports, while truePose is where the phone
        // really is. They part during a loss, as in the fast step, and must agree again once
        // tracking is back.
        auto before = room->camera().pose;

        c.lose(*room);
        Run(*room, c.lasts);
        EXPECT_EQ(room->status(), c.during);
        EXPECT_EQ(room->trackingFailureReason(), c.reason);
        EXPECT_EQ(room->camera().pose.position, before.position) << "the pose holds while lost";
        EXPECT_TRUE(room->pointCloud().empty());
        EXPECT_FALSE(room->lightEstimate().valid);
        EXPECT_TRUE(room->Raycast(glm::vec2(540, 960), ARHitFlags::PlaneWithinInfinity).empty());
        for (auto& p : room->planes()) EXPECT_EQ(p.trackingState, ARTrackingState::Paused);

        auto back = RunUntil(
            *room, [&] { return room->status() == ARSessionStatus::Tracking; }, 2);
        ASSERT_TRUE(back);
        // Tracking returns on the frame after the recovery, give or take a frame and a half: 0.517
        // s for a turn, 0.017 s for a forced loss.
        EXPECT_NEAR(*back, c.recovery + kFrame, 1.5 * kFrame);
        room->Update(kFrame);
        EXPECT_EQ(room->camera().pose.position, room->truePose().position);
        EXPECT_FALSE(LiveFloors(*room).empty()) << "planes survive a loss";
    }
}

// Disabling keeps the planes but pauses them, however long the break. After Enable the session
// passes through Initializing for under half a second and finds the same plane under its old id.
TEST_F(SimulatedRoomTest, PauseAndResumeReinitialiseBriefly) {
    auto room = TrackingRoom(kOpenFloor, 0, 50);
    Sway(*room, 3);
    auto before = LiveFloors(*room);
    ASSERT_FALSE(before.empty());

    room->Disable();
    Run(*room, 5);
    EXPECT_EQ(room->status(), ARSessionStatus::None);
    ASSERT_EQ(room->planes().size(), before.size());
    EXPECT_EQ(room->planes()[0].trackingState, ARTrackingState::Paused);

    room->Enable();
    room->Update(kFrame);
    EXPECT_EQ(room->status(), ARSessionStatus::Initializing);
    auto tracking = RunUntil(
        *room, [&] { return room->status() == ARSessionStatus::Tracking; }, 2);
    ASSERT_TRUE(tracking);
    EXPECT_LT(*tracking, 0.5);
    EXPECT_EQ(LiveFloors(*room)[0].id, before[0].id);
}

TEST_F(SimulatedRoomTest, HitTestsMeetTheFloorWhereTheRayDoes) {
    auto room = TrackingRoom(kOpenFloor, 0, 45);
    Sway(*room, 4, 0.3f);
    Run(*room, 3);
    ASSERT_FALSE(LiveFloors(*room).empty());
    const float inf = std::numeric_limits<float>::infinity();
    glm::vec3 forward = room->camera().pose.forward();

    struct Case {
        const char* what;
        // Run in the loop below rather than while the table is built, so that a failure falls
        // under its case's trace.
        std::function<std::vector<platform::ARHit>()> cast;
        bool hit;
        glm::vec3 at;
    };
    // Looking down 45 degrees from 1.25 m, the screen centre meets the floor 1.25 m ahead; the top of the
    // screen (15 degrees down) 4.67 m ahead, beyond what was mapped.
    const Case cases[] = {
        {"centre, bounds",
         [&] { return room->Raycast(glm::vec2(540, 960), ARHitFlags::PlaneWithinBounds); },
         true,
         {0, -1.25f, 1.25f}},
        {"top, bounds", [&] { return room->Raycast(glm::vec2(540, 1920), ARHitFlags::PlaneWithinBounds); }, false, {}},
        {"top, infinite",
         [&] { return room->Raycast(glm::vec2(540, 1920), ARHitFlags::PlaneWithinInfinity); },
         true,
         {0, -1.25f, 1.25f / std::tan(glm::radians(15.f))}},
        {"straight down from above",
         [&] {
             // Starts 2 m along the view and 10 m up, so it comes down about 1.41 m ahead, inside
             // the mapped floor.
             return room->Raycast(2.f * forward + glm::vec3(0, 10, 0), {0, -1, 0}, inf, ARHitFlags::PlaneWithinBounds);
         },
         true,
         {2 * forward.x, -1.25f, 2 * forward.z}},
        {"down, too short",
         [&] {
             // The floor is 11.25 m below the start, out of reach for a ray of 5 m.
             return room->Raycast(glm::vec3(0, 10, 1.25f), {0, -1, 0}, 5.f, ARHitFlags::PlaneWithinInfinity);
         },
         false,
         {}},
        {"from below",
         [&] {
             // The ray crosses the floor's height from beneath, and a floor is hit only from
             // above, even when it is taken as infinite.
             return room->Raycast(glm::vec3(0, -3, 1), {0, 1, 0}, inf, ARHitFlags::PlaneWithinInfinity);
         },
         false,
         {}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto hits = c.cast();
        ASSERT_EQ(!hits.empty(), c.hit);
        if (!c.hit) continue;
        EXPECT_NEAR(hits[0].pose.position.x, c.at.x, 0.003f);
        EXPECT_NEAR(hits[0].pose.position.y, c.at.y, 0.003f);
        EXPECT_NEAR(hits[0].pose.position.z, c.at.z, 0.01f);
        EXPECT_EQ(hits[0].trackable, LiveFloors(*room)[0].id);
    }

    // A feature point on the way, with the floor behind it: both, nearest first.
    auto points = room->pointCloud();
    ASSERT_FALSE(points.empty());
    glm::vec3 eye = room->camera().pose.position, target(points[0]);
    // The direction is not of unit length, yet the hit distances are in metres from the eye, as
    // the comparison with glm::distance shows.
    auto hits = room->Raycast(eye, target - eye, inf, ARHitFlags::FeaturePoint | ARHitFlags::PlaneWithinInfinity);
    ASSERT_GE(hits.size(), 2u);
    EXPECT_EQ(hits[0].type, ARHitFlags::FeaturePoint);
    // Point ids start at kFirstPointId, which tells a feature point from a plane by its id alone.
    EXPECT_GE(hits[0].trackable, SimulatedRoom::kFirstPointId);
    EXPECT_NEAR(hits[0].distance, glm::distance(eye, target), 0.01f);
    for (size_t i = 1; i < hits.size(); ++i) EXPECT_LE(hits[i - 1].distance, hits[i].distance);
}

TEST_F(SimulatedRoomTest, AnchorsNeedTrackingAndALiveTrackable) {
    auto room = TrackingRoom(kOpenFloor, 0, 50);
    // No plane has been found yet, so the id is unknown: NotFound. At the end the plane is known
    // but tracking is gone, and that is Invalid.
    EXPECT_EQ(room->CreateAnchor(1, {}).error().kind, engine::ErrorKind::NotFound);
    Sway(*room, 3);
    auto floor = LiveFloors(*room).at(0);
    auto anchor = room->CreateAnchor(floor.id, floor.centerPose);
    ASSERT_TRUE(anchor.ok());
    EXPECT_TRUE(room->RemoveAnchor(*anchor));
    EXPECT_FALSE(room->GetAnchor(*anchor));
    room->CoverCamera(1);
    room->Update(kFrame);
    EXPECT_EQ(room->CreateAnchor(floor.id, floor.centerPose).error().kind, engine::ErrorKind::Invalid);
}

// An answer comes during an Update, not inside the call that asks, and it comes once. In this room
// availability 201 gives SupportedNotInstalled and install 100 gives Success.
TEST_F(SimulatedRoomTest, AvailabilityAndInstallAnswerOnceOnALaterFrame) {
    auto room = Room(std::string(kOpenFloor) + "availability 201\ninstall 100\n");
    std::vector<platform::ARAvailability> answers;
    room->CheckAvailability([&](platform::ARAvailability a) { answers.push_back(a); });
    EXPECT_TRUE(answers.empty());
    room->Enable();
    room->Update(kFrame);
    Run(*room, 1);
    EXPECT_EQ(answers, std::vector{platform::ARAvailability::SupportedNotInstalled});
    EXPECT_EQ(room->status(), ARSessionStatus::ServiceAppNotAvailable);

    std::vector<platform::ARInstallStatus> installed;
    room->RequestInstall(true, [&](platform::ARInstallStatus s) {
        installed.push_back(s);
        // Asks again from inside the answer. The room must not serve this in the same Update, so
        // the count is still 1 after the next line.
        room->CheckAvailability([&](platform::ARAvailability a) { answers.push_back(a); });
    });
    room->Update(kFrame);
    EXPECT_EQ(installed, std::vector{platform::ARInstallStatus::Success});
    EXPECT_EQ(answers.size(), 1u) << "an answer asked for inside an answer comes a frame later";
    Run(*room, 1);
    EXPECT_EQ(answers.back(), platform::ARAvailability::SupportedInstalled);
    EXPECT_EQ(answers.size(), 2u);
    // The session was enabled before the install and starts tracking by itself once the service is
    // there, with no second Enable.
    EXPECT_EQ(room->status(), ARSessionStatus::Tracking);

    room->SetCameraPermission(false);
    room->Update(kFrame);
    EXPECT_EQ(room->status(), ARSessionStatus::CameraPermissionNotGranted);
}

TEST_F(SimulatedRoomTest, LightAndPictureFollowTheRoom) {
    auto room = TrackingRoom("seed 1\nlight 0.3\nfloor -1.25\n", 0, 50);
    auto light = room->lightEstimate();
    EXPECT_TRUE(light.valid);
    // The estimate may stray about 2 percent from the room's light, here 0.0063 either way.
    EXPECT_NEAR(light.pixelIntensity, 0.3f, 0.3f * 0.021f);
    room->SetConfig({platform::ARPlaneFindingMode::HorizontalAndVertical, false, false});
    room->Update(kFrame);
    EXPECT_FALSE(room->lightEstimate().valid);

    auto bright = [](const platform::ARCameraImage& image) {
        int lit = 0;
        for (uint8_t v : image.rgb) lit += v > 0;
        return lit;
    };
    auto picture = room->CameraImage();
    EXPECT_EQ(picture.width, 1080);
    EXPECT_EQ(picture.height, 1920);
    ASSERT_EQ(picture.rgb.size(), 1080u * 1920u * 3u);
    // The floor fills the lower part of the view, the dark beyond it the top.
    EXPECT_GT(picture.rgb[(1900 * 1080 + 540) * 3], picture.rgb[(10 * 1080 + 540) * 3]);
    // The picture goes black at once, without an Update in between.
    room->CoverCamera(1);
    EXPECT_EQ(bright(room->CameraImage()), 0);
}

// Everything a caller can see of one frame, folded into one number.
uint64_t Digest(const SimulatedRoom& room, uint64_t h) {
    // Xor with a byte, then multiply, as FNV-1a does: the result depends on the order of the bytes
    // as well as on their values.
    auto mix = [&h](const void* data, size_t size) {
        auto* bytes = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i) h = (h ^ bytes[i]) * 1099511628211ull;
    };
    auto status = room.status();
    mix(&status, sizeof status);
    // Mixes single fields, not whole structs, whose padding bytes could differ between equal
    // planes. A difference in a field that is not mixed here goes unnoticed, so a new one needs
    // its own line.
    for (auto& p : room.planes()) {
        mix(&p.id, sizeof p.id);
        mix(&p.trackingState, sizeof p.trackingState);
        mix(&p.centerPose.position, sizeof p.centerPose.position);
        mix(&p.extent, sizeof p.extent);
        mix(&p.subsumedBy, sizeof p.subsumedBy);
        for (auto& c : p.boundary) mix(&c, sizeof c);
    }
    for (auto& point : room.pointCloud()) mix(&point, sizeof point);
    auto light = room.lightEstimate();
    mix(&light.pixelIntensity, sizeof light.pixelIntensity);
    return h;
}

// Folds a digest of every frame into the next, so a difference in a single frame changes the final
// number. The script turns, walks, covers the camera and moves on, which takes the random parts of
// the room through a loss and a recovery.
TEST_F(SimulatedRoomTest, SameSeedAndCallsGiveTheSameFrames) {
    auto run = [&](const char* seed) {
        auto room = Room(std::string("seed ") + seed + "\ntexture 0.5\nfloor -1.25\nfloor -1.2 -1 1 1 2\n" +
                         "wall -3 4 3 4 2.5\nbox table 1 -1 2 1 0.5 1\n");
        // The start value matters little as long as the runs share it.
        uint64_t h = 1469598103934665603ull;
        room->Enable();
        auto step = [&](double seconds) {
            for (long i = 0, n = std::lround(seconds / kFrame); i < n; ++i) {
                room->Update(kFrame);
                h = Digest(*room, h);
            }
        };
        room->LookCamera(20, 40, 1.5);
        step(1.5);
        room->MoveCamera({0.5f, 0, 0.3f}, 2);
        step(2);
        room->CoverCamera(0.5);
        step(1.5);
        room->LookCamera(-30, 30, 2);
        room->MoveCamera({-0.8f, 0, 0}, 2);
        step(3);
        // Equal digests would prove little if no plane had ever appeared.
        EXPECT_FALSE(room->planes().empty());
        return h;
    };
    uint64_t first = run("42");
    EXPECT_EQ(run("42"), first);
    EXPECT_NE(run("43"), first);
}

TEST_F(SimulatedRoomTest, AGuestInTheSameRoomResolvesTheHostsCloudAnchor) {
    using platform::ARCloudAnchorState;
    // The options are the delay in seconds, the tilt in degrees, and a forced failure for hosting
    // and for resolving. Host and guest hold the same service, so a change made later with
    // SetOptions reaches both.
    auto cloud = std::make_shared<sim::CloudAnchorService>(sim::CloudAnchorService::Options{0.5, 0, {}, {}});
    auto host = TrackingRoom(kOpenFloor, -60, 50);
    host->SetCloudAnchors(cloud);
    host->MoveCamera({0.3f, 0, 0}, 1.5);
    ASSERT_TRUE(RunUntil(
        *host, [&] { return !LiveFloors(*host).empty(); }, 1.5));
    Sway(*host, 2, 0.3f);
    auto hits = host->Raycast(glm::vec2(540, 960), ARHitFlags::PlaneWithinPolygon);
    ASSERT_FALSE(hits.empty());
    auto anchor = host->CreateAnchor(hits[0].trackable, hits[0].pose);
    ASSERT_TRUE(anchor.ok());

    std::optional<std::pair<ARCloudAnchorState, std::string>> hosted;
    host->HostCloudAnchor(anchor.value(), [&](ARCloudAnchorState s, std::string id) { hosted.emplace(s, id); });
    auto took = RunUntil(
        *host, [&] { return hosted.has_value(); }, 2);
    ASSERT_TRUE(took);
    EXPECT_NEAR(*took, 0.5, 2 * kFrame) << "after the service's delay";
    ASSERT_EQ(hosted->first, ARCloudAnchorState::Success);
    // Asks the service directly, without a room or its delay, for the pose the guest should get.
    auto stored = cloud->Resolve(hosted->second).second;
    ASSERT_TRUE(stored);

    // The guest stands elsewhere in the same room.
    auto guest = Room(kOpenFloor);
    guest->PlaceCamera({1.5f, 0, -1}, 40, 30);
    guest->Enable();
    Run(*guest, 1);
    guest->SetCloudAnchors(cloud);
    auto resolve = [&](const std::string& id) {
        std::optional<std::pair<ARCloudAnchorState, std::optional<platform::ARAnchor>>> answer;
        guest->ResolveCloudAnchor(
            id, [&](ARCloudAnchorState s, std::optional<platform::ARAnchor> a) { answer.emplace(s, a); });
        EXPECT_TRUE(RunUntil(
            *guest, [&] { return answer.has_value(); }, 2));
        // Running out of time has already failed the EXPECT above. ErrorInternal only fills the
        // gap, so the last resolve, which expects that state, cannot pass on silence.
        return answer.value_or(std::make_pair(ARCloudAnchorState::ErrorInternal, std::nullopt));
    };
    auto [state, resolved] = resolve(hosted->second);
    ASSERT_EQ(state, ARCloudAnchorState::Success);
    ASSERT_TRUE(resolved);
    // An exact match, although the guest started at another place and heading: both sessions
    // report poses in the room's own coordinates.
    EXPECT_EQ(resolved->pose.position, stored->position);
    EXPECT_TRUE(guest->GetAnchor(resolved->id)) << "a local anchor of the guest's session";
    EXPECT_EQ(resolve("no-such-anchor").first, ARCloudAnchorState::ErrorCloudIdNotFound);

    // The tilt and the failure switches.
    cloud->SetOptions({0, 10, ARCloudAnchorState::ErrorServiceUnavailable, std::nullopt});
    auto tilted = resolve(hosted->second).second;
    ASSERT_TRUE(tilted);
    // Undoing the stored rotation leaves just the tilt, whose angle must be the 10 degrees set
    // above.
    EXPECT_NEAR(glm::degrees(glm::angle(tilted->pose.rotation * glm::inverse(stored->rotation))), 10.f, 1e-3f);
    // Cleared so that the first answer cannot pass for the second. With no delay left, two frames
    // are enough.
    hosted.reset();
    host->HostCloudAnchor(anchor.value(), [&](ARCloudAnchorState s, std::string id) { hosted.emplace(s, id); });
    Run(*host, 2 * kFrame);
    ASSERT_TRUE(hosted);
    EXPECT_EQ(*hosted, std::make_pair(ARCloudAnchorState::ErrorServiceUnavailable, std::string()));
    cloud->SetOptions({0, 0, std::nullopt, ARCloudAnchorState::ErrorInternal});
    EXPECT_EQ(resolve(hosted->second).first, ARCloudAnchorState::ErrorInternal);

    // This room never gets a service. The request is still answered through the callback, one
    // Update later.
    auto alone = Room(kOpenFloor);
    alone->Enable();
    Run(*alone, 1);
    std::optional<ARCloudAnchorState> lonely;
    alone->ResolveCloudAnchor("x", [&](ARCloudAnchorState s, std::optional<platform::ARAnchor>) { lonely = s; });
    Run(*alone, kFrame);
    EXPECT_EQ(lonely, ARCloudAnchorState::ErrorServiceUnavailable) << "a room without the service";
}

}  // namespace
}  // namespace zelto::test
