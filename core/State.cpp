/*
 * Supplies the default behaviour of a view state: when it was entered, which states it may lead
 * to, and switch requests passed by name to its machine. SetFSM has to come first, since without a
 * machine those requests do nothing.
 */
#include "core/State.h"

#include "core/Debug.h"
#include "core/FiniteStateMachine.h"
#include "engine/GameObject.h"
#include "engine/Time.h"

#include <algorithm>

namespace zelto {

void State::Init() {
    _availableStates.clear();
}

void State::Enter(State*, const std::string&) {
    _timeInState = 0;
    _stateStartTime = static_cast<float>(engine::Time::timeSinceLevelLoad());
}

void State::TryEnter(State*, const std::string&) {}

void State::Leave(State*) {}

// Acts only while the current state's type name equals this object's name, so a late call from a
// state already left switches nothing.
void State::LeaveString(const std::string& newState) {
    if (_fsm && _fsm->CurrentState && std::string(_fsm->CurrentState->TypeName()) == gameObject().name())
        _fsm->SwitchState(newState);
}

void State::LeaveString(const std::string& newState, const std::string& oldState) {
    if (_fsm) _fsm->SwitchState(newState, oldState);
}

void State::SetFSM(FiniteStateMachine* fsm) {
    _fsm = fsm;
}

bool State::HasTransitionTo(const State* to) const {
    return to && std::find(_availableStates.begin(), _availableStates.end(), to) != _availableStates.end();
}

// Counts from the last Enter; an override of Enter that skips this base keeps the old start time.
float State::TimeInState() {
    if (!enabled()) Debug::LogWarning()("State.GetTimeInState() called, but this state is not the active state!");
    _timeInState = static_cast<float>(engine::Time::timeSinceLevelLoad()) - _stateStartTime;
    return _timeInState;
}

void State::SwitchTo() {
    if (_fsm) _fsm->SwitchState(std::string(TypeName()));
}

}  // namespace zelto
