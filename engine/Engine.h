#pragma once

// The running engine: the active scene, the clock and player loop, the main thread's synchronization
// context, the routine and timed-call schedulers, the tween engine, stored settings and the folders.
// One engine runs at a time (tests make one per case); components reach it through Engine::Current().
//
// One frame: Start of new behaviours, fixed steps (FixedUpdate, fixed-step routines), posted main-thread
// work, Update, timed calls, routines, tweens, LateUpdate, canvas layout (willRenderCanvases), end-of-frame
// routines, deferred destruction.

#include "engine/Clock.h"
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/MainThread.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/Tween.h"
#include "engine/WallClock.h"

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

    // On the simulated clock, a frame waits (in real time, at most `maxRealSeconds`) while `pending`
    // holds: outside work such as network requests then takes no simulated time, as on a phone it
    // takes a moment rather than many frames.
    void HoldClockWhile(std::function<bool()> pending, double maxRealSeconds = 5.0);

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

    EngineConfig config_;
    std::unique_ptr<Scene> scene_;
    std::shared_ptr<SyncContext> sync_;
    std::shared_ptr<SharedClock> clock_;
    std::unique_ptr<WallClock> wallClock_;
    std::unique_ptr<PlayerPrefsStore> prefs_;
    TweenEngine tweens_;
    std::vector<std::shared_ptr<RoutineEntry>> routines_;
    std::vector<std::shared_ptr<InvokeEntry>> invokes_;
    int64_t nextRoutineId_ = 1;
    double lastRealFrame_ = 0;
    std::function<bool()> holdWhile_;
    double holdMaxSeconds_ = 5.0;
    bool paused_ = false;
    bool quitRequested_ = false;
    Engine* previous_ = nullptr;
};

}  // namespace engine
