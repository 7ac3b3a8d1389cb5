/*
 * Holds the run's current activity in one shared slot and implements the recording activity, whose
 * call log and inbox share a mutex. That mutex does not cover the slot.
 */
#include "platform/ActivityBridge.h"

#include "engine/StaticResets.h"

namespace platform {

namespace {

// Built on first use, so it is ready even during static initialisation.
std::shared_ptr<ActivityBridge>& Slot() {
    static std::shared_ptr<ActivityBridge> slot;
    return slot;
}

[[maybe_unused]] const bool kStaticsReset = engine::StaticResets::Add([] { Slot().reset(); });

}  // namespace

// The pointer is valid only while something owns the bridge; CurrentShared keeps it alive across a
// SetCurrent.
ActivityBridge* ActivityBridge::Current() {
    return Slot().get();
}

std::shared_ptr<ActivityBridge> ActivityBridge::CurrentShared() {
    return Slot();
}

void ActivityBridge::SetCurrent(std::shared_ptr<ActivityBridge> bridge) {
    Slot() = std::move(bridge);
}

std::string RecordingActivity::Call(const std::string& method, const std::vector<std::string>& arguments) {
    decltype(answer) respond;
    {
        // `answer` is copied under the lock but run after it, so a handler can call Post without
        // deadlocking.
        std::lock_guard lock(mutex_);
        calls_.push_back({method, arguments});
        respond = answer;
    }
    return respond ? respond(method, arguments) : std::string();
}

std::vector<ActivityBridge::Message> RecordingActivity::TakeMessages(const std::string& object) {
    std::lock_guard lock(mutex_);
    std::vector<Message> out, kept;
    // Both halves keep their posting order.
    for (auto& m : inbox_) (m.object == object ? out : kept).push_back(std::move(m));
    inbox_ = std::move(kept);
    return out;
}

void RecordingActivity::Post(const std::string& object, const std::string& method, const std::string& argument) {
    std::lock_guard lock(mutex_);
    inbox_.push_back({object, method, argument});
}

std::vector<RecordingActivity::CallRecord> RecordingActivity::calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

}  // namespace platform
