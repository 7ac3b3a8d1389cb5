/*
 * Fills the detail view from the clicked tile before switching to RoomViewState, so the view is
 * entered with its content in place.
 */
#include "ar/RoomViewButton.h"

#include "ar/LoadRoomController.h"
#include "core/FiniteStateMachine.h"
#include "core/TilkController.h"

namespace zelto {

void RoomViewButton::ExecuteClick(engine::Component* sender) {
    if (auto* gallery = LoadRoomController::instance) gallery->CreateUI(sender);
    if (auto* hub = TilkController::instance; hub && hub->FSM) hub->FSM->SwitchState("RoomViewState");
}

}  // namespace zelto
