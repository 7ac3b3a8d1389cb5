#include "ar/RoomsView.h"

#include "ar/LoadRoomController.h"
#include "ar/RoomController.h"
#include "core/AnimationAndSound.h"
#include "core/FiniteStateMachine.h"
#include "core/TilkController.h"
#include "core/UIController.h"
#include "ui/RectTransform.h"

namespace zelto {
namespace {

bool Is(const State* state, std::string_view name) {
    return state && state->TypeName() == name;
}

void Blur(bool on) {
    if (auto* hub = TilkController::instance) hub->Blur(on, true);
}

}  // namespace

void RoomsView::Enter(State* oldState, const std::string&) {
    auto* rooms = RoomController::instance;
    if (!rooms || rooms->RoomsContainer().RoomsCount(true) == 0) {
        if (auto* hub = TilkController::instance; hub && hub->FSM) hub->FSM->SwitchState("LiveView");
        return;
    }
    Blur(true);
    auto* gallery = LoadRoomController::instance;
    if (!gallery) return;
    LoadRoomController::OnListed.Raise(static_cast<int>(gallery->Tiles().size()));
    if (Is(oldState, "RoomViewState")) {
        if (auto* list = gallery->RoomsViewAnimation()) list->AnimateIn();
        return;
    }
    if (auto* panel = gallery->LoadRoomAnimation()) panel->AnimateIn();
    gallery->HideButtons();
    if (Is(oldState, "MenuView")) {
        if (auto* list = gallery->RoomsViewAnimation()) list->AnimateInstantIn();
        if (gallery->RoomsViewContentRT) gallery->RoomsViewContentRT->SetAnchoredPosition({0, 0});
    }
}

void RoomsView::Leave(State* newState) {
    auto* gallery = LoadRoomController::instance;
    if (Is(newState, "RoomViewState")) {
        if (auto* list = gallery ? gallery->RoomsViewAnimation() : nullptr) list->AnimateOut();
        return;
    }
    if (auto* panel = gallery ? gallery->LoadRoomAnimation() : nullptr) panel->AnimateOut();
    UIController::CloseAllObjects();
}

void RoomViewState::Enter(State* oldState, const std::string&) {
    Blur(true);
    auto* gallery = LoadRoomController::instance;
    if (!gallery) return;
    if (gallery->RoomItem) gallery->RoomItem->SetAnchoredPosition({0, 0});
    if (auto* detail = gallery->RoomViewAnimation()) {
        if (Is(oldState, "RoomsView"))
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
    bool toProduct = Is(newState, "VSProductView");
    if (!Is(newState, "RoomsView") && !toProduct) {
        if (auto* panel = gallery->LoadRoomAnimation()) panel->AnimateOut();
        UIController::CloseAllObjects();
    }
    if (auto* detail = gallery->RoomViewAnimation()) {
        if (toProduct)
            detail->AnimateOutOtherSide();
        else
            detail->AnimateOut();
    }
}

void LoadRoomWarning::Enter(State*, const std::string&) {
    Blur(true);
    if (auto* gallery = LoadRoomController::instance; gallery && gallery->_warningDrawerAAS)
        gallery->_warningDrawerAAS->AnimateIn();
}

void LoadRoomWarning::Leave(State*) {
    Blur(false);
    if (auto* gallery = LoadRoomController::instance; gallery && gallery->_warningDrawerAAS)
        gallery->_warningDrawerAAS->AnimateOut();
}

}  // namespace zelto
