/*
 * Enter and Leave mirror each other on the blur and the drawer, both reached through the hub. The
 * base Enter runs before that work and the base Leave after it.
 */
#include "core/MenuView.h"

#include "core/AnimationAndSound.h"
#include "core/TilkController.h"
#include "core/UIController.h"
#include "ui/RectTransform.h"

namespace zelto {

void MenuView::Enter(State* oldState, const std::string& otherFSMState) {
    State::Enter(oldState, otherFSMState);
    auto* hub = TilkController::instance;
    if (!hub) return;
    hub->Blur(true, true);
    if (auto* drawer = hub->MenuAas()) drawer->AnimateIn();
    if (auto* item = UIController::GetUIItem("Menu Button"))
        if (auto* anim = item->gameObject().GetComponent<AnimationAndSound>()) anim->FadeOut(true, false);
}

void MenuView::Leave(State* newState) {
    // No early return here, unlike in Enter, because the base Leave must still run without a hub.
    if (auto* hub = TilkController::instance) {
        hub->Blur(false, true);
        if (auto* drawer = hub->MenuAas()) drawer->AnimateOut();
    }
    State::Leave(newState);
}

}  // namespace zelto
