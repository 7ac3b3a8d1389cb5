/*
 * The base Enter runs before the switch is requested; without a controller or state machine, no
 * switch is requested.
 */
#include "core/OrientationView.h"

#include "core/FiniteStateMachine.h"
#include "core/TilkController.h"

namespace zelto {

void OrientationView::Enter(State* oldState, const std::string& otherFSMState) {
    State::Enter(oldState, otherFSMState);
    if (TilkController::instance && TilkController::instance->FSM)
        TilkController::instance->FSM->SwitchState("FloatView");
}

}  // namespace zelto
