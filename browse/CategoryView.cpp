#include "browse/CategoryView.h"

#include "browse/Browse.h"
#include "core/AnimationAndSound.h"
#include "core/UIController.h"

namespace zelto {

void CategoryView::Enter(State* oldState, const std::string& otherFSMState) {
    State::Enter(oldState, otherFSMState);
    auto* browse = Browse::instance;
    if (!browse) return;
    if (browse->ProductViewAnim) browse->ProductViewAnim->AnimateIn();
    if (auto* view = browse->BrowseViewAnim()) view->AnimateOut();
}

void CategoryView::Leave(State* newState) {
    const std::string to = newState ? newState->gameObject().name() : std::string();
    auto* browse = Browse::instance;
    if (to == "LiveView" || to == "FloatView" || to == "ConversationalView" || to == "TipsView") {
        UIController::CloseAllObjects();
    } else if (browse && browse->ProductViewAnim) {
        browse->ProductViewAnim->AnimateOut();
    }
    State::Leave(newState);
}

}  // namespace zelto
