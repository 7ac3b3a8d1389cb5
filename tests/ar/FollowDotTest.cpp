/*
 * Drives the follow dot through a simulated AR scene and checks where it swings and what it
 * reports. DotScene builds the dot with its pivot and sphere; a test then raises scan commands as
 * static events, feeds camera poses and floor hits to the AR service and advances simulated time.
 * Results are read from the dot's state, the pivot's yaw and the hints that HintRecorder
 * collected. The timed tests rest on checks one second apart and on swings that end within 5.1 s,
 * so the lengths passed to Advance are part of what is checked.
 */
#include "ar/FollowDot.h"
#include "core/App.h"
#include "engine/Transform.h"
#include "multiuser/MPConnectedView.h"
#include "tests/ar/ScanFixture.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <any>
#include <cmath>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>

namespace zelto::test {
namespace {

// Records what the dot tells the multi-user hint controller.
class HintRecorder : public engine::Behaviour, public IController {
    ENGINE_COMPONENT(HintRecorder)

public:
    struct Hint {
        BUTTONENUM path;
        NotifyData data;
    };
    std::vector<Hint> hints;

    const std::string& filter() const override { return filter_; }
    void SetFilter(std::string f) override { filter_ = std::move(f); }
    void OnNotify(BUTTONENUM path, const NotifyData& data) override { hints.push_back({path, data}); }

    // Searches from the newest hint backwards, so hints on other paths that arrived later don't
    // hide the image. Without an image hint it gives -2 instead of reading an empty list. The
    // payload's first value must hold exactly a CGIMAGES, or any_cast throws.
    CGIMAGES LastImage() const {
        for (auto it = hints.rbegin(); it != hints.rend(); ++it)
            if (it->path == BUTTONENUM::YELLOWDOT_UI) return std::any_cast<CGIMAGES>(it->data.at(0));
        return static_cast<CGIMAGES>(-2);
    }

private:
    std::string filter_ = App::instance().CurrentFilter();
};

// Turns a yaw of 0..360 degrees into a signed one, so that swings to either side compare with plus
// or minus the same number: 315 becomes -45, 45 stays 45.
float Yaw(const engine::Transform& t) {
    float y = t.localEulerAngles().y;
    return y > 180 ? y - 360 : y;
}

// The sphere sits one unit ahead of the pivot, which is a child of the dot. Turning the pivot
// therefore swings the sphere on an arc around the dot's own position.
struct DotScene : ScanScene {
    FollowDot* dot = nullptr;
    engine::Transform* pivot = nullptr;
    engine::Transform* sphere = nullptr;
    HintRecorder* hints = nullptr;

    DotScene() : ScanScene(false) {
        auto& dotObject = s.Create("FollowDot");
        dot = dotObject.AddComponent<FollowDot>();
        pivot = &s.Create("Pivot", &dotObject).transform();
        sphere = &s.Create("Sphere", &pivot->gameObject()).transform();
        sphere->SetLocalPosition({0, 0, 1});
        dot->dotObj = pivot;
        dot->dotSphere = sphere;
        // A fixed seed makes runs repeatable. The tests still read IsRightDirection and derive the
        // expected sign from it, so they don't depend on which side comes first.
        dot->Seed(7);
        hints = s.Create("Hints").AddComponent<HintRecorder>();
        // Registered before Load, because the first test expects the NONE image to be recorded by
        // the time the constructor returns.
        App::instance().RegisterController(App::IdOf(*hints), hints);
        // This flag is static and outlives a scene; a test that raises scan progress can leave it
        // false, so each scene sets it again.
        ScanningController::CanProgressAdvScanning = true;
        Load();
    }

