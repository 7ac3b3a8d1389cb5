/*
 * Runs a small state machine from another view into the mapping view and back, and checks that one
 * list of panels follows the entry and the exit, while a second list and plain objects are only
 * put away on leaving.
 */
#include "roomdesign/RoomMappingView.h"

#include "core/AnimationAndSound.h"
#include "core/FiniteStateMachine.h"
#include "tests/support/SlidingPanel.h"
#include "tests/support/SteppedScene.h"
#include "ui/CanvasGroup.h"
#include "ui/RectTransform.h"

#include <gtest/gtest.h>

#include <string>

namespace zelto::test {
namespace {

// Adds nothing of its own; it gives the machine a state to start in and to leave for.
class OtherView : public State {
    ENGINE_COMPONENT(OtherView)
};

AnimationAndSound* Panel(SteppedScene& s, const std::string& name) {
    return SlidingPanel(s.scene().CreateGameObject<ui::RectTransform>(name), false);
}

TEST(RoomMappingViewTest, PanelsComeInOnEnteringAndGoWithTheHiddenObjectsOnLeaving) {
    SteppedScene s;
    auto& machine = s.Create("FSM");
    auto* fsm = machine.AddComponent<FiniteStateMachine>();
    auto* other = s.Create("OtherView", &machine).AddComponent<OtherView>();
    auto* view = s.Create("RoomMappingView", &machine).AddComponent<RoomMappingView>();
    fsm->StartState = other;

    auto* toggled = Panel(s, "Toggled");
    auto* hidden = Panel(s, "Hidden");
    auto& object = s.Create("Marker");
    view->ToggleOnEnter = {toggled, nullptr};  // an entry the scene left unset is skipped
    view->HideOnLeave = {hidden};
    view->HideOnLeaveObj = {&object};
    s.Load();
    s.StepFrames(1);
    hidden->AnimateIn();  // shown by another view before

    fsm->SwitchState("RoomMappingView");
    s.Advance(0.5);
    EXPECT_TRUE(toggled->IsIn());
    // Entering must leave the HideOnLeave entries alone; brought in beforehand, the panel can show
    // both this and its going out later.
    EXPECT_TRUE(hidden->IsIn());
    EXPECT_TRUE(object.activeSelf());

    fsm->SwitchState("OtherView");
    s.Advance(0.5);
    EXPECT_FALSE(toggled->IsIn());
    EXPECT_FALSE(hidden->IsIn());
    EXPECT_FALSE(object.activeSelf());
}

}  // namespace
}  // namespace zelto::test
