/*
 * Chooses the gallery's panel animations by the view the user comes from or goes to. Without a
 * gallery, Enter only blurs and Leave does nothing.
 */
#include "ar/RoomViewState.h"

#include "ar/LoadRoomController.h"
#include "ar/ViewSteps.h"
#include "core/AnimationAndSound.h"
#include "core/UIController.h"
#include "ui/RectTransform.h"

namespace zelto {

void RoomViewState::Enter(State* oldState, const std::string&) {
    ViewSteps::Blur(true);
    auto* gallery = LoadRoomController::instance;
    if (!gallery) return;
    if (gallery->RoomItem) gallery->RoomItem->SetAnchoredPosition({0, 0});
    if (auto* detail = gallery->RoomViewAnimation()) {
        // Coming from the list plays the ordinary entrance; any other origin, such as a product
        // view, plays the second one.
        if (ViewSteps::Is(oldState, "RoomsView"))
            detail->AnimateIn();
        else
            detail->AnimateIn2();
    }
    if (auto* place = gallery->PlaceButtonAnimation()) place->AnimateIn();
}

void RoomViewState::Leave(State* newState) {
    auto* gallery = LoadRoomController::instance;
    if (!gallery) return;
    gallery->HideButtons();
    if (auto* place = gallery->PlaceButtonAnimation()) place->AnimateOut();
    bool toProduct = ViewSteps::Is(newState, "VSProductView");
    // The list and the product view keep the load-room panel open; any other target closes it
    // together with the other UI objects.
    if (!ViewSteps::Is(newState, "RoomsView") && !toProduct) {
        if (auto* panel = gallery->LoadRoomAnimation()) panel->AnimateOut();
        UIController::CloseAllObjects();
    }
    if (auto* detail = gallery->RoomViewAnimation()) {
        // A product view sends the detail panel out by the other side.
        if (toProduct)
            detail->AnimateOutOtherSide();
        else
            detail->AnimateOut();
    }
}

}  // namespace zelto
