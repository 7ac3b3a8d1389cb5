/*
 * Switches onward from within its own Enter, making this view the one LandscapeView is entered
 * from.
 */
#include "core/LandscapeHelperView.h"

#include "core/FiniteStateMachine.h"

namespace zelto {

void LandscapeHelperView::Enter(State* oldState, const std::string& otherFSMState) {
    State::Enter(oldState, otherFSMState);
    if (FSM()) FSM()->SwitchState("LandscapeView");
}

}  // namespace zelto
