/*
 * Moves the browse screen in and out of the category view as the state machine changes state.
 * Entering and leaving both pick their animation from the name of the state on the other side, so
 * renaming those state objects changes the movement. The browse view, the hub and the search are
 * reached through global instances, and each is skipped when absent.
 */
#include "browse/CategoryView.h"

#include "browse/Browse.h"
#include "browse/SearchBehaviour.h"
#include "core/AnimationAndSound.h"
#include "core/FiniteStateMachine.h"
#include "core/ProductView.h"
#include "core/TilkController.h"
#include "core/TwoPointZeroInstantiator.h"
#include "core/UIController.h"
#include "ui/ScrollRect.h"

namespace zelto {
namespace {

// A null state gives an empty name, which matches none of the names compared below.
std::string NameOf(const State* state) {
    return state ? state->gameObject().name() : std::string();
}

}  // namespace

void CategoryView::Enter(State* oldState, const std::string& otherFSMState) {
    State::Enter(oldState, otherFSMState);
    if (auto* hub = TilkController::instance) hub->Blur(true, true);
    auto* browse = Browse::instance;
    const std::string from = NameOf(oldState);
    if (browse) {
        auto* own = browse->GetComponent<AnimationAndSound>();
        if (own && from == "LiveView") own->AnimateIn();
        if (own && from == "VSProductView") own->AnimateIn2();
        if (browse->ProductViewAnim) browse->ProductViewAnim->AnimateIn2();
    }
    // The search has its own state machine, which is sent to its exit state whenever the category
    // view opens.
    if (SearchBehaviour::instance && SearchBehaviour::instance->FsmSearch)
        SearchBehaviour::instance->FsmSearch->SwitchState("FsmSearchExit");
}

void CategoryView::Leave(State* newState) {
    const std::string to = NameOf(newState);
    // This test goes by type, so it holds whatever the product view's object is called; the tests
    // below go by name.
    if (dynamic_cast<ProductView*>(newState)) {
        auto* instantiator = TwoPointZeroInstantiator::Instance;
        if (instantiator && instantiator->AllCategoriesList()) instantiator->AllCategoriesList()->SetActive(false);
    }
    auto* browse = Browse::instance;
    if (to == "ProductView" || to == "VSProductView") {
        // Three ways out: the product states slide the view to the other side, the four states
        // named below close the open objects without sliding, and anything else, a null state
        // included, plays the plain way out.
        if (browse && browse->ProductViewAnim) browse->ProductViewAnim->AnimateOutOtherSide();
    } else if (to != "LiveView" && to != "FloatView" && to != "TipsView" && to != "HideAll") {
        if (browse && browse->ProductViewAnim) browse->ProductViewAnim->AnimateOut();
    } else {
        UIController::CloseAllObjects();
    }
    // The headless scroll view keeps no momentum: there is no movement to stop.
    if (auto* hub = TilkController::instance) hub->Blur(false, true);
    State::Leave(newState);
}

}  // namespace zelto
