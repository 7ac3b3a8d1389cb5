/*
 * Switches the browse screen in and out as a state of the main state machine. Enter prepares the
 * menus, then chooses the animations by the name of the state it comes from; Leave chooses by the
 * name of the state it goes to. Those names are the state objects' names in the scene, so renaming
 * one changes which branch runs. Blur is switched on in Enter and off in Leave.
 */
#include "browse/BrowseView.h"

#include "browse/Browse.h"
#include "browse/CategoryMenu.h"
#include "browse/ProductMenu.h"
#include "browse/SearchBehaviour.h"
#include "core/AnimationAndSound.h"
#include "core/FSScrollController.h"
#include "core/FiniteStateMachine.h"
#include "core/TilkController.h"
#include "core/TwoPointZeroInstantiator.h"
#include "core/UIController.h"

namespace zelto {
namespace {

// A missing state gives an empty name, which matches none of the names compared below.
std::string NameOf(const State* state) {
    return state ? state->gameObject().name() : std::string();
}

}  // namespace

void BrowseView::Enter(State* oldState, const std::string& otherFSMstate) {
    State::Enter(oldState, otherFSMstate);
    auto* instantiator = TwoPointZeroInstantiator::Instance;
    if (instantiator && instantiator->AllCategoriesList()) instantiator->AllCategoriesList()->SetActive(true);
    auto* browse = Browse::instance;
    // Only schedules the reset: the rows go back to their pool 0.65 seconds later.
    if (browse && browse->CatMenu) browse->CatMenu->ResetCatView();
    if (browse && browse->ProductMenu && browse->ProductMenu->poolProducts)
        browse->ProductMenu->poolProducts->SetInterruption();
    if (auto* hub = TilkController::instance) hub->Blur(true, true);
    const std::string from = NameOf(oldState);
    if (browse) {
        // Coming from one of these views, both product panels are put away directly, and the
        // category menu's scroller becomes the current one.
        if (from == "LiveView" || from == "ConversationalView" || from == "CaptureView" || from == "VisualSearchView") {
            if (browse->ProductViewAnim) browse->ProductViewAnim->AnimateOutDirect(0.f);
            if (browse->ProductViewTempAnim) browse->ProductViewTempAnim->AnimateOutDirect(0.f);
            if (auto* own = browse->GetComponent<AnimationAndSound>()) own->AnimateIn();
            if (browse->CatMenu && browse->CatMenu->scroller)
                FSScrollController::currentScroller = browse->CatMenu->scroller.get();
        } else if (from == "ProductView" || from == "VSProductView") {
            if (browse->ProductViewTempAnim) browse->ProductViewTempAnim->AnimateOut();
            if (auto* view = browse->BrowseViewAnim()) view->AnimateIn2();
        }
        // Runs for any origin, so the browse view also comes in when neither branch above matched,
        // for example when there is no old state.
        if (auto* view = browse->BrowseViewAnim()) view->AnimateIn2Direct();
    }
    if (SearchBehaviour::instance && SearchBehaviour::instance->FsmSearch)
        SearchBehaviour::instance->FsmSearch->SwitchState("FsmSearchExit");
}

void BrowseView::Leave(State* newState) {
    const std::string to = NameOf(newState);
    // The browse view stays where it is for these five targets and the open panels are closed
    // instead. Any other target, an empty name included, slides it out.
    if (to != "LiveView" && to != "FloatView" && to != "ConversationalView" && to != "TipsView" && to != "HideAll") {
        if (Browse::instance && Browse::instance->BrowseViewAnim()) Browse::instance->BrowseViewAnim()->AnimateOut();
    } else {
        UIController::CloseAllObjects();
    }
    if (auto* hub = TilkController::instance) hub->Blur(false, true);
    State::Leave(newState);
}

}  // namespace zelto
