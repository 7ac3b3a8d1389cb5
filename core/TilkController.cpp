#include "core/TilkController.h"

#include "core/Debug.h"
#include "engine/Engine.h"
#include "engine/Log.h"

#include <exception>

namespace zelto {

TilkController::TilkController() : clock_(engine::Engine::Current().clock()) {}

TilkController::~TilkController() {
    StopTimers();
}

void TilkController::Awake() {
    if (instance && instance != this) engine::PlatformLog::Error("Only one instance of this class is allowed.", this);
    instance = this;
}

void TilkController::OnDestroy() {
    StopTimers();
    if (instance == this) instance = nullptr;
}

void TilkController::FixedUpdate() {
    ProcessAction();
}

void TilkController::AddAction(std::function<void()> a) {
    std::lock_guard lock(thisLock);
    executeListActions.push_back(std::move(a));
    hasAction = true;
}

void TilkController::AddAction(std::function<void()> a, int timer) {
    auto clock = clock_;
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::lock_guard lock(timersLock_);
    // Finished timers are joined here, so the list stays as long as the waits in flight.
    std::erase_if(timers_, [](Timer& t) { return t.done->load(); });
    timers_.push_back(Timer{std::jthread([this, clock, done, timer, a = std::move(a)](std::stop_token stop) mutable {
                                if (clock->SleepFor(timer / 1000.0, stop)) AddAction(std::move(a));
                                *done = true;
                            }),
                            done});
}

void TilkController::StopTimers() {
    std::vector<Timer> timers;
    {
        std::lock_guard lock(timersLock_);
        timers.swap(timers_);
    }
    for (auto& t : timers) t.thread.request_stop();
    timers.clear();  // joins
}

void TilkController::ProcessAction() {
    if (!hasAction) return;
    std::function<void()> action;
    {
        std::lock_guard lock(thisLock);
        if (executeListActions.empty()) return;
        action = std::move(executeListActions.front());
        executeListActions.pop_front();
        hasAction = !executeListActions.empty();
    }
    // A failing action is reported and dropped; the queue goes on at the next step.
    try {
        if (action) action();
    } catch (const std::exception& e) {
        engine::PlatformLog::Error(std::string("Queued action failed: ") + e.what(), this);
    } catch (...) {
        engine::PlatformLog::Error("Queued action failed", this);
    }
}

void TilkController::Blur(bool on, bool) {
    blurred_ = on;
    if (BlurObject) BlurObject->SetActive(on);
}

}  // namespace zelto
