/*
 * Puts the scan controller of a simulated AR scene through onboarding, acceptance, tracking loss,
 * freezing, interruption and application pause. Each test sets what the AR service reports, then
 * steps frames or advances simulated time where the reaction comes from frame work or timed
 * checks. Results are read from the controller's state, from its static events and from two state
 * machines: ARIs looks at the AR machine, MainIs at the view machine. Most tests begin with
 * StartScan for a scan in progress or Scanned for one already accepted.
 */
#include "ar/ScanningController.h"
#include "browse/SearchBehaviour.h"
#include "core/AnimationAndSound.h"
#include "core/ReloadFromSettingsView.h"
#include "ui/InputField.h"
#include "visualsearch/VisualSearch.h"
#include "tests/ar/ScanFixture.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <vector>

namespace zelto::test {
namespace {

using TS = Travlox::TrackingState;

TEST(ScanningControllerTest, TheLowestOfTwoPlanesIsTheFloorAndTheScanIsAccepted) {
    ScanScene w;
    std::vector<float> anchors;
    std::vector<SCANNINGSTATE> states;
    auto a = ScanningController::OnUpdateAnchor.Subscribe([&](float y) { anchors.push_back(y); });
    auto b = ScanningController::OnScanState.Subscribe([&](SCANNINGSTATE s) { states.push_back(s); });
    w.StartScan();
    w.s.StepFrames(1);
    // No plane has been tracked yet, so the scan has started but cannot be accepted.
    EXPECT_EQ(w.scan->CurrentState(), SCANNINGSTATE::ONBOARDING);

    // One plane lies at -1.20 and two share the lower height -1.25. The lowest height wins, and
    // the controller, the ground object and the anchor event must agree on it.
    w.Track({FloorPlane(1, -1.20f), FloorPlane(2, -1.25f), FloorPlane(3, -1.25f)});
    w.s.StepFrames(1);
    EXPECT_TRUE(w.scan->IsReady);
    EXPECT_FLOAT_EQ(w.scan->GetLowestY(), -1.25f);
    EXPECT_FLOAT_EQ(w.ground->transform().position().y, -1.25f);
    // Frame handling and anchor handling both found the floor in that frame.
    EXPECT_EQ(anchors, (std::vector<float>{-1.25f, -1.25f}));
    EXPECT_EQ(states, (std::vector<SCANNINGSTATE>{SCANNINGSTATE::ONBOARDING, SCANNINGSTATE::SCANNED}));
    EXPECT_TRUE(w.ARIs("FsmScannedAR"));
    // With the floor found, a further request to start the scan is refused and answers false.
    EXPECT_FALSE(w.scan->StartOnboardinScanning(false, nullptr, false, SCANNINGSTATE::ONBOARDING));
}

TEST(ScanningControllerTest, AfterTheScanTheGroundMovesOnlyForAChangeOfAtLeastFifteenCentimetres) {
    ScanScene w;
    w.Scanned();
    // Scanned left the ground at -1.25. A plane at -1.15 is 0.10 away, below the 0.15 limit, so
    // the ground stays where it is.
    w.Track({FloorPlane(1, -1.15f)});
    w.s.Advance(0.6);
    EXPECT_FLOAT_EQ(w.ground->transform().position().y, -1.25f);
    // The distance is taken from the ground's present height, not from the last plane seen. From
    // -1.15 to -1.05 is again 0.10, but from the ground at -1.25 it is 0.20, so this time the
    // ground moves.
    w.Track({FloorPlane(1, -1.05f)});
    w.s.Advance(0.6);
    EXPECT_FLOAT_EQ(w.ground->transform().position().y, -1.05f);
}

TEST(ScanningControllerTest, ASilentScanReportsNoProblemsButIsStillAccepted) {
    // The loud run is the control: it shows that the same sequence does produce a report, so the
    // absence of one in the silent run means something.
    for (bool silent : {false, true}) {
        ScanScene w;
        std::vector<SCANNINGSTATE> reports;
        auto c = ScanningController::OnScanState.Subscribe([&](SCANNINGSTATE s) { reports.push_back(s); });
        w.StartScan(silent);
        w.service.SetStatus(platform::ARSessionStatus::Tracking);
        w.s.Advance(6);  // past the first 5 s, with the report block over
        // Falling back from tracking to initializing is the problem that a loud scan reports as
        // ARINIT.
        w.service.SetStatus(platform::ARSessionStatus::Initializing);
        w.s.StepFrames(1);
        // The list also holds other states raised during the scan, so the report is searched for
        // and not expected at a fixed position.
        bool reported = std::find(reports.begin(), reports.end(), SCANNINGSTATE::ARINIT) != reports.end();
        EXPECT_EQ(reported, !silent);
        w.Track({FloorPlane(1, -1.2f)});
        w.s.StepFrames(1);
        EXPECT_TRUE(w.scan->IsReady) << silent;
    }
}

TEST(ScanningControllerTest, ATrackingLossDuringTheScanIsReportedByItsReason) {
    using Reason = platform::ARTrackingFailureReason;
    // Each failure reason has its own scan state, which is sent through OnScanState as a report
    // while the controller itself stays in ONBOARDING.
    const std::pair<Reason, SCANNINGSTATE> cases[] = {{Reason::ExcessiveMotion, SCANNINGSTATE::EXCESSMOTION},
                                                      {Reason::InsufficientFeatures, SCANNINGSTATE::NOFEATURES},
                                                      {Reason::InsufficientLight, SCANNINGSTATE::LOWLIGHT}};
    for (auto [reason, expected] : cases) {
        // A new scene for each reason starts the first seconds and the block between reports
        // afresh, so one case cannot hold back the report of the next.
        ScanScene w;
        std::vector<SCANNINGSTATE> reports;
        auto c = ScanningController::OnScanState.Subscribe([&](SCANNINGSTATE s) { reports.push_back(s); });
        w.StartScan(false);
        w.service.SetStatus(platform::ARSessionStatus::Tracking);
        w.s.Advance(6);
        w.service.SetStatus(platform::ARSessionStatus::LostTracking, reason);
        w.s.StepFrames(1);
        EXPECT_NE(std::find(reports.begin(), reports.end(), expected), reports.end()) << NameOf(expected);
        EXPECT_EQ(w.scan->CurrentState(), SCANNINGSTATE::ONBOARDING) << "a report changes no state";
    }
}

TEST(ScanningControllerTest, ElevenSecondsWithoutTrackingWithAProductOpensTheContinueOrCloseView) {
    ScanScene w;
    w.AddProduct();
    w.Scanned();
    w.service.SetStatus(platform::ARSessionStatus::LostTracking);
    // Tracking is checked once a second. After 10.5 s ten checks have failed and the count is 10;
    // the extra half second keeps the expectations clear of the moment at which a check runs.
    w.s.Advance(10.5);
    EXPECT_FALSE(w.MainIs("OnMinimizeView"));
    EXPECT_EQ(w.scan->CountTracking(), 10);
    // The eleventh failed check opens the view and sets the count back to 0.
    w.s.Advance(1);
    EXPECT_TRUE(w.MainIs("OnMinimizeView"));
    EXPECT_EQ(w.scan->CountTracking(), 0);
}

TEST(ScanningControllerTest, WithoutProductsLostTrackingRestartsARAndTheNextTryWaitsFifteenChecks) {
    ScanScene w;
    w.Scanned();
    // The scene has already enabled the service by now, so the test compares against this number
    // and not against zero.
    int enables = w.service.enableCalls();
    w.service.SetStatus(platform::ARSessionStatus::LostTracking);
    w.s.Advance(11.5);
    EXPECT_EQ(w.service.enableCalls(), enables + 1);
    // The restart sets the count to -4 instead of 0. The limit is 11, so the next attempt comes
    // after 15 more failed checks.
    EXPECT_EQ(w.scan->CountTracking(), -4);
    EXPECT_FALSE(w.MainIs("OnMinimizeView"));
    // Fourteen more checks bring the count from -4 to 10, one short of the limit, so no restart
    // may happen yet. The second after that reaches 11 and enables the service again.
    w.s.Advance(14);
    EXPECT_EQ(w.service.enableCalls(), enables + 1);
    w.s.Advance(1);
    EXPECT_EQ(w.service.enableCalls(), enables + 2);
}

TEST(ScanningControllerTest, OneTrackedCheckStartsTheCountAgainAndAHandlerTakesTheInterruption) {
    ScanScene w;
    w.AddProduct();
    w.Scanned();
    w.service.SetStatus(platform::ARSessionStatus::LostTracking);
    // Eight failed checks are counted here. The single good check that follows clears them, so the
    // later loss has to run its full eleven checks again.
    w.s.Advance(8.5);
    w.service.SetStatus(platform::ARSessionStatus::Tracking);
    w.s.Advance(1);
    EXPECT_EQ(w.scan->CountTracking(), 0);

    std::function<void()> held;
    bool hadProducts = false;
    // A subscriber takes over the interruption: it learns whether the room has products and
    // receives the step that would have run at once. Nothing opens until it calls that step, so it
    // may hold it as long as it likes.
    auto c = ScanningController::OnInterruptEvent.Subscribe([&](bool products, std::function<void()> go) {
        hadProducts = products;
        held = std::move(go);
    });
    w.service.SetStatus(platform::ARSessionStatus::LostTracking);
    w.s.Advance(11);
    // An empty std::function throws when called, so the test has to stop here if the handler was
    // not reached.
    ASSERT_TRUE(held);
    EXPECT_TRUE(hadProducts);
    EXPECT_FALSE(w.MainIs("OnMinimizeView"));
    held();
    EXPECT_TRUE(w.MainIs("OnMinimizeView"));
}

TEST(ScanningControllerTest, PauseAndResumeDuringAndAfterTheScan) {
    // The engine's notification at start was the run's first; this pause and resume both act. During
    // the first scan without products the scan is given up for the live view.
    {
        ScanScene w;
        w.StartScan();
        w.s.StepFrames(1);
        w.s.engine().Pause(true);
        // The pause alone changes neither the scan state nor the AR state. What happens next is
        // decided on resume.
        EXPECT_EQ(w.scan->CurrentState(), SCANNINGSTATE::ONBOARDING);
        EXPECT_TRUE(w.ARIs("FsmStartAR"));
        w.s.engine().Pause(false);
        EXPECT_TRUE(w.ARIs("FsmResetAR"));
        EXPECT_TRUE(w.MainIs("LiveView"));
        // Read after the resume, so the one additional call counted below belongs to the delayed
        // restart and not to the resume itself.
        int enables = w.service.enableCalls();
        w.s.Advance(1.1);
        EXPECT_EQ(w.service.enableCalls(), enables + 1);  // RestartAR 1 s later
    }
    // With a product in the room it restarts the scan.
    {
        ScanScene w;
        w.AddProduct();
        w.StartScan();
        w.s.StepFrames(1);
        w.s.engine().Pause(true);
        w.s.engine().Pause(false);
        EXPECT_EQ(w.scan->CurrentState(), SCANNINGSTATE::RESETSCAN);
        EXPECT_TRUE(w.MainIs("HideAllView"));  // RestartARKit resets the scan, which hides all
    }
    // After the scan: the scan state is dropped and the products are offered to continue or close.
    {
        ScanScene w;
        w.AddProduct();
        // This first pair runs before the scan is accepted. The pair after Scanned is the one
        // whose effect is checked.
        w.s.engine().Pause(true);
        w.s.engine().Pause(false);
        w.Scanned();
        w.s.engine().Pause(true);
        w.s.engine().Pause(false);
        EXPECT_EQ(w.scan->CurrentState(), SCANNINGSTATE::NONE);
        EXPECT_TRUE(w.ARIs("FsmResetAR"));
        EXPECT_TRUE(w.MainIs("OnMinimizeView"));
        // Dropping the scan state must also cancel the repeating connectivity check, or it would
        // go on working for a scan that is no longer there.
        EXPECT_FALSE(w.scan->IsInvoking("CheckConnectivity"));
    }
}

TEST(ScanningControllerTest, TheFirstPauseOfTheUserIsHandled) {
    // Passing false leaves loading to the test, so that the extra state can be added to the view
    // machine before Load.
    ScanScene w(false);
    w.AddState<ReloadFromSettingsView>(w.mainFSM->gameObject());
    w.Load();
    w.AddProduct();
    w.mainFSM->SwitchState("ReloadFromSettingsView");
    auto* reload = w.mainFSM->GetState<ReloadFromSettingsView>();
    // The flag has to be clear beforehand, otherwise the check after the pause would prove
    // nothing.
    ASSERT_FALSE(reload->ExecuteARReset);
    w.s.engine().Pause(true);
    EXPECT_TRUE(reload->ExecuteARReset) << "a pause during the reload asks for the AR reset";
}

TEST(ScanningControllerTest, AcceptingTheScanTakesFocusFromTheSearchField) {
    ScanScene w;
    auto& searchObject = w.s.Create("Search");
    auto* search = searchObject.AddComponent<SearchBehaviour>();
    search->searchInputField = searchObject.AddComponent<ui::InputField>();
    // The field gets the focus first, so the final check can fail if accepting the scan leaves it
    // alone.
    search->searchInputField->ActivateInputField();
    w.Scanned();
    ASSERT_TRUE(w.scan->IsReady);
    EXPECT_FALSE(search->searchInputField->isFocused);
}

TEST(ScanningControllerTest, RestartingARAfterAnInterruptionClosesTheOpenPanels) {
    ScanScene w;
    auto& rooms = w.s.Create("My Rooms");
    auto* panel = rooms.AddComponent<AnimationAndSound>();
    panel->Animate = panel->OnScreenStart = true;
    panel->MoveOutTime = 0.2f;
    w.hub->_myRooms = &rooms;
    w.s.StepFrames(1);
    w.mainFSM->SwitchState("RestartARKit");
    // Half a second is longer than the 0.2 s the panel needs to move out, so the animation has
    // finished when the flag is read.
    w.s.Advance(0.5);
    EXPECT_TRUE(panel->animatedOut);
}

TEST(ScanningControllerTest, TheInterruptionViewSendsTheVisualSearchDrawerAway) {
    ScanScene w;
    auto& drawer = w.s.Create("VS Drawer");
    auto* anim = drawer.AddComponent<AnimationAndSound>();
    anim->Animate = anim->OnScreenStart = true;
    anim->MoveOutTime = 0.2f;
    w.s.Create("VisualSearch").AddComponent<VisualSearch>()->Aas = anim;
    w.AddProduct();
    w.s.StepFrames(1);
    // Called directly instead of through an application pause. The product in the room makes it
    // open the continue or close view, which in turn sends the drawer out.
    w.scan->RelocalizeOnAppPause();
    ASSERT_TRUE(w.MainIs("OnMinimizeView"));
    w.s.Advance(0.5);
    EXPECT_TRUE(anim->animatedOut);
}

TEST(ScanningControllerTest, ResumeWhileFrozenUnfreezesToScannedWithoutTheInterruptionFlow) {
    ScanScene w;
    w.s.engine().Pause(true);
    w.s.engine().Pause(false);
    w.Scanned();
    // Frozen after the scan was accepted. Without the freeze, the same pause and resume would drop
    // the scan state to NONE, as the pause test above shows; here SCANNED survives and the service
    // is just enabled once more.
    w.scan->BlockAR(SCANBLOCK::BLOCK);
    int enables = w.service.enableCalls();
    w.s.engine().Pause(true);
    w.s.engine().Pause(false);
    EXPECT_TRUE(w.ARIs("FsmScannedAR"));
    EXPECT_EQ(w.service.enableCalls(), enables + 1);
    EXPECT_EQ(w.scan->CurrentState(), SCANNINGSTATE::SCANNED);
}

TEST(ScanningControllerTest, FrozenScanHandlingIgnoresFramesAndScanStarts) {
    ScanScene w;
    w.scan->BlockAR(SCANBLOCK::BLOCK);
    EXPECT_TRUE(w.scan->IsBlocked());
    w.ar->StartSession();
    EXPECT_FALSE(w.scan->StartOnboardinScanning(false, nullptr, false, SCANNINGSTATE::ONBOARDING));
    // The start was refused while frozen, so the state is set directly. The two frames below then
    // offer a valid floor to a scan that would otherwise accept it.
    w.scan->SetNewState(SCANNINGSTATE::ONBOARDING);
    w.Track({FloorPlane(1, -1.2f)});
    w.s.StepFrames(2);
    EXPECT_EQ(w.scan->CurrentState(), SCANNINGSTATE::ONBOARDING);
    // The plane is not sent again. One frame after the release the scan takes the floor that was
    // there all along.
    w.scan->BlockAR(SCANBLOCK::UNBLOCK);
    w.s.StepFrames(1);
    EXPECT_TRUE(w.scan->IsReady);
}

TEST(ScanningControllerTest, BlockResumeReturnsToTheEarlierStateOrUnblocksWithoutOne) {
    struct Case {
        bool scanned;
        const char* expected;
    };
    for (auto c : std::vector<Case>{{false, "FsmStartAR"}, {true, "FsmScannedAR"}}) {
        ScanScene w;
        if (c.scanned) w.scan->SetCurrentState(SCANNINGSTATE::SCANNED);
        // Blocking twice leaves the frozen state entered from itself: no earlier state to go back to.
        w.arFSM->SwitchState("FsmBlockResetAR");
        auto* frozen = w.arFSM->GetState<FsmBlockResetAR>();
        // With no earlier state to return to, RESUME chooses by the scan state: FsmScannedAR when
        // it is SCANNED, FsmStartAR otherwise.
        frozen->OldState = nullptr;
        w.scan->BlockAR(SCANBLOCK::RESUME);
        EXPECT_TRUE(w.ARIs(c.expected)) << c.expected;
    }
    ScanScene w;
    w.scan->BlockAR(SCANBLOCK::RESUME);  // not frozen: nothing
    EXPECT_TRUE(w.ARIs("FsmStartAR"));
    w.scan->SetCurrentState(SCANNINGSTATE::SCANNED);
    // Blocking from FsmResumeOnResetAR records that state as the earlier one. RESUME goes back to
    // it even though the scan state is SCANNED, so a recorded state takes precedence over the
    // choice tested above.
    w.scan->BlockAR(SCANBLOCK::RESUMEONRESET);
    w.scan->BlockAR(SCANBLOCK::BLOCK);
    w.scan->BlockAR(SCANBLOCK::RESUME);
    EXPECT_TRUE(w.ARIs("FsmResumeOnResetAR"));
}

TEST(ScanningControllerTest, ContinueRestartsTheScanAndCloseClearsTheRoom) {
    ScanScene w;
    w.AddProduct();
    w.Scanned();
    w.scan->RelocalizeOnAppPause();
    ASSERT_TRUE(w.MainIs("OnMinimizeView"));
    App::instance().Notify(BUTTONENUM::CONTINUE);
    EXPECT_EQ(w.scan->CurrentState(), SCANNINGSTATE::RESETSCAN);

    // The interruption is raised a second time so that closing can be tried as well. Closing
    // empties the room and begins a new onboarding in the live view, whereas continuing kept the
    // scan in RESETSCAN.
    w.scan->RelocalizeOnAppPause();
    App::instance().Notify(BUTTONENUM::CLOSEBUTTON);
    EXPECT_TRUE(w.rooms->CurrentRoom->productObjects.empty());
    EXPECT_EQ(w.scan->CurrentState(), SCANNINGSTATE::ONBOARDING);
    EXPECT_TRUE(w.MainIs("LiveView"));
}

TEST(ScanningControllerTest, DotsFollowThePointCloudAndTheRayCheckNeedsFiftyOnePointsNearTheHit) {
    ScanScene w;
    // -1 means that no point cloud has been fetched yet, as distinct from 0 for one that was
    // fetched and is empty.
    EXPECT_EQ(w.scan->PointCount(), -1);
    w.StartScan();
    w.s.StepFrames(1);
    EXPECT_EQ(w.scan->PointCount(), 0);  // fetched while not tracking
    auto* emitter = w.ar->PointCloudParticleSystem;
    // An empty cloud still leaves one particle, of size zero, so nothing can be seen. The size
    // check matters as much as the count.
    ASSERT_EQ(emitter->particles().size(), 1u);
    EXPECT_EQ(emitter->particles()[0].startSize3D, glm::vec3(0.f));

    // 50 and 51 lie on either side of the limit, which asks for more than 50 points near the hit.
    for (int near : {50, 51}) {
        ScanScene v;
        v.scan->SetupAdvScan(true, 0, 0, 0);
        v.ar->StartSession();
        v.scan->StartOnboardinScanning(false, nullptr, true, SCANNINGSTATE::ONBOARDING);
        v.service.SetStatus(platform::ARSessionStatus::Tracking);
        std::vector<glm::vec4> points(near, glm::vec4(0, -1.2f, 2, 1));
        // The cloud is filled up to 60 points in both runs, so the total is the same and the
        // nearby share alone differs. The near points are 0.2 from the hit, the fillers more than
        // 5.
        points.resize(60, glm::vec4(5, -1.2f, 5, 1));
        v.service.SetPointCloud(points);
        platform::ARHit hit;
        hit.pose.position = {0, -1.2f, 2.2f};
        hit.type = platform::ARHitFlags::PlaneWithinBounds;
        v.service.SetHits({hit});
        v.s.StepFrames(1);
        EXPECT_FLOAT_EQ(v.scan->AdvancedScanningProgress(), 0.34f);
        // The first frame brings 0.34 in both runs. The ray check shows in the second: 51 near
        // points complete the progress to 1, while 50 leave it at 0.34.
        v.s.StepFrames(1);
        EXPECT_FLOAT_EQ(v.scan->AdvancedScanningProgress(), near > 50 ? 1.f : 0.34f) << near;
        // An advanced scan computes progress but draws no dots.
        EXPECT_TRUE(v.ar->PointCloudParticleSystem->particles().empty());
    }
}

TEST(ScanningControllerTest, AnAdvancedScanBelowFullProgressIsNeverAccepted) {
    ScanScene w;
    w.ar->StartSession();
    // This flag is static and outlives the scene, so it is set back to true below before anything
    // is checked; otherwise later tests would inherit a scan that cannot progress.
    ScanningController::CanProgressAdvScanning = false;
    w.scan->StartOnboardinScanning(false, nullptr, true, SCANNINGSTATE::ONBOARDING);
    w.Track({FloorPlane(1, -1.2f)});
    // For an ordinary scan one frame with such a floor is enough to be accepted. Here three frames
    // pass and the state must remain ONBOARDING.
    w.s.StepFrames(3);
    ScanningController::CanProgressAdvScanning = true;
    EXPECT_EQ(w.scan->CurrentState(), SCANNINGSTATE::ONBOARDING);
    w.scan->ForceAdvancedScan();
    w.scan->ForceAdvancedScan();
    w.scan->ForceAdvancedScan();
    EXPECT_FLOAT_EQ(w.scan->AdvancedScanningProgress(), 0.66f);
}

}  // namespace
}  // namespace zelto::test
