/*
 * Drives the long-press menu through the main state machine and checks where it opens, what it
 * shows and how it leaves. The fixture builds a whole rooms scene; the tests then switch views,
 * set touches or turn the camera, and step frames so that the view can react. What ties the
 * position checks together is the view's last hit point: the menu sits on the screen where the
 * camera sees that world point. The lock flag is static, so it has to be put back around every
 * test.
 */
#include "roomdesign/RuderovERViews.h"

#include "core/TweenUIAnimation.h"
#include "engine/Input.h"
#include "engine/LayerMask.h"
#include "engine/Physics.h"
#include "roomdesign/RuderovER.h"

#include "tests/ar/RoomsFixture.h"

#include <gtest/gtest.h>

namespace zelto::test {
namespace {

// The long-press menu on the saved-rooms scene: a furnished product 3 m in front of the AR camera (its
// model part a box on the layer "3D"), and the menu with its lock control under the home canvas.
class LongPressViewTest : public ::testing::Test {
protected:
    // The menu, the views and their references are wired before Load; the product comes after it,
    // since it is placed relative to the loaded scene's camera.
    LongPressViewTest() {
        // Layer names outlive a scene, so a name already given is kept, perhaps at another index;
        // the part below therefore asks for its layer by name and not by kModelLayer.
        if (engine::LayerMask::NameToLayer("3D") < 0) engine::LayerMask::SetLayerName(kModelLayer, "3D");
        room = w.s.Create("RuderovER").AddComponent<RuderovER>();
        w.AddState<RuderovERMainView>(w.mainFSM->gameObject());
        w.AddState<ThreeDView>(w.mainFSM->gameObject());
        view = w.AddState<LongPressView>(w.mainFSM->gameObject());
        auto& ui = w.s.scene();
        auto& menu = ui.CreateGameObject<ui::RectTransform>("Long Press Menu", nullptr);
        menu.AddComponent<ui::CanvasGroup>();
        lock = &ui.CreateGameObject<ui::RectTransform>("Lock Button", &menu.transform());
        clicked = ui.CreateGameObject<ui::RectTransform>("Close", &menu.transform()).AddComponent<TweenUIAnimation>();
        clicked->AnimationID = "WhenClicked";
        clicked->AnimationsActivatedOn = TweenUIAnimation::ActivationType::CALLED_EXTERNALLY;
        clicked->ScaleAnimation = true;
        clicked->ScaleLoopType = TweenUIAnimation::LoopType::None;
        clicked->ScaleTo = {0.9f, 0.9f};
        clicked->Time = 0.2f;
        menu.SetActive(false);
        view->longPressMenu = &menu;
        w.Load();
        room->RuderovERObjectParent = &w.Models();
        engine::Transform& eye = w.hub->ARCamera()->transform();
        product = w.Place("40000001", {0, 0, 0});
        // Three metres ahead with a box of side 1 puts the near face at 3 - 0.5 = 2.5 m, the depth
        // the first test expects.
        product->transform().SetPosition(eye.position() + eye.forward() * 3.f);
        auto& model = w.s.Create("model", &product->gameObject());
        auto& part = w.s.Create("part", &model);
        part.layer = engine::LayerMask::NameToLayer("3D");
        part.AddComponent<engine::BoxCollider>()->size = {1, 1, 1};
        LongPressView::LockButtonEnabled = true;
    }
    ~LongPressViewTest() override { LongPressView::LockButtonEnabled = true; }

    // The phone turns 10 degrees to the right, as the AR session reports it.
    void TurnPhone() {
        // The rotation is absolute, so a second call would not turn the phone further. The session
        // and the camera transform get the same value and so agree.
        platform::ARCameraFrame frame;
        frame.pose.rotation = glm::angleAxis(glm::radians(10.f), glm::vec3(0, 1, 0));
        w.service.SetCamera(frame);
        w.hub->ARCamera()->transform().SetRotation(frame.pose.rotation);
    }

    glm::vec2 Centre() const { return RuderovER::centerOfTheScreen(); }
    glm::vec3 MenuAt() const { return view->longPressMenu->transform().position(); }

