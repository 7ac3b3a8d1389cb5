/*
 * Runs a state machine by name. Each Update first tries one triggered transition, otherwise
 * advances the state's time, then fires the events that are due, and last moves on to the next
 * state if the length has passed. Play is the single way into a state; it resets the clock and the
 * event index and counts the entry. Handlers may call Play themselves, so the code after a
 * callback compares entries_ to see whether its state is still the one it began with.
 */
#include "engine/Animator.h"

#include "engine/GameObject.h"
#include "engine/Guarded.h"
#include "engine/Log.h"
#include "engine/Time.h"

#include <algorithm>
#include <exception>
#include <functional>

namespace engine {

void Animator::AddState(std::string name, double length, std::string next) {
    // Reuses an entry that AddEvent may already have created, so events survive whichever call
    // comes first. Adding a name again replaces length and next but keeps its events.
    auto& state = states_[name];
    state.length = length;
    state.next = std::move(next);
    if (defaultState_.empty()) defaultState_ = std::move(name);
}

void Animator::AddTransition(std::string from, std::string trigger, std::string to) {
    transitions_.push_back({std::move(from), std::move(trigger), std::move(to)});
}

void Animator::AddEvent(const std::string& state, double time, std::string method) {
    auto& events = states_[state].events;
    // Inserts behind events of the same time, so these fire in the order they were added.
    // FireEvents depends on the sorting.
    auto at =
        std::upper_bound(events.begin(), events.end(), time, [](double t, const TimedEvent& e) { return t < e.time; });
    events.insert(at, {time, std::move(method)});
}

void Animator::SetTrigger(std::string_view name) {
    // A set holds a name once, so setting a trigger twice before the next Update fires one
    // transition.
    triggers_.emplace(name);
}

void Animator::ResetTrigger(std::string_view name) {
    if (auto it = triggers_.find(name); it != triggers_.end()) triggers_.erase(it);
}

bool Animator::GetTrigger(std::string_view name) const {
    return triggers_.find(name) != triggers_.end();
}

void Animator::SetBool(std::string_view name, bool value) {
    bools_.insert_or_assign(std::string(name), value);
}

bool Animator::GetBool(std::string_view name) const {
    auto it = bools_.find(name);
    return it != bools_.end() && it->second;
}

void Animator::SetFloat(std::string_view name, float value) {
    floats_.insert_or_assign(std::string(name), value);
}

float Animator::GetFloat(std::string_view name) const {
    auto it = floats_.find(name);
    return it != floats_.end() ? it->second : 0.f;
}

void Animator::SetInteger(std::string_view name, int value) {
    integers_.insert_or_assign(std::string(name), value);
}

int Animator::GetInteger(std::string_view name) const {
    auto it = integers_.find(name);
    return it != integers_.end() ? it->second : 0;
}

void Animator::Play(std::string_view state) {
    current_ = std::string(state);
    stateTime_ = 0;
    eventsFired_ = 0;
    // Counts re-entry of the same state too, which a comparison of names would miss.
    ++entries_;
    std::string entered = current_;  // a handler may enter another state
    OnStateEntered.Raise(entered);
}

void Animator::OnEnable() {
    // Only an animator without a state enters the default; enabling it again resumes the current
    // state where it stood.
    if (current_.empty() && !defaultState_.empty()) Play(defaultState_);
}

void Animator::Update() {
    // Catches states that were added after OnEnable had run.
    if (current_.empty() && !defaultState_.empty()) Play(defaultState_);
    // A frame that fires a transition adds no time, so the new state starts at 0 and its events at
    // time 0 fire in this same Update.
    if (!FireTransition()) stateTime_ += Time::deltaTime();
    // Taken after the transition, so only a state change made by an event ends the Update early.
    uint64_t entry = entries_;
    FireEvents();
    if (entries_ != entry) return;
    auto it = states_.find(current_);
    if (it == states_.end() || it->second.length <= 0 || it->second.next.empty()) return;
    // The small tolerance absorbs rounding in the summed frame times. Overshoot is dropped: a
    // state of length 0.5 left at 0.52 starts the next one at 0, not 0.02.
    if (stateTime_ + 1e-9 >= it->second.length) Play(std::string(it->second.next));
}

bool Animator::FireTransition() {
    // The first match in the order of adding wins and at most one fires per Update; other triggers
    // stay pending.
    for (const auto& t : transitions_) {
        if (t.from != current_ && t.from != AnyState) continue;
        auto trigger = triggers_.find(t.trigger);
        if (trigger == triggers_.end()) continue;
        // Consumed before Play, so a handler of OnStateEntered can set the same trigger again for
        // the next Update.
        triggers_.erase(trigger);
        Play(std::string(t.to));
        return true;
    }
    return false;
}

void Animator::FireEvents() {
    auto it = states_.find(current_);
    if (it == states_.end()) return;
    uint64_t entry = entries_;
    const auto& events = it->second.events;
    while (eventsFired_ < events.size() && events[eventsFired_].time <= stateTime_ + 1e-9) {
        // The name is copied and the index advanced before the call, because the method may add
        // events to this list or enter a state, which resets the index.
        std::string method = events[eventsFired_++].method;
        CallMethod(method);
        if (entries_ != entry) return;  // the event moved the animator on
    }
}

void Animator::CallMethod(const std::string& method) {
    // Resolve first: a called method may add or remove components.
    std::vector<std::function<void()>> calls;
    // Every behaviour on the object that has the method gets the call, in component order.
    for (const auto& component : gameObject().components())
        if (component->IsBehaviour())
            if (auto call = static_cast<Behaviour&>(*component).ResolveMethod(method)) calls.push_back(std::move(call));
    if (calls.empty()) {
        PlatformLog::Error(
            "Animation event " + method + " in state " + current_ + " has no receiver on " + gameObject().name() + ".",
            this);
        return;
    }
    for (auto& call : calls) GuardedCall("Animation event " + method, this, call);
}

}  // namespace engine
