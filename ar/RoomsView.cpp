/*
 * Moves the gallery's panels according to the neighbouring state. Coming from or going to
 * RoomViewState, only the tile list moves and the load-room panel stays as it is; for other states
 * the panel itself moves, and leaving also closes the open UI objects.
 */
#include "ar/RoomsView.h"

#include "ar/LoadRoomController.h"
#include "ar/RoomController.h"
#include "ar/ViewSteps.h"
#include "core/AnimationAndSound.h"
#include "core/UIController.h"
#include "ui/RectTransform.h"

namespace zelto {

void RoomsView::Enter(State* oldState, const std::string&) {
    auto* rooms = RoomController::instance;
    // Tested before the blur and the panels, so this method touches neither when it skips to the
    // live view.
    if (!rooms || rooms->RoomsContainer().RoomsCount(true) == 0) {
        ViewSteps::SwitchMain("LiveView");
        return;
    }
    ViewSteps::Blur(true);
    auto* gallery = LoadRoomController::instance;
    if (!gallery) return;
    LoadRoomController::OnListed.Raise(static_cast<int>(gallery->Tiles().size()));
    if (ViewSteps::Is(oldState, "RoomViewState")) {
        if (auto* list = gallery->RoomsViewAnimation()) list->AnimateIn();
        return;
    }
    if (auto* panel = gallery->LoadRoomAnimation()) panel->AnimateIn();
    gallery->HideButtons();
    // From the menu the list is put in place without animation and its content set back to the
    // origin.
    if (ViewSteps::Is(oldState, "MenuView")) {
        if (auto* list = gallery->RoomsViewAnimation()) list->AnimateInstantIn();
        if (gallery->RoomsViewContentRT) gallery->RoomsViewContentRT->SetAnchoredPosition({0, 0});
    }
}

void RoomsView::Leave(State* newState) {
    auto* gallery = LoadRoomController::instance;
    if (ViewSteps::Is(newState, "RoomViewState")) {
        if (auto* list = gallery ? gallery->RoomsViewAnimation() : nullptr) list->AnimateOut();
        return;
    }
    if (auto* panel = gallery ? gallery->LoadRoomAnimation() : nullptr) panel->AnimateOut();
    UIController::CloseAllObjects();
}

}  // namespace zelto
