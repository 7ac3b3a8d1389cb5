#pragma once

// A small animator: named states, parameters by name (triggers, bools, floats, integers), transitions
// that a trigger fires, states that move on by themselves after their length, and timed animation
// events that call a method by name on the object's behaviours. There are no clips: what a state shows
// is the scene's business, through OnStateEntered and the events. The scene sets states and transitions
// up when it is assembled.
//
// Transitions and events run in the animator's Update, so a trigger set now takes effect on the next
// frame, and a disabled or inactive animator keeps its triggers pending. A trigger is consumed by the
// transition it fires; one nothing listens for stays set until ResetTrigger. Main thread.

#include "engine/Component.h"
#include "engine/Event.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Animator : public Behaviour {
    ENGINE_COMPONENT(Animator)

public:
    // A transition from this "state" leaves whatever state is current.
    static constexpr std::string_view AnyState = "Any State";

    // Raised with the state's name each time a state is entered.
    Event<void(const std::string&)> OnStateEntered;

    // Set-up. The first state added is the default, entered when the animator is first enabled.
    // With `length` > 0 and a `next` state, the state moves on to `next` once `length` seconds have passed.
    void AddState(std::string name, double length = 0, std::string next = {});
    void AddTransition(std::string from, std::string trigger, std::string to);
    // Calls `method` on the object's behaviours `time` seconds after `state` was entered.
    void AddEvent(const std::string& state, double time, std::string method);

    // Parameters.
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    bool GetTrigger(std::string_view name) const;
    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;
    void SetFloat(std::string_view name, float value);
    float GetFloat(std::string_view name) const;
    void SetInteger(std::string_view name, int value);
    int GetInteger(std::string_view name) const;

    // Enters the state at once (also a state the set-up does not know), from its start.
    void Play(std::string_view state);
    const std::string& CurrentState() const { return current_; }
    bool IsInState(std::string_view state) const { return current_ == state; }
    // Seconds since the current state was entered.
    double StateTime() const { return stateTime_; }

    void OnEnable() override;
    void Update() override;

private:
    struct TimedEvent {
        double time = 0;
        std::string method;
    };
    struct StateInfo {
        double length = 0;
        std::string next;
        std::vector<TimedEvent> events;  // by time
    };
    struct Transition {
        std::string from, trigger, to;
    };

    bool FireTransition();
    void FireEvents();
    void CallMethod(const std::string& method);

    std::map<std::string, StateInfo, std::less<>> states_;
    std::string defaultState_;
    std::vector<Transition> transitions_;
    std::set<std::string, std::less<>> triggers_;
    std::map<std::string, bool, std::less<>> bools_;
    std::map<std::string, float, std::less<>> floats_;
    std::map<std::string, int, std::less<>> integers_;

    std::string current_;
    double stateTime_ = 0;
    size_t eventsFired_ = 0;  // events of the current state already called
    uint64_t entries_ = 0;    // counts state entries, so an event that changes state stops the old state's run
};

}  // namespace engine
