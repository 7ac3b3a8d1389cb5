#pragma once

// The running engine: the active scene, the clock and player loop, the main thread's synchronization
// context, the loop's timers, the routine and timed-call schedulers, the tween engine, stored settings and
// the folders. One engine runs at a time (tests make one per case); components reach it through
// Engine::Current().
//
// One frame: Start of new behaviours, due timers, fixed steps (FixedUpdate, fixed-step routines), posted
// main-thread work, Update, timed calls, routines, tweens, LateUpdate, canvas layout (willRenderCanvases),
// cameras, end-of-frame routines, deferred destruction.
//
// The simulated clock's one rule: a frame does not begin while outside work is open on the engine's
// synchronization context (worker jobs, network requests; see SyncContext::Work), each of which holds
// the clock for at most holdMaxRealSeconds of real time. Such work so takes no simulated time, and a run
// does not depend on how fast the machine is. What work that outlasts the limit means is the run's
// choice: against the built-in servers it is a fault (onHoldLimit hears of it); against an outside
// server that does not answer, the work goes on while the clock runs.

#include "engine/Clock.h"
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/MainThread.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/Timers.h"
#include "engine/Tween.h"
#include "engine/WallClock.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class PlayerPrefsStore;

struct EngineConfig {
    std::filesystem::path dataPath;       // the persistent data folder
    std::filesystem::path resourcesPath;  // the read-only built-in resources
    double frameTime = 1.0 / 60.0;        // simulated frame length
    double fixedDeltaTime = 0.02;
    bool simulatedClock = true;
    double holdMaxRealSeconds = 5.0;  // longest real time one piece of outside work holds the clock
    // When set, outside work that held the clock that long is a fault: this hears what it was, once for each
    // piece, on the main thread before the frame that then begins. Unset, the clock runs on quietly.
    std::function<void(const std::string& what)> onHoldLimit;
    std::optional<WallClock::TimePoint> wallClockStart;  // the wall clock's first reading; else the system's
};

class Engine {
public:
    explicit Engine(EngineConfig config);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& Current();
    static bool Running();

    const EngineConfig& config() const { return config_; }
    Scene& scene() { return *scene_; }
    // Replaces the active scene with a new empty one (objects are created, then LoadScene wakes them).
    Scene& NewScene(std::string name);
    void LoadScene();

    // One frame. On the simulated clock it lasts config().frameTime.
    void Step();
    void StepFrames(int frames);
    void Advance(double seconds);
    // Steps until the predicate holds or `limitSeconds` of engine time have passed; true when it held.
    bool RunUntil(const std::function<bool()>& predicate, double limitSeconds);

    // On the simulated clock, while `paced` holds no frame begins sooner than its length of real time
    // after the one before: a peer that is not simulated (an outside server) then sees the pauses the
    // app takes as they are meant. Otherwise frames run as fast as the machine allows.
    void PaceToRealTimeWhile(std::function<bool()> paced);

    void Pause(bool paused);
    bool paused() const { return paused_; }
    void Quit();
    bool quitRequested() const { return quitRequested_; }

    // Raised once a frame after LateUpdate, before the frame is drawn and end-of-frame routines run:
    // where the UI toolkit brings its layout up to date.
    Event<void()> willRenderCanvases;

    TweenEngine& tweens() { return tweens_; }
    PlayerPrefsStore& prefs() { return *prefs_; }
    const std::shared_ptr<SyncContext>& syncContext() const { return sync_; }
    const std::shared_ptr<SharedClock>& clock() const { return clock_; }
    Timers& timers() { return *timers_; }
    const std::shared_ptr<Timers>& sharedTimers() const { return timers_; }
    WallClock& wallClock() { return *wallClock_; }

    // Schedulers used by Behaviour.
    Coroutine StartRoutine(Behaviour& owner, Routine routine);
    void StopRoutine(const Behaviour& owner, Coroutine id);
    void StopRoutines(const Behaviour& owner);
    void AddInvoke(Behaviour& owner, std::string method, double delay, double rate);
    void CancelInvokes(const Behaviour& owner, std::string_view method);  // empty: all of them
    bool HasInvoke(const Behaviour& owner, std::string_view method) const;

private:
    struct RoutineEntry;
    struct InvokeEntry;
    void RunRoutines(WaitKind phase);
    void RunInvokes();
    void RunFixedSteps();
    void ReportOverdue(const std::vector<SyncContext::OpenWork>& overdue);

    EngineConfig config_;
    std::unique_ptr<Scene> scene_;
    std::shared_ptr<SyncContext> sync_;
    std::shared_ptr<SharedClock> clock_;
    std::shared_ptr<Timers> timers_;
    std::unique_ptr<WallClock> wallClock_;
    std::unique_ptr<PlayerPrefsStore> prefs_;
    TweenEngine tweens_;
    std::vector<std::shared_ptr<RoutineEntry>> routines_;
    std::vector<std::shared_ptr<InvokeEntry>> invokes_;
    int64_t nextRoutineId_ = 1;
    double lastRealFrame_ = 0;
    std::function<bool()> pacedWhile_;
    std::chrono::steady_clock::time_point lastFrameReal_;
    uint64_t lastOverdue_ = 0;  // the newest ticket reported to onHoldLimit
    bool paused_ = false;
    bool startNotified_ = false;  // the scene's one "not paused" notification after its first starts
    bool quitRequested_ = false;
    Engine* previous_ = nullptr;
};

}  // namespace engine
