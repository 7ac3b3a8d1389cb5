/*
 * Shows and hides a panel as its state is entered and left. Enter switches ToggleWithState on,
 * asks TilkController for the blur, activates the first child and then starts its entrance. Leave
 * switches ToggleWithState off and hands the child to its AnimationAndSound, or deactivates it
 * directly when it has none.
 */
#include "core/UIState.h"

#include "core/AnimationAndSound.h"
#include "core/TilkController.h"
#include "engine/GameObject.h"
#include "engine/Log.h"

namespace zelto {

void UIState::Enter(State* oldState, const std::string& otherFSMstate) {
    State::Enter(oldState, otherFSMstate);
    if (ToggleWithState) ToggleWithState->SetEnabled(true);
    // ToggleWithState has been handled by now, so it follows the state even on a panel without
    // children.
    if (!ToggleFirstChild || transform().childCount() == 0) return;
    engine::GameObject& child = transform().GetChild(0)->gameObject();
    auto* animation = child.GetComponentInChildren<AnimationAndSound>(true);
    if (TilkController::instance) TilkController::instance->Blur(true, true);
    child.SetActive(true);
    if (!animation) return;
    if (AnimateInEnabled)
        animation->AnimateIn(true);
    else
        animation->AnimateInstantIn();
}

void UIState::Leave(State* newState) {
    State::Leave(newState);
    if (ToggleWithState) ToggleWithState->SetEnabled(false);
    if (!ToggleFirstChild || transform().childCount() == 0) return;
    engine::GameObject& child = transform().GetChild(0)->gameObject();
    auto* animation = child.GetComponentInChildren<AnimationAndSound>(true);
    if (!animation) {
        child.SetActive(false);
        return;
    }
    // With AnimateOutEnabled off, a child that has an animation stays active as it is.
    if (!AnimateOutEnabled) return;
    if (AnimateOutOtherside) {
        engine::Ref<AnimationAndSound> target(animation);
        animation->OnCompleteAnimateOut = [target] {
            if (!target) return;
            target->OnCompleteAnimateOut = nullptr;
            target->AnimateInstantOut();
        };
        engine::PlatformLog::Log("Animate out otherside on: " + gameObject().name());
        animation->AnimateOutOtherSide();
    } else {
        animation->AnimateOut();
    }
}

}  // namespace zelto
