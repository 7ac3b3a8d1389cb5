/*
 * Runs the cloud anchor controller against a scripted AR service: each test sets the plane hits or
 * the cloud answer, calls the controller, steps frames and then checks callbacks, scene objects
 * and log lines. Acquiring yields an anchor, which hosting turns into a pair of anchor object and
 * model; resolving builds a guest anchor from a cloud id instead. Answers are looked at after
 * frames have been stepped, so scripting must come before the call and stepping before the checks.
 * The last test leaves the controller out and checks how the main state machine reacts when
 * products are destroyed.
 */
#include "multiuser/MultizeltoCloudAnchorController.h"
#include "engine/Assets.h"

#include "engine/Mesh.h"
#include "multiuser/MultiZelto.h"
#include "multiuser/MultiZeltoTransformable.h"
#include "placement/FloatView.h"
#include "tests/ar/ScanFixture.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ProductContainers.h"

#include <gtest/gtest.h>

namespace zelto::test {
namespace {

using platform::ARCloudAnchorState;

// The scan scene with the anchor controller, its two templates (the anchor object with its marker, a
// model with two renderers) and a tracking root for the models.
class SharedAnchorTest : public ::testing::Test {
protected:
    // The tracking root and both templates are wired up before Load and Scanned run. The model
    // carries one renderer on itself and one on its Lid child, so that hiding has to reach
    // children too.
    SharedAnchorTest() : w(false) {
        root = &w.s.Create("TrackingRoot");
        w.hub->_trackingHandler = &root->transform();
        engine::Scene& assets = engine::Assets::Of(w.s.scene());
        auto& anchorTemplate = assets.CreateGameObject("MultiZeltoAnchor");
        anchorTemplate.AddComponent<MultiZeltoAnchor>();
        anchorTemplate.SetActive(false);
        auto& model = assets.CreateGameObject("Flatpack");
        model.AddComponent<engine::MeshRenderer>();
        assets.CreateGameObject("Lid", &model.transform()).AddComponent<engine::MeshRenderer>();
        model.SetActive(false);
        controller = w.s.Create("CloudAnchors").AddComponent<MultizeltoCloudAnchorController>();
        controller->_anchorTemplate = &anchorTemplate;
        controller->ARCoreAnchorModelTemplate = &model;
        w.Load();
        w.Scanned();
    }

    // Scripts a single hit at the given point, arms the search and steps three frames for the
    // callback to fill the result. If it does not fire in that time, a default anchor comes back,
    // which is why a caller checks for a nonzero id.
    platform::ARAnchor Acquired(glm::vec3 at = {0.5f, -1.25f, 2}) {
        platform::ARAnchor out;
        w.service.SetHits({{{at, glm::quat(1, 0, 0, 0)}, 2, 1, platform::ARHitFlags::PlaneWithinPolygon}});
        controller->AcquireAnchor([&](const platform::ARAnchor& a) { out = a; });
        w.s.StepFrames(3);
        return out;
    }
    // Searches the scene anew on each call, because hosting again replaces the anchor and shutdown
    // removes it. Don't keep the pointers across those steps.
    std::vector<MultiZeltoAnchor*> Anchors() {
        std::vector<MultiZeltoAnchor*> out;
        for (auto* a : w.s.scene().FindObjectsOfType<MultiZeltoAnchor>(false)) out.push_back(a);
        return out;
    }

