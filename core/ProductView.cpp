/*
 * Plays the transitions of the product list when its state is entered or left, choosing the
 * animation by the name of the other state's game object. Enter turns the blur on and frees the
 * category scroller; Leave undoes both. The browse, hub and instantiator singletons are each
 * tested, so a missing one only skips its own effect.
 */
#include "core/ProductView.h"

#include "browse/Browse.h"
#include "browse/CategoryMenu.h"
#include "core/AnimationAndSound.h"
#include "core/FiniteStateMachine.h"
#include "core/TilkController.h"
#include "core/TwoPointZeroInstantiator.h"
#include "core/UIController.h"

namespace zelto {
namespace {

void BlockCategoryScroller(bool blocked) {
    auto* browse = Browse::instance;
    if (browse && browse->CatMenu && browse->CatMenu->scroller) browse->CatMenu->scroller->Blocked = blocked;
}

AnimationAndSound* BrowseAnim() {
    return Browse::instance ? Browse::instance->BrowseAnim.get() : nullptr;
}

AnimationAndSound* ProductListAnim() {
    return Browse::instance ? Browse::instance->ProductViewTempAnim.get() : nullptr;
}

// A null state gives an empty name, which matches no branch in Enter or Leave.
std::string NameOf(const State* state) {
    return state ? state->gameObject().name() : std::string();
}

}  // namespace

void ProductView::Enter(State* oldState, const std::string& otherFSMState) {
    State::Enter(oldState, otherFSMState);
    if (auto* hub = TilkController::instance) hub->Blur(true, true);
    BlockCategoryScroller(false);
    // The blur and scroller are already set by now; only the animations need a state to come from.
    if (!oldState) return;  // entered as a start state

    std::string from = NameOf(oldState);
    if (auto* browse = BrowseAnim()) {
        if (from == "LiveView")
            browse->AnimateIn();
        else if (from == "VSProductView")
            browse->AnimateIn2();
    }
    if (auto* list = ProductListAnim()) {
        if (from == "CategoryView")
            list->AnimateIn();
        else
            list->AnimateIn2();
    }
}

void ProductView::Leave(State* newState) {
    std::string to = NameOf(newState);
    // The list animates out only towards the categories; for the four states below, the open
    // objects are closed instead.
    if (to == "CategoryView") {
        auto* instantiator = TwoPointZeroInstantiator::Instance;
        if (instantiator && instantiator->AllCategoriesList()) instantiator->AllCategoriesList()->SetActive(false);
        if (auto* list = ProductListAnim()) list->AnimateOut();
    } else if (to == "LiveView" || to == "FloatView" || to == "TipsView" || to == "ConversationalView") {
        UIController::CloseAllObjects();
    }
    if (auto* hub = TilkController::instance) hub->Blur(false, true);
    BlockCategoryScroller(true);
    State::Leave(newState);
}

// Runs only the base class's leave step, without the animation, blur and scroller changes of
// Leave. Without a state machine the base receives null.
void ProductView::LeaveBase(const std::string& newState) {
    State::Leave(FSM() ? FSM()->GetStateFromString(newState) : nullptr);
}

}  // namespace zelto