    void Command(START_SCAN_STEPS step) { ScanningController::OnStartStopScanning.Raise(step); }
    // Replaces the whole camera pose: leaving out the position puts the camera back at the origin.
    // Tests that read the dot's position step a frame afterwards.
    void Look(glm::quat rotation, glm::vec3 position = {0, 0, 0}) {
        platform::ARCameraFrame frame;
        frame.pose.position = position;
        frame.pose.rotation = rotation;
        service.SetCamera(frame);
    }
    // A floor under the screen centre, for the "user found the dot" check.
    void FloorAtCentre() {
        platform::ARHit hit;
        hit.pose.position = {0, -1.2f, 2};
        hit.distance = 2;
        hit.type = platform::ARHitFlags::PlaneWithinBounds;
        service.SetHits({hit});
    }
    // Shown and started while tracking, released from the camera, waiting for the user.
    void StartedAndWaiting() {
        ar->StartSession();
        Track();
        Command(START_SCAN_STEPS::SHOW);
        Command(START_SCAN_STEPS::START);
        ScanningController::OnAdvanceScanProgress.Raise(0.1f);
        // The extra 0.05 s puts the clock just past a check, so a later Advance of whole seconds
        // covers that many checks without landing on the edge of one.
        s.Advance(1.05);  // first check: released from the camera
    }
};

TEST(FollowDotTest, ShowPlacesTheDotAMetreInFrontOfTheCameraAndFollowsItWhileLocked) {
    DotScene w;
    EXPECT_FALSE(w.pivot->gameObject().activeSelf());
    EXPECT_EQ(w.hints->LastImage(), CGIMAGES::NONE);
    LogCapture log;
    w.ar->StartSession();
    // Half of a half turn about y carries the forward axis (0, 0, 1) to (1, 0, 0), which is where
    // the dot is expected below.
    w.Look(glm::quat(glm::radians(glm::vec3(0, 90, 0))));
    w.s.StepFrames(1);
    w.Command(START_SCAN_STEPS::SHOW);

    EXPECT_TRUE(log.Contains("=== Dot SHOW"));
    EXPECT_EQ(w.dot->State(), FollowDot::DOTSTATE::INIT);
    EXPECT_TRUE(w.pivot->gameObject().activeSelf());
    EXPECT_TRUE(w.dot->LockedToCenter());
    EXPECT_NEAR(glm::distance(w.dot->transform().position(), glm::vec3(1, 0, 0)), 0, 1e-4);
    ASSERT_GE(w.hints->hints.size(), 2u);
    EXPECT_EQ(w.hints->hints[w.hints->hints.size() - 2].path, BUTTONENUM::YELLOWDOT_UI_RESET);
    EXPECT_EQ(w.hints->LastImage(), CGIMAGES::CIRCLE);

    w.Look(glm::quat(1, 0, 0, 0), {0, 1, 0});
    w.s.StepFrames(1);
    EXPECT_NEAR(glm::distance(w.dot->transform().position(), glm::vec3(0, 1, 1)), 0, 1e-4);

    w.Command(START_SCAN_STEPS::HIDE_DOT);
    EXPECT_FALSE(w.sphere->gameObject().activeSelf());
    w.Command(START_SCAN_STEPS::SHOW_DOT);
    EXPECT_TRUE(w.sphere->gameObject().activeSelf());
}

TEST(FollowDotTest, TheDotStaysLockedToTheCameraUntilTheARWrapperTracks) {
    DotScene w;
    w.ar->StartSession();
    w.service.SetStatus(platform::ARSessionStatus::LostTracking);
    w.Command(START_SCAN_STEPS::SHOW);
    w.Command(START_SCAN_STEPS::START);
    ScanningController::OnAdvanceScanProgress.Raise(0.1f);
    EXPECT_FALSE(ScanningController::CanProgressAdvScanning);
    // Far longer than the seven checks that would start a swing while tracking, so an unmoved
    // pivot shows that the wait is not being counted towards one.
    w.s.Advance(20);
    EXPECT_TRUE(w.dot->LockedToCenter());
    EXPECT_FALSE(w.dot->IsAnimating());
    EXPECT_FLOAT_EQ(Yaw(*w.pivot), 0);

    w.Track();
    w.s.Advance(1);
    EXPECT_FALSE(w.dot->LockedToCenter());
}

TEST(FollowDotTest, SevenQuietChecksSwingTheDotByGrowingStepsAndEveryFourthFailureResetsTheCount) {
    DotScene w;
    w.StartedAndWaiting();
    // Starting counts as three checks already waited; the count swings the dot once it passes 6.
    EXPECT_EQ(w.dot->CountWaiting(), 4);
    // Two more checks bring the count from 4 to 6, which is not yet past the limit; the third,
    // below, makes it 7 and starts the swing.
    w.s.Advance(2);
    EXPECT_FALSE(w.dot->IsAnimating());
    // Read before the swing starts, because starting it flips the direction. The swing itself
    // still goes to the side read here.
    bool right = w.dot->IsRightDirection();
    w.s.Advance(1);
    EXPECT_TRUE(w.dot->IsAnimating());
    EXPECT_EQ(w.dot->CountError(), 1);
    EXPECT_NE(w.dot->IsRightDirection(), right);
    w.s.Advance(5.1);
    EXPECT_FALSE(w.dot->IsAnimating());
    // The first swing is 20 + 25 = 45 degrees. The next one goes back 60, from 45 to -15, and the
    // third goes 60 forward to 45 again.
    EXPECT_NEAR(Yaw(*w.pivot), right ? 45 : -45, 0.1);
    EXPECT_GE(w.pivot->localEulerAngles().x, 10 - 0.01);
    EXPECT_LE(w.pivot->localEulerAngles().x, 20 + 0.01);

    // After a swing it takes seven quiet checks; the next swings back by 20 + 40, and so on.
    w.s.Advance(6);
    EXPECT_FALSE(w.dot->IsAnimating());
    w.s.Advance(1);
    EXPECT_TRUE(w.dot->IsAnimating());
    w.s.Advance(5.1);
    EXPECT_NEAR(Yaw(*w.pivot), right ? -15 : 15, 0.1);
    EXPECT_EQ(w.dot->CountError(), 2);
    // Seven seconds of quiet checks plus 5.1 s for the swing they start.
    w.s.Advance(12.1);
    EXPECT_EQ(w.dot->CountError(), 3);
    EXPECT_NEAR(Yaw(*w.pivot), right ? 45 : -45, 0.1);
    w.s.Advance(7);
    EXPECT_EQ(w.dot->CountError(), 0);
    // Not in a limited mapping state here, so no return to the good spot.
    EXPECT_FALSE(w.dot->GoPreviousGoodPlace());
}

TEST(FollowDotTest, LookingAtTheDotOverTheFloorReleasesProgressAndMovesItByTheShortStep) {
    struct Case {
        const char* what;
        bool floor;
        float skyPixel;  // light estimate; even full brightness stays under the 2.1 sky limit here
        bool lookAt;
        bool released;
    };
    const Case cases[] = {
        {"found", true, 0.5f, true, true},
        {"looking away", true, 0.5f, false, false},
        {"no floor", false, 0.5f, true, false},
    };
    for (const auto& c : cases) {
        DotScene w;
        w.service.SetLightEstimate({true, c.skyPixel});
        w.StartedAndWaiting();
        if (c.floor) w.FloorAtCentre();
        // Taken before the check that finds the dot, since a swing changes the direction.
        bool right = w.dot->IsRightDirection();
        // The pivot looks straight ahead; turning the camera half round looks away.
        w.Look(c.lookAt ? glm::quat(1, 0, 0, 0) : glm::quat(glm::radians(glm::vec3(0, 180, 0))));
        w.s.Advance(1);
        EXPECT_EQ(ScanningController::CanProgressAdvScanning, c.released) << c.what;
        EXPECT_EQ(w.dot->LockedUntilOnScreen(), !c.released) << c.what;
        if (!c.released) continue;
        EXPECT_EQ(w.dot->CountError(), 0);
        w.s.Advance(5.1);
        // Being found moves the dot by the 25 degree step alone, without the 20 added after a
        // failed wait.
        EXPECT_NEAR(Yaw(*w.pivot), right ? 25 : -25, 0.1) << c.what;
    }
}

TEST(FollowDotTest, TheScanBeingFoundWhileStartedSwingsTheDotAway) {
    DotScene w;
    w.ar->StartSession();
    w.Track();
    w.Command(START_SCAN_STEPS::SHOW);
    w.Command(START_SCAN_STEPS::START);
    bool right = w.dot->IsRightDirection();
    // No time passes between this and the next check of the state: the swing starts from the state
    // change itself, not from a timed check.
    w.scan->SetCurrentState(SCANNINGSTATE::SCANNED);
    EXPECT_EQ(w.dot->State(), FollowDot::DOTSTATE::MOVING);
    w.s.Advance(5.1);
    EXPECT_NEAR(Yaw(*w.pivot), right ? 45 : -45, 0.1);
}

TEST(FollowDotTest, ADotNearAScreenEdgeShowsTheArrowAtThatEdge) {
    DotScene w;
    w.ar->StartSession();
    w.s.StepFrames(1);
    w.Command(START_SCAN_STEPS::SHOW);
    const glm::vec2 half = w.dot->RefResolution();
    auto* camera = w.ar->Camera;
    struct Case {
        float screenX;
        bool arrow;
        float arrowX;
        float rotationZ;
    };
    float width = static_cast<float>(camera->pixelWidth());
    for (const auto& c :
         {Case{10, true, -half.x, 180}, Case{width - 10, true, half.x, 0}, Case{width / 2, false, 0, 0}}) {
        w.hints->hints.clear();
        // A point on the ray through the chosen pixel projects back to that pixel, so the sphere
        // appears exactly where the case wants it.
        w.sphere->SetPosition(camera->ScreenPointToRay({c.screenX, camera->pixelHeight() * 0.75f}).GetPoint(3));
        // Called directly and without stepping a frame, so the cleared list holds just the one
        // hint of this update.
        w.dot->UpdateDot();
        ASSERT_EQ(w.hints->hints.size(), 1u);
        const auto& hint = w.hints->hints[0];
        if (!c.arrow) {
            EXPECT_EQ(w.hints->LastImage(), CGIMAGES::CIRCLE);
            continue;
        }
        ASSERT_EQ(hint.path, BUTTONENUM::YELLOWDOT_ARROW_POSITION) << c.screenX;
        auto position = std::any_cast<glm::vec3>(hint.data.at(0));
        auto rotation = std::any_cast<glm::vec3>(hint.data.at(1));
        EXPECT_FLOAT_EQ(position.x, c.arrowX);
        EXPECT_NEAR(position.y, 0.25f * half.y, 0.01f);
        EXPECT_FLOAT_EQ(rotation.z, c.rotationZ);
    }
}

TEST(FollowDotTest, TheEndOfRelocalisationStopsTheDotAndItsTimers) {
    DotScene w;
    w.StartedAndWaiting();
    MPConnectedView::OnEndRelocalization.Raise();
    EXPECT_EQ(w.dot->State(), FollowDot::DOTSTATE::NONE);
    EXPECT_FALSE(w.dot->IsStarted());
    EXPECT_FALSE(w.pivot->gameObject().activeSelf());
    EXPECT_FALSE(w.dot->IsInvoking());
    // Long enough for a leftover timer to fire and bring the dot back.
    w.s.Advance(10);
    EXPECT_FALSE(w.pivot->gameObject().activeSelf());
}

TEST(FollowDotTest, TheSimulationSwingsOnItsOwnAndStopsWithTheDot) {
    DotScene w;
    w.ar->StartSession();
    LogCapture log;
    w.Command(START_SCAN_STEPS::SHOW_SIM);
    w.Command(START_SCAN_STEPS::START);
    EXPECT_TRUE(w.dot->IsSimulation());
    w.s.Advance(8.5);  // two swings started
    EXPECT_GE(log.Count("=== SimCheck"), 2);
    EXPECT_GT(std::abs(Yaw(*w.pivot)), 0.1);
    w.Command(START_SCAN_STEPS::STOP);
    // Counted after the stop, so that only swings started later would change the number; the next
    // 8 s would otherwise have room for more.
    int swings = log.Count("=== SimCheck");
    w.s.Advance(8);
    EXPECT_EQ(log.Count("=== SimCheck"), swings);
}

TEST(FollowDotTest, SwingStepsGrowFromTenByFifteenUpToForty) {
    // The step is static and earlier tests in the same process may have raised it. From 10 it goes
    // to 25, then 40, and stays there instead of reaching 55.
    FollowDot::AddYRotation::Reset();
    EXPECT_EQ(FollowDot::AddYRotation::AddY(), 25);
    EXPECT_EQ(FollowDot::AddYRotation::AddY(), 40);
    EXPECT_EQ(FollowDot::AddYRotation::AddY(), 40);
}

}  // namespace
}  // namespace zelto::test
