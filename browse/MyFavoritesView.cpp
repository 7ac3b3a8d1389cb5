/*
 * Ties the favourites panel's slide and the background blur to entering and leaving this state.
 * Enter reports the view before its early return, so a pending market change suppresses the blur
 * and the slide but not the tracking event.
 */
#include "browse/MyFavoritesView.h"

#include "browse/Browse.h"
#include "core/AnimationAndSound.h"
#include "core/TilkController.h"
#include "engagement/Settings.h"
#include "engagement/SettingsView.h"
#include "engagement/TealiumInitializer.h"

namespace zelto {

void MyFavoritesView::Enter(State* oldState, const std::string& otherFSMState) {
    State::Enter(oldState, otherFSMState);
    if (TealiumInitializer::Instance)
        TealiumInitializer::Instance->TrackEvent({"favorite_view"}, "camera_view", "tap", "favorite_view", {}, "",
                                                 false);
    if (Settings::instance && Settings::instance->HasChangedLocale()) return;
    if (TilkController::instance) TilkController::instance->Blur(true, true);
    if (Browse::instance && Browse::instance->MyFavoritesAAS) Browse::instance->MyFavoritesAAS->AnimateIn();
}

void MyFavoritesView::Leave(State* newState) {
    // Going to the settings view leaves the panel in place; the blur is lifted whatever the next
    // state is.
    if (!(newState && dynamic_cast<SettingsView*>(newState)) && Browse::instance && Browse::instance->MyFavoritesAAS)
        Browse::instance->MyFavoritesAAS->AnimateOut();
    if (TilkController::instance) TilkController::instance->Blur(false, true);
    State::Leave(newState);
}

}  // namespace zelto