    // Declared first, so it is built before and destroyed after the log capture. The capture in
    // turn is running before the constructor body loads the scene. The raw pointers below refer to
    // objects in this scene.
    ScanScene w;
    LogCapture logs;
    engine::GameObject* root = nullptr;
    MultizeltoCloudAnchorController* controller = nullptr;
};

TEST_F(SharedAnchorTest, TheSearchCallsBackOnlyOnATrackedPlaneInsideItsPolygon) {
    int calls = 0;
    controller->AcquireAnchor([&](const platform::ARAnchor&) { ++calls; });
    w.s.StepFrames(5);
    EXPECT_EQ(calls, 0) << "no hit";

    auto floor = FloorPlane(1, -1.25f);
    floor.trackingState = platform::ARTrackingState::Paused;
    w.service.SetPlanes({floor});
    // The second hit is nearer, at z = 1, but lies only on the plane's infinite extension. The
    // search must pass over it, so the accepted position further down is the one at z = 2.
    w.service.SetHits({{{{0, -1.25f, 2}, glm::quat(1, 0, 0, 0)}, 2, 1, platform::ARHitFlags::PlaneWithinPolygon},
                       {{{0, -1.25f, 1}, glm::quat(1, 0, 0, 0)}, 1, 1, platform::ARHitFlags::PlaneWithinInfinity}});
    w.s.StepFrames(5);
    EXPECT_EQ(calls, 0) << "the plane does not track";
    ASSERT_FALSE(w.service.raycasts().empty());
    EXPECT_EQ(w.service.raycasts().back().screenPoint, glm::vec2(540, 960));
    EXPECT_EQ(w.service.raycasts().back().flags, platform::ARHitFlags::PlaneWithinPolygon);

    // Drops the callback that is still armed from the start of the test. The plane tracks from
    // here on and the hits stay the same, so zero calls can only come from the reset.
    controller->ResetResolve();
    w.service.SetPlanes({FloorPlane(1, -1.25f)});
    w.s.StepFrames(5);
    EXPECT_EQ(calls, 0) << "disarmed";

    platform::ARAnchor got;
    // Shares the counter with the first callback, so a total of 1 after five frames shows both
    // that this one fired once and that the dropped one stayed silent.
    controller->AcquireAnchor([&](const platform::ARAnchor& a) { ++calls, got = a; });
    w.s.StepFrames(5);
    EXPECT_EQ(calls, 1) << "once, then disarmed";
    EXPECT_EQ(got.pose.position, glm::vec3(0, -1.25f, 2));
    EXPECT_FALSE(controller->Acquiring());
}

TEST_F(SharedAnchorTest, HostingPlacesOnePairAndReportsTheCloudIdOrAFailure) {
    auto anchor = Acquired();
    ASSERT_NE(anchor.id, 0);
    w.service.SetCloudHostAnswer(ARCloudAnchorState::ErrorServiceUnavailable, "");
    // Empty means the callback has not run, which keeps that case apart from a reported failure.
    std::optional<std::pair<bool, std::string>> result;
    controller->PlaceHostAnchor(anchor, Signaling::HostingType::ARCORE_CLOUD_ANCHOR,
                                [&](bool ok, const std::string& id) { result.emplace(ok, id); });
    w.s.StepFrames(2);
    ASSERT_TRUE(result);
    EXPECT_EQ(*result, std::make_pair(false, std::string()));
    EXPECT_EQ(Anchors().size(), 1u) << "a failed hosting leaves its pair";
    ASSERT_TRUE(controller->_anchorModel);
    EXPECT_EQ(controller->_anchorModel->transform().parent(), &root->transform());

    // The retry replaces the pair instead of stacking a second anchor.
    w.service.SetCloudHostAnswer(ARCloudAnchorState::Success, "cloud-7");
    result.reset();
    // The argument is evaluated first: it moves the scripted hit and steps three frames while the
    // failed pair is still in the scene.
    controller->PlaceHostAnchor(Acquired({1, -1.25f, 3}), Signaling::HostingType::ARCORE_CLOUD_ANCHOR,
                                [&](bool ok, const std::string& id) { result.emplace(ok, id); });
    w.s.StepFrames(2);
    ASSERT_TRUE(result);
    EXPECT_EQ(*result, std::make_pair(true, std::string("cloud-7")));
    ASSERT_EQ(Anchors().size(), 1u);
    EXPECT_EQ(Anchors()[0]->transform().position(), glm::vec3(1, -1.25f, 3));
    // Only the new model hangs under the tracking root; a leftover from the failed attempt would
    // make this 2.
    EXPECT_EQ(root->transform().childCount(), 1);
    EXPECT_EQ(logs.Count("== Cloud OK anchor was created and AnchorId:cloud-7"), 1u);

    // World-map rooms do not occur here.
    controller->PlaceHostAnchor(anchor, Signaling::HostingType::ARKIT_AR_WORLD_MAP,
                                [&](bool ok, const std::string& id) { result.emplace(ok, id); });
    EXPECT_FALSE(result->first);
}

TEST_F(SharedAnchorTest, ATiltedResolveGivesALevelGuestAnchorAtItsPosition) {
    // Pitch 8 and roll -5 must vanish while the yaw of 120 degrees survives. The checks below
    // therefore compare the up vector with world up and only the y angle with the tilted pose.
    platform::ARPose tilted{{0.3f, -1.2f, 1.5f}, engine::EulerToQuat({8, 120, -5})};
    w.service.SetCloudResolveAnswer(ARCloudAnchorState::Success, tilted);
    std::optional<bool> resolved;
    controller->ResolveClientARAnchor(Signaling::HostingType::ARCORE_CLOUD_ANCHOR, "cloud-7",
                                      [&](bool ok) { resolved = ok; }, {}, {});
    w.s.StepFrames(2);
    ASSERT_EQ(resolved, true);
    ASSERT_EQ(Anchors().size(), 1u);
    auto& t = Anchors()[0]->transform();
    EXPECT_EQ(t.position(), tilted.position);
    EXPECT_NEAR(glm::length(t.up() - glm::vec3(0, 1, 0)), 0.f, 1e-5f) << "level";
    EXPECT_NEAR(t.eulerAngles().y, engine::QuatToEuler(tilted.rotation).y, 1e-3f);

    // The earlier success left the flag true, so false below means that the second callback ran.
    w.service.SetCloudResolveAnswer(ARCloudAnchorState::ErrorCloudIdNotFound, {});
    controller->ResolveClientARAnchor(Signaling::HostingType::ARCORE_CLOUD_ANCHOR, "gone",
                                      [&](bool ok) { resolved = ok; }, {}, {});
    w.s.StepFrames(2);
    EXPECT_EQ(resolved, false);
    EXPECT_EQ(logs.Count("== Cloud anchor id used gone"), 1u);
}

TEST_F(SharedAnchorTest, AHiddenModelStaysDarkWhenShownAndShutdownKeepsProductsInTheWorld) {
    controller->HideAnchorModel();  // no model: nothing
    w.service.SetCloudHostAnswer(ARCloudAnchorState::Success, "cloud-1");
    // Hosting is also allowed without a callback.
    controller->PlaceHostAnchor(Acquired(), Signaling::HostingType::ARCORE_CLOUD_ANCHOR, nullptr);
    w.s.StepFrames(2);
    controller->HideAnchorModel();
    // Switching the model off and on again must not undo the hiding: the object ends up active
    // while its renderers remain disabled.
    controller->CheckFT(false);
    controller->CheckFT(true);
    EXPECT_TRUE(controller->_anchorModel->activeSelf());
    for (auto* r : controller->_anchorModel->GetComponentsInChildren<engine::MeshRenderer>(true))
        EXPECT_FALSE(r->enabled());
    EXPECT_EQ(logs.Count("There are 2 renderers"), 1u);

    // Two products under the turned anchor.
    auto* anchor = Anchors()[0];
    // The turn makes local and world offsets differ. With the anchor at (0.5, -1.25, 2), the
    // product at local (0.2, 0, 0.4) stands at about (0.873, -1.25, 2.246) in the world.
    anchor->transform().SetRotation(glm::angleAxis(glm::radians(30.f), glm::vec3(0, 1, 0)));
    MultiZelto::Instance().AnchorMultiZeltoTransformables(w.s.scene(), anchor);
    std::vector<std::pair<engine::Transform*, glm::vec3>> placed;
    for (glm::vec3 p : {glm::vec3(0.2f, 0, 0.4f), glm::vec3(-1, 0, 0.5f)}) {
        auto& product = w.s.Create("Product", &anchor->gameObject());
        product.transform().SetLocalPosition(p);
        // World positions are recorded before shutdown, since the products then change parent from
        // the anchor to the tracking root. Keeping the local values instead of the world ones
        // would make them jump.
        placed.emplace_back(&product.transform(), product.transform().position());
    }
    controller->Shutdown();
    w.s.StepFrames(1);
    EXPECT_TRUE(Anchors().empty());
    EXPECT_FALSE(controller->_anchorModel);
    EXPECT_FALSE(MultiZelto::Instance().Anchor) << "the weak reference reads as absent";
    for (auto& [t, world] : placed) {
        EXPECT_EQ(t->parent(), &root->transform());
        EXPECT_NEAR(glm::distance(t->position(), world), 0.f, 1e-5f);
    }
}

// A product going while it floats takes the main machine back to the live view.
TEST(ProductPublisherTest, DeletingTheFloatingProductReturnsToTheLiveView) {
    ScanScene w(false);
    w.AddState<FloatView>(w.mainFSM->gameObject());
    w.Load();
    auto& floating = MakeContainer(w.s.scene(), nullptr);
    auto& other = MakeContainer(w.s.scene(), nullptr);
    // One frame passes before the containers are expected to carry their transformable component.
    w.s.StepFrames(1);
    ASSERT_NE(floating.GetComponent<MultiZeltoTransformable>(), nullptr);
    // Marks which product is the floating one before the state is entered; the other container
    // differs only in not being active.
    w.hub->SetActiveProductObjectContainer(&floating);
    w.mainFSM->SwitchState("FloatView");
    // The bystander goes first, while FloatView is still current, so a reaction to just any
    // deleted product would show up here.
    w.s.scene().Destroy(other.gameObject());
    w.s.StepFrames(1);
    EXPECT_TRUE(w.MainIs("FloatView")) << "another product going changes nothing";
    w.s.scene().Destroy(floating.gameObject());
    w.s.StepFrames(1);
    EXPECT_TRUE(w.MainIs("LiveView"));
}

}  // namespace
}  // namespace zelto::test
