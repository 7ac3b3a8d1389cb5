/*
 * Listens to the detector from Start until destruction and switches the main view to ShakeView,
 * dropping the shake if the room is empty or the room, hub or state machine is missing.
 */
#include "ar/ShakeUI.h"

#include "ar/RoomController.h"
#include "core/FiniteStateMachine.h"
#include "core/TilkController.h"

namespace zelto {

void ShakeUI::Awake() {
    _instance = this;
}

void ShakeUI::Start() {
    if (shakeDetection) subscription_ = shakeDetection->OnShakeDetected.Subscribe([this] { ShakeDetected(); });
}

void ShakeUI::OnDestroy() {
    // Ends the subscription first, because its handler captures this object.
    subscription_ = {};
    if (_instance == this) _instance = nullptr;
}

void ShakeUI::ShakeDetected() {
    auto* room = RoomController::instance;
    auto* hub = TilkController::instance;
    if (!room || !room->RoomHasProducts() || !hub || !hub->FSM) return;
    hub->FSM->SwitchState("ShakeView");
}

}  // namespace zelto
