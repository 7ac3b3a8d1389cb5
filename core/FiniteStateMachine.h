#pragma once

// One view machine: State components on the machine's object and below it, keyed by class name, with an
// optional table of allowed transitions. Exactly one registered state is enabled: the current one.
// Switches run on the main thread; the delayed switch waits as a timer of the loop.

#include "core/Debug.h"
#include "core/FSMViewModel.h"
#include "core/State.h"
#include "engine/Clock.h"
#include "engine/Engine.h"
#include "engine/Event.h"
#include "engine/GameObject.h"
#include "engine/Log.h"

#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace zelto {

class FiniteStateMachine : public engine::Behaviour {
    ENGINE_COMPONENT(FiniteStateMachine)

public:
    struct Tuple {
        engine::Ref<engine::GameObject> one;  // the state switched from
        engine::Ref<engine::GameObject> two;  // the state switched to
    };

    // Scene settings and state, in the machine's order.
    engine::Ref<State> StartState;
    engine::Ref<State> CurrentState;
    engine::Ref<State> PreviousState;
    std::map<std::string, engine::Ref<State>, std::less<>> _states;
    bool verbose = false;
    bool _useTransitions = false;
    std::vector<Tuple> _transitions;

    // (new current state, previous state), after every completed switch.
    engine::Event<void(State*, State*)> OnStateChanged;

    void Awake() override;
    void Start() override;

    void SwitchState(const std::string& s) { SwitchState(s, std::string()); }
    void SwitchState(const std::string& newStateName, const std::string& otherFSMState);
    template <class S>
    void SwitchState() {
        SwitchState(std::string(S::StaticTypeName()));
    }
    // Switches to T only while S is current.
    template <class S, class T>
    void SwitchState() {
        if (IsCurrentState(std::string(S::StaticTypeName()))) SwitchState(std::string(T::StaticTypeName()));
    }
    // Hands the view model to S when the switch may happen, then switches to S either way.
    template <class S, class T>
    void SwitchState(T viewModel);
    void SwitchState(State* from, State* s);
    template <class S>
    void SwitchStateDelayed(int delayInMilliseconds, std::function<void()> onSwitch = nullptr);

    bool CanSwitch(const std::string& newStateName);
    bool IsValidStateSwitch(const std::string& newStateName);
    bool IsCurrentState(std::string_view stateName) const;
    template <class T>
    bool IsCurrentState() const {
        const State* current = CurrentState.get();
        return current && typeid(*current) == typeid(T);
    }
    template <class T>
    bool IsPreviousState() const {
        const State* previous = PreviousState.get();
        return previous && typeid(*previous) == typeid(T);
    }
    State* getCurrentState() const { return CurrentState.get(); }
    State* getPreviousState() const { return PreviousState.get(); }
    // The registered state of that name; null (and an error line) when there is none.
    State* GetStateFromString(std::string_view s) const;
    template <class S>
    S* GetState() const {
        return dynamic_cast<S*>(GetStateFromString(S::StaticTypeName()));
    }

private:
    void Register(State& state);
    State* Find(std::string_view name) const;
};

template <class S, class T>
void FiniteStateMachine::SwitchState(T viewModel) {
    std::string name(S::StaticTypeName());
    if (CanSwitch(name)) {
        // A state of another kind is logged and the switch still happens, rather than failing the cast.
        if (auto* target = dynamic_cast<FSMViewModel<T>*>(Find(name)))
            target->ViewModel = std::move(viewModel);
        else
            engine::PlatformLog::Error("State " + name + " does not take this view model", this);
    }
    SwitchState(name);
}

template <class S>
void FiniteStateMachine::SwitchStateDelayed(int delayInMilliseconds, std::function<void()> onSwitch) {
    engine::Ref<FiniteStateMachine> self(this);
    engine::Engine::Current().timers().After(delayInMilliseconds / 1000.0, [self, onSwitch = std::move(onSwitch)] {
        // The machine may have gone during the wait: then there is nothing to switch.
        if (!self) return;
        self->SwitchState(std::string(S::StaticTypeName()));
        if (onSwitch) onSwitch();
    });
}

}  // namespace zelto
