#pragma once

// Base of every view: a State component of a FiniteStateMachine, registered under its class name on a
// scene object that bears exactly that name. The machine calls Enter when the state becomes current,
// TryEnter when it is asked for again while current, and Leave when another state takes over.

#include "engine/Component.h"
#include "engine/Object.h"

#include <string>
#include <vector>

namespace zelto {

class FiniteStateMachine;

class State : public engine::Behaviour {
    ENGINE_COMPONENT(State)

public:
    // Virtual operations, in slot order. `otherFSMState` is free text passed through a switch; empty for none.
    virtual void Init();
    virtual void Enter(State* oldState, const std::string& otherFSMState);
    virtual void TryEnter(State* oldState, const std::string& otherFSMState);
    virtual void Leave(State* newState);
    virtual void LeaveString(const std::string& newState);
    virtual void LeaveString(const std::string& newState, const std::string& oldState);

    const std::vector<engine::Ref<State>>& GetAvailableStates() const { return _availableStates; }
    FiniteStateMachine* FSM() const { return _fsm.get(); }
    void SetFSM(FiniteStateMachine* fsm);
    void AddTransition(State* to) { _availableStates.emplace_back(to); }
    bool HasTransitionTo(const State* to) const;
    float TimeInState();
    void SwitchTo();

protected:
    std::vector<engine::Ref<State>> _availableStates;
    float _timeInState = 0;
    float _stateStartTime = 0;
    engine::Ref<FiniteStateMachine> _fsm;
};

}  // namespace zelto
