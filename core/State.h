#pragma once

// Base of every view: a State component of a FiniteStateMachine, registered under its class name on a
// scene object that bears exactly that name. The machine calls Enter when the state becomes current,
// TryEnter when it is asked for again while current, and Leave when another state takes over.

#include "engine/Component.h"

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
    // Names of the methods the state's own class declares.
    virtual std::vector<std::string> GetMethods() const;

    std::vector<State*>& GetAvailableStates() { return _availableStates; }
    FiniteStateMachine* FSM() const { return _fsm; }
    void SetFSM(FiniteStateMachine* fsm) { _fsm = fsm; }
    void AddTransition(State* to) { _availableStates.push_back(to); }
    float TimeInState();
    void SwitchTo();

protected:
    std::vector<State*> _availableStates;
    float _timeInState = 0;
    float _stateStartTime = 0;
    FiniteStateMachine* _fsm = nullptr;
};

}  // namespace zelto