    static constexpr int kModelLayer = 9;
    RoomsScene w;
    RuderovER* room = nullptr;
    LongPressView* view = nullptr;
    engine::GameObject* lock = nullptr;
    TweenUIAnimation* clicked = nullptr;
    ProductObjectContainer* product = nullptr;
};

TEST_F(LongPressViewTest, TheMenuOpensAtTheTouchOverTheProductAndFollowsItAsTheCameraMoves) {
    EXPECT_EQ(LongPressView::FurnishedProductAt(Centre()), product);
    EXPECT_EQ(LongPressView::FurnishedProductAt({10, 10}), nullptr);

    engine::Input::BeginTouch(0, Centre());
    w.s.StepFrames(1);
    w.mainFSM->SwitchState("LongPressView");
    EXPECT_TRUE(view->longPressMenu->activeSelf());
    EXPECT_NEAR(view->lastHit.z, 2.5f, 1e-3f) << "the near face of the product's box";
    EXPECT_NEAR(glm::distance(glm::vec2(MenuAt()), Centre()), 0, 1e-3f);
    ASSERT_TRUE(view->cv);
    EXPECT_FLOAT_EQ(view->cv->alpha, 1);
    EXPECT_TRUE(lock->activeSelf());
    // Lifted before the turn, so what moves the menu afterwards is the stored hit and not the
    // finger.
    engine::Input::EndTouch(0);

    // The phone turns: the menu stays over the product, off the screen centre.
    TurnPhone();
    w.s.StepFrames(2);
    auto* camera = w.hub->ARCamera();
    glm::vec3 expected = camera->WorldToScreenPoint(view->lastHit);
    EXPECT_NEAR(glm::distance(glm::vec2(MenuAt()), glm::vec2(expected)), 0, 1e-2f);
    EXPECT_GT(glm::distance(glm::vec2(MenuAt()), Centre()), 50);
}

TEST_F(LongPressViewTest, WithoutATouchTheMenuTakesTheLastHitElseTheScreenCentre) {
    w.mainFSM->SwitchState("LongPressView");
    EXPECT_NEAR(glm::distance(glm::vec2(MenuAt()), Centre()), 0, 1e-3f) << "first entry: the centre";
    glm::vec3 held = view->lastHit;
    w.mainFSM->SwitchState("RuderovERMainView");
    // After 10 degrees the screen centre still meets the near face, 2.5 * tan(10 degrees) = 0.44 m
    // from its middle and inside its half width of 0.5. A fresh hit there would differ from the
    // held one, so the check below tells the two apart.
    TurnPhone();
    w.s.StepFrames(1);
    w.mainFSM->SwitchState("LongPressView");
    EXPECT_NEAR(glm::distance(view->lastHit, held), 0, 1e-3f) << "held over the same product";
    EXPECT_GT(glm::distance(glm::vec2(MenuAt()), Centre()), 50);
}

TEST_F(LongPressViewTest, AHiddenLockButtonLeavesTheMenuOnItsNextEntry) {
    LongPressView::LockButtonEnabled = false;
    w.mainFSM->SwitchState("LongPressView");
    EXPECT_FALSE(lock->activeSelf());
    // The lock is set when the view is entered, so the machine must leave and come back for the
    // new flag to show.
    w.mainFSM->SwitchState("LiveView");
    LongPressView::LockButtonEnabled = true;
    w.mainFSM->SwitchState("LongPressView");
    EXPECT_TRUE(lock->activeSelf());
}

TEST_F(LongPressViewTest, AMenuButtonFadesTheMenuAndLeavesForTheLiveViewUnlessIn3D) {
    struct Case {
        const char* during;  // the view the machine is in when the button's animation ends
        const char* after;
    };
    for (const Case& c : {Case{"LongPressView", "LiveView"}, Case{"ThreeDView", "ThreeDView"},
                          Case{"RuderovERMainView", "RuderovERMainView"}}) {
        w.mainFSM->SwitchState("LongPressView");
        // The click animation takes 0.2 s, so the switch after this call puts the machine in
        // another view before the animation ends.
        view->OnButtonClickAnimateOut(clicked->gameObject());
        if (std::string(c.during) != "LongPressView") w.mainFSM->SwitchState(c.during);
        w.s.Advance(0.5);
        EXPECT_TRUE(w.mainFSM->IsCurrentState(c.after)) << c.during;
        EXPECT_FLOAT_EQ(view->cv->alpha, 0) << c.during;
        EXPECT_FALSE(view->longPressMenu->activeSelf()) << "hidden after its animations";
        // Leaves for the live view in every case, so the next round enters the long-press view
        // anew and opens the menu again.
        w.mainFSM->SwitchState("LiveView");
    }
}

}  // namespace
}  // namespace zelto::test
