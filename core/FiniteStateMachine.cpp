/*
 * Runs a set of State components of which one is current, each found by its class name. Awake
 * registers and initialises them and links the allowed transitions; Start then enters the start
 * state. From there SwitchState makes the change: it checks the request, leaves the old state,
 * enters the new one and reports through OnStateChanged. CanSwitch and IsValidStateSwitch answer
 * questions about a switch without making it.
 */
#include "core/FiniteStateMachine.h"

namespace zelto {

void FiniteStateMachine::Awake() {
    if (!StartState) {
        engine::PlatformLog::Error("Please enter the StartState in the inspector.", this);
        return;
    }
    _states.clear();
    State* start = StartState.get();
    // Registered ahead of the children, so the start state keeps its key even if another state of
    // its class is found below.
    Register(*start);
    start->Init();

    for (State* state : GetComponentsInChildren<State>(true)) {
        if (verbose)
            Debug::LogObject()("State: " + std::string(state->TypeName()) + " added to " + gameObject().name(), this);
        if (state == start) continue;
        // A second state of an already registered class is left untouched, Init included.
        if (_states.count(state->TypeName())) continue;
        Register(*state);
        state->Init();
    }

    // Register switched each state off; only the start state goes back on.
    start->SetEnabled(true);

    // Runs after the registration loop, because both ends of a pair are looked up among the
    // registered states. A bad pair is logged and skipped, and the rest are still added.
    for (auto& tuple : _transitions) {
        if (!tuple.one || !tuple.two) {
            engine::PlatformLog::Error("Tuple is null, did you forget to drag states to transitions?", this);
            continue;
        }
        // The map is keyed by class name, so name() must equal the class name for the pair to be
        // found.
        const std::string& from = tuple.one->name();
        const std::string& to = tuple.two->name();
        if (verbose) {
            Debug::Log()(gameObject().name() + " from: " + from);
            Debug::Log()(gameObject().name() + " to: " + to);
        }
        State* fromState = Find(from);
        State* toState = Find(to);
        if (!fromState || !toState) {
            engine::PlatformLog::Error("Transition " + from + " to " + to + " names a state that is not registered.",
                                       this);
            continue;
        }
        fromState->AddTransition(toState);
    }

    Debug::Log()("FSM AWOKEN");
    CurrentState = start;
    // Lets a repeated request for the start state hand TryEnter a state rather than null.
    PreviousState = start;
}

void FiniteStateMachine::Register(State& state) {
    std::string key(state.TypeName());
    if (_states.count(key)) return;
    _states.emplace(key, &state);
    state.SetFSM(this);
    state.SetEnabled(false);
}

// Null for an unknown name, and also for a registered state that has since been destroyed.
State* FiniteStateMachine::Find(std::string_view name) const {
    auto it = _states.find(name);
    return it == _states.end() ? nullptr : it->second.get();
}

// The first entry has no previous state and raises no OnStateChanged.
void FiniteStateMachine::Start() {
    if (StartState) StartState->Enter(nullptr, std::string());
}

void FiniteStateMachine::SwitchState(const std::string& newStateName, const std::string& otherFSMState) {
    if (newStateName.empty()) {
        Debug::LogError()("SwitchState() new state name not valid");
        return;
    }
    State* next = Find(newStateName);
    if (!next) {
        engine::PlatformLog::Error("Requested state " + newStateName + " does not exist.", this);
        return;
    }
    if (CurrentState && CurrentState->TypeName() == newStateName) {
        Debug::Log()(gameObject().name() + " is already in state " + newStateName + " and cannot switch.");
        // Asking for the current state does not leave it or raise OnStateChanged; the state gets
        // TryEnter with its own name, and otherFSMState is not passed on.
        CurrentState->TryEnter(PreviousState.get(), newStateName);
        return;
    }
    if (_useTransitions && CurrentState) {
        if (!CurrentState->HasTransitionTo(next)) {
            Debug::Log()("Not a valid state switch from " + CurrentState->gameObject().name() + " to " + newStateName +
                         ".");
            return;
        }
    }
    State* old = CurrentState.get();
    if (old) {
        old->Leave(next);
        old->SetEnabled(false);
    }
    // Both fields are set before Enter, so a state that switches on from inside its Enter already
    // counts as the current one and is left properly.
    PreviousState = old;
    CurrentState = next;
    next->SetEnabled(true);
    next->Enter(old, otherFSMState);
    // Enter may have switched on already, or its handler destroyed a state; what follows reads the
    // machine as it is now.
    if (!CurrentState) return;
    if (verbose) Debug::Log()("Entered state: " + CurrentState->ToString());
    // If A switches to B and B's Enter switches on to C, the inner call reports C after B, and the
    // outer call then reports the same pair again.
    OnStateChanged(CurrentState.get(), PreviousState.get());
}

// Does nothing unless from is current, which is judged by its game object's name matching the
// current class name.
void FiniteStateMachine::SwitchState(State* from, State* s) {
    if (from && s && IsCurrentState(from->gameObject().name())) SwitchState(std::string(s->TypeName()));
}

// Applies the checks of SwitchState without switching. The current state gives false here,
// although SwitchState would pass that request to TryEnter.
bool FiniteStateMachine::CanSwitch(const std::string& newStateName) {
    if (newStateName.empty()) {
        engine::PlatformLog::Error("FiniteStateMachine.SwitchState() new state name not valid", this);
        return false;
    }
    State* next = Find(newStateName);
    if (!next) {
        engine::PlatformLog::Error("Requested state " + newStateName + " does not exist.", this);
        return false;
    }
    if (CurrentState && CurrentState->TypeName() == newStateName) {
        Debug::Log()(gameObject().name() + " is already in state " + newStateName + " and cannot switch.");
        return false;
    }
    // With transitions off, or no current state, any other registered state is allowed.
    if (!_useTransitions || !CurrentState) return true;
    if (CurrentState->HasTransitionTo(next)) return true;
    Debug::Log()("Not a valid state switch from " + CurrentState->gameObject().name() + " to " + newStateName + ".");
    return false;
}

// Looks only at the linked transitions, even when _useTransitions is off, so it can refuse a
// switch that CanSwitch allows. An unknown name gives false without an error.
bool FiniteStateMachine::IsValidStateSwitch(const std::string& newStateName) {
    State* next = Find(newStateName);
    if (!next || !CurrentState) return false;
    if (CurrentState->HasTransitionTo(next)) return true;
    if (verbose)
        Debug::Log()("Not a valid state switch from " + CurrentState->gameObject().name() + " to " + newStateName +
                     ".");
    return false;
}

bool FiniteStateMachine::IsCurrentState(std::string_view stateName) const {
    return CurrentState && CurrentState->TypeName() == stateName;
}

// Find with a logged error on a miss; the caller still has to handle null.
State* FiniteStateMachine::GetStateFromString(std::string_view s) const {
    State* state = Find(s);
    if (!state) engine::PlatformLog::Error("No state " + std::string(s) + " in " + gameObject().name(), this);
    return state;
}

}  // namespace zelto
