/*
 * Ties the settings panel to the main view's state machine. Entering blurs the view, opens the
 * panel and notes whether the favourites came before. Leaving hides those favourites unless it
 * returns to them, then closes the screens; a change to the conversation just animates the panel
 * out.
 */
#include "engagement/SettingsView.h"

#include "browse/Browse.h"
#include "browse/MyFavoritesView.h"
#include "core/AnimationAndSound.h"
#include "core/FiniteStateMachine.h"
#include "core/TilkController.h"
#include "core/UIController.h"
#include "engagement/ConversationalView.h"
#include "engagement/Settings.h"
#include "visualsearch/VisualSearch.h"

namespace zelto {

void SettingsView::Enter(State* oldState, const std::string& otherFSMState) {
    State::Enter(oldState, otherFSMState);
    if (TilkController::instance) TilkController::instance->Blur(true, true);
    if (Settings::instance) Settings::instance->OnClickShowSettings();
    if (Browse::instance && Browse::instance->SettingsUpDownAAS)
        Browse::instance->SettingsUpDownAAS->AnimateInstantIn();
    if (oldState && dynamic_cast<MyFavoritesView*>(oldState)) _alsoHideFavorites = true;
}

void SettingsView::Leave(State* newState) {
    bool toFavorites = newState && dynamic_cast<MyFavoritesView*>(newState);
    if (!toFavorites && _alsoHideFavorites && Browse::instance && Browse::instance->MyFavoritesAAS)
        Browse::instance->MyFavoritesAAS->AnimateInstantOut();
    if (!newState) {
        UIController::CloseAllObjects();
        State::Leave(newState);
        return;
    }
    // CloseAllObjects is skipped here, because closing the screens is what applies a picked
    // market. The pick stays pending while the chat is open.
    if (dynamic_cast<ConversationalView*>(newState)) {
        if (Settings::instance && Settings::instance->_animate) Settings::instance->_animate->AnimateOut();
    } else {
        UIController::CloseAllObjects();
    }
    State::Leave(newState);
}

void MySettingsButton::ExecuteClick(engine::Component*) {
    // The flag is cleared before the switch, so the settings view is entered with it already
    // false.
    if (VisualSearch::Instance) VisualSearch::Instance->GotHereFromVS = false;
    if (auto* hub = TilkController::instance; hub && hub->FSM) hub->FSM->SwitchState("SettingsView");
}

}  // namespace zelto
