/*
 * Checks the visuals made for tracked planes and the ground animation shown by a PlaneHolder.
 * Plane lists go in through Track, and after stepped frames the manager's map of visuals, keyed by
 * plane id, is compared with them. The holder tests need no tracked planes: they place a holder
 * under the scene's ground object, trigger its animation and read which meshes and objects are
 * switched on.
 */
#include "ar/PlaneVisuals.h"
#include "tests/ar/ScanFixture.h"

#include <gtest/gtest.h>

namespace zelto::test {
namespace {

struct PlaneWorld : ScanScene {
    PlaneVisualizationManager* manager = nullptr;
    PlaneWorld() : ScanScene(false) {
        manager = s.Create("PlaneVisualization", &ar->gameObject()).AddComponent<PlaneVisualizationManager>();
        manager->_showPlanes = true;
        Load();
        ar->StartSession();
    }
};

TEST(PlaneVisualsTest, EveryPlaneNewInAFrameGetsAColouredVisualAndARepeatedIdOnlyUpdates) {
    PlaneWorld w;
    w.Track({FloorPlane(1, -1.2f), FloorPlane(2, -1.25f)});
    w.s.StepFrames(2);
    ASSERT_EQ(w.manager->Visuals().size(), 2u);
    auto* visual = w.manager->Visuals().at(2).get();
    auto* renderer = visual->GetComponent<PlaneMeshRenderer>();
    EXPECT_EQ(renderer->colors.at("_GridColor").a, 1.f);
    EXPECT_EQ(renderer->floats.at("_UvRotation"), 0.f);
    EXPECT_EQ(visual->transform().parent(), &w.manager->transform());

    // The service reports plane 2 as new again (a re-found plane): the visual follows, none is added.
    auto moved = FloorPlane(2, -1.3f);
    // Leaving plane 2 out of the list for a while lets the next list bring it in as new under its
    // old id.
    w.Track({FloorPlane(1, -1.2f)});
    w.s.StepFrames(2);
    w.Track({FloorPlane(1, -1.2f), moved});
    w.s.StepFrames(2);
    EXPECT_EQ(w.manager->Visuals().size(), 2u);
    // The height went from -1.25 to -1.3, so the existing visual took over the new plane data.
    EXPECT_FLOAT_EQ(w.manager->Visuals().at(2)->plane.centerPose.position.y, -1.3f);
}

TEST(PlaneVisualsTest, WithPlanesSwitchedOffNoVisualIsMade) {
    PlaneWorld w;
    w.manager->_showPlanes = false;
    w.Track({FloorPlane(1, -1.2f)});
    w.s.StepFrames(3);
    EXPECT_TRUE(w.manager->Visuals().empty());
}

TEST(PlaneVisualsTest, GroundAnimationPlaysOnTheHolderUnderTheGroundPlane) {
    // The circle animator is optional: the first pass leaves it null and the second supplies one.
    for (bool circle : {false, true}) {
        PlaneWorld w;
        auto& holderObject = w.s.Create("PlaneHolder", w.ground);
        auto* holder = holderObject.AddComponent<PlaneHolder>();
        holder->animator = holderObject.AddComponent<engine::Animator>();
        holder->mesh = holderObject.AddComponent<PlaneMeshRenderer>();
        holder->mesh->SetEnabled(false);
        if (circle) {
            holder->animatorCircle = w.s.Create("Circle", &holderObject).AddComponent<engine::Animator>();
            // Set beforehand, so that a cleared trigger below proves that PlayGroundAnim reset it.
            holder->animatorCircle->SetTrigger("SetAnimPlay");
        }
        // This holder has no animator or mesh and is not under the ground. Calling through it must
        // still play on the holder that is.
        auto* elsewhere = w.s.Create("Other").AddComponent<PlaneHolder>();
        elsewhere->PlayGroundAnim();
        EXPECT_TRUE(holder->mesh->enabled());
        EXPECT_TRUE(holder->animator->GetTrigger("PlayGroundAnim"));
        if (circle) {
            EXPECT_FALSE(holder->animatorCircle->GetTrigger("SetAnimPlay"));
        }
        holder->EndAnim();
        EXPECT_FALSE(holder->mesh->enabled());
    }
}

// The ground plane's animation drives the holder's steps through its timed events.
TEST(PlaneVisualsTest, GroundAnimationEventsRunTheHoldersSteps) {
    PlaneWorld w;
    auto& holderObject = w.s.Create("PlaneHolder", w.ground);
    auto* holder = holderObject.AddComponent<PlaneHolder>();
    auto* animator = holderObject.AddComponent<engine::Animator>();
    holder->animator = animator;
    holder->mesh = holderObject.AddComponent<PlaneMeshRenderer>();
    holder->mesh2 = holderObject.AddComponent<PlaneMeshRenderer>();
    holder->bottomOcclusion = &w.s.Create("Bottom Occlusion", &holderObject);
    // Puts the holder into its ended state, so the meshes and the occlusion found on later were
    // switched on by the start event.
    holder->EndAnim();
    animator->AddState("Idle");
    animator->AddState("Appear", 1.0, "Idle");
    animator->AddTransition(std::string(engine::Animator::AnyState), "PlayGroundAnim", "Appear");
    // The event names must match the holder's method names, since the animator reaches the steps
    // through them: StartAnim at the beginning of the state and EndAnim at its end.
    animator->AddEvent("Appear", 0.0, "StartAnim");
    animator->AddEvent("Appear", 1.0, "EndAnim");

    holder->PlayGroundAnim();
    w.s.StepFrames(1);
    EXPECT_EQ(animator->CurrentState(), "Appear");
    EXPECT_TRUE(holder->mesh2->enabled());
    EXPECT_TRUE(holder->bottomOcclusion->activeSelf());
    // 1.1 seconds pass the state's length of 1.0, so the end event fires and the animator falls
    // back to Idle.
    w.s.Advance(1.1);
    EXPECT_EQ(animator->CurrentState(), "Idle");
    EXPECT_FALSE(holder->mesh->enabled());
    EXPECT_FALSE(holder->bottomOcclusion->activeSelf());
}

}  // namespace
}  // namespace zelto::test
