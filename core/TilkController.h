#pragma once

// The hub of the AR screen, reached as TilkController::instance: the main view machine and the main-thread
// action queue through which worker threads hand their results to the scene.
//
// The queue: any thread appends; the hub's fixed step runs the oldest action, one per step. A delayed
// append waits on a timer thread of its own (on the engine clock) and then appends; the hub stops and
// joins those threads when it goes, dropping what is still waiting.

#include "core/FiniteStateMachine.h"
#include "engine/Component.h"
#include "engine/GameObject.h"

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace zelto {

class TilkController : public engine::Behaviour {
    ENGINE_COMPONENT(TilkController)

public:
    static inline TilkController* instance = nullptr;

    // Scene settings.
    FiniteStateMachine* FSM = nullptr;
    engine::GameObject* BlurObject = nullptr;

    TilkController();
    ~TilkController() override;

    void Awake() override;
    void FixedUpdate() override;
    void OnDestroy() override;

    // Any thread.
    void AddAction(std::function<void()> a);
    void AddAction(std::function<void()> a, int timer);
    void ProcessAction();

    void Blur(bool on, bool animate);
    bool IsBlurred() const { return blurred_; }

private:
    void StopTimers();

    std::deque<std::function<void()>> executeListActions;
    std::atomic<bool> hasAction{false};
    std::mutex thisLock;

    struct Timer {
        std::jthread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    std::shared_ptr<engine::SharedClock> clock_;
    std::mutex timersLock_;
    std::vector<Timer> timers_;
    bool blurred_ = false;
};

}  // namespace zelto
