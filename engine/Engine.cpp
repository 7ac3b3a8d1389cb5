/*
 * Drives the player loop. Step advances the clock, then takes the scene, timers, timed calls,
 * routines and tweens through one frame in a fixed order; StepFrames, Advance and RunUntil are
 * loops around it. Routines and timed calls are lists of shared entries: a pass walks a copy, so
 * callbacks may add or stop entries, and stopping sets a flag that a later sweep turns into
 * removal. Engines nest: the constructor makes the new one current and the destructor hands back
 * to the one before, so they must be destroyed in reverse order.
 */
#include "engine/Engine.h"

#include "engine/Camera.h"
#include "engine/FrameProfiler.h"
#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "engine/Guarded.h"
#include "engine/StaticResets.h"
#include "engine/Time.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iterator>
#include <thread>
#include <utility>

namespace engine {
namespace {
Engine* g_current = nullptr;
FramePhaseTimer framePhaseTimer = nullptr;

// A paced frame keeps to a schedule of one frame length after the one before it was due, rather than
// after it began: simulated time stays with real time, so an outside peer sees the app's timings (a
// hub's pings and time-out) as they are meant. Outside work holds such a frame only until it is due: an
// answer that comes in time lands in this frame, a late one in a later frame, and an unanswered call
// stops no clock. Returns the frame's due time.
std::chrono::steady_clock::time_point PacedFrameStart(std::chrono::steady_clock::time_point lastDue, double frameTime) {
    using namespace std::chrono;
    // A clock that fell far behind (a long frame, the first paced one) starts its schedule anew.
    auto now = steady_clock::now();
    // A smaller lag is caught up instead: 0.1 s behind at 60 frames a second, the next due times
    // are already past, sleep_until returns at once, and frames run back to back until the
    // schedule is met.
    if (lastDue < now - seconds(10)) lastDue = now;
    auto due = lastDue + duration_cast<steady_clock::duration>(duration<double>(frameTime));
    std::this_thread::sleep_until(due);
    // The due time, not the time of waking, is the base for the next frame, so late wake-ups do
    // not add up.
    return due;
}

// One phase of the frame, timed when a profiler asks for it.
template <class F>
void Phase(FramePhase phase, F&& f) {
    if (!framePhaseTimer) return f();
    auto start = std::chrono::steady_clock::now();
    f();
    framePhaseTimer(phase, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
}

}  // namespace

void SetFramePhaseTimer(FramePhaseTimer timer) {
    framePhaseTimer = timer;
}

const char* FramePhaseName(FramePhase phase) {
    static const char* const names[] = {"waiting for outside work",
                                        "Start calls",
                                        "timers",
                                        "fixed steps",
                                        "posted main-thread work",
                                        "Update",
                                        "timed calls",
                                        "routines",
                                        "tweens",
                                        "LateUpdate",
                                        "canvases (layout and its listeners)",
                                        "cameras and rasteriser",
                                        "end-of-frame routines",
                                        "destruction",
                                        "stored settings"};
    // This checks the number of names only; their order has to follow the enum by hand.
    static_assert(std::size(names) == static_cast<size_t>(FramePhase::Count));
    auto i = static_cast<size_t>(phase);
    return i < std::size(names) ? names[i] : "?";
}

// Owns the coroutine, which is destroyed with the last reference, be it the list's or a pass's
// copy. While `running` is set the body is on the stack, and the sweeps leave the entry listed
// even if it is stopped.
struct Engine::RoutineEntry {
    Ref<Behaviour> owner;
    int64_t id = 0;
    detail::RoutineHandle handle;
    bool stopped = false;
    bool running = false;
    ~RoutineEntry() {
        if (handle) handle.destroy();
    }
};

struct Engine::InvokeEntry {
    Ref<Behaviour> owner;
    std::string method;
    double due = 0;
    // Zero or less means a single call; above zero, the seconds between calls.
    double rate = -1;
    bool cancelled = false;
};

// Members are built in the order the class declares them, and these initialisers read config_ and
// clock_, so both must stay declared ahead of their users. An empty dataPath is passed on as an
// empty path, not as a file name in the working directory.
Engine::Engine(EngineConfig config)
    : config_(std::move(config)),
      scene_(std::make_unique<Scene>("Untitled")),
      sync_(std::make_shared<SyncContext>()),
      clock_(std::make_shared<SharedClock>(config_.simulatedClock)),
      timers_(std::make_shared<Timers>(clock_)),
      wallClock_(std::make_unique<WallClock>(clock_)),
      prefs_(std::make_unique<PlayerPrefsStore>(config_.dataPath.empty() ? std::filesystem::path()
                                                                         : config_.dataPath / "playerprefs.txt")) {
    previous_ = g_current;
    g_current = this;
    StaticResets::RunAll();
    // Time's state is static, so a new run has to start it afresh; the fixed step length is set
    // afterwards or the reset would overwrite it.
    Time::state() = TimeState{};
    Time::state().fixedDeltaTime = config_.fixedDeltaTime;
    MainThread::SetCurrent(sync_);
    if (config_.wallClockStart) wallClock_->SetTo(*config_.wallClockStart);
}

Engine::~Engine() {
    sync_->Close();
    timers_->Clear();
    routines_.clear();
    invokes_.clear();
    tweens_.Clear();
    scene_.reset();
    // Saved once the scene is gone, so settings changed while components were destroyed are
    // included. Until the next line, teardown code can still reach this engine through Current().
    prefs_->SaveIfDirty();
    g_current = previous_;
    MainThread::SetCurrent(previous_ ? previous_->sync_ : nullptr);
}

Engine& Engine::Current() {
    if (!g_current) {
        // A component reached for the engine outside a run: a programming error, stop loudly.
        std::fputs("engine: no engine is running\n", stderr);
        std::abort();
    }
    return *g_current;
}

bool Engine::Running() {
    return g_current != nullptr;
}

Scene& Engine::NewScene(std::string name) {
    timers_->Clear();
    routines_.clear();
    invokes_.clear();
    tweens_.Clear();
    // The old scene is destroyed before the new one exists, so scene() must not be used from its
    // destructors.
    scene_.reset();
    startNotified_ = false;
    scene_ = std::make_unique<Scene>(std::move(name));
    return *scene_;
}

void Engine::LoadScene() {
    scene_->Load(Time::state().time);
}

void Engine::PaceToRealTimeWhile(std::function<bool()> paced) {
    // Step asks this once before each simulated frame; an empty function turns pacing off.
    pacedWhile_ = std::move(paced);
}

void Engine::Step() {
    if (config_.simulatedClock) {
        Phase(FramePhase::WaitForWork, [&] {
            using namespace std::chrono;
            if (pacedWhile_ && pacedWhile_()) {
                lastFrameReal_ = PacedFrameStart(lastFrameReal_, config_.frameTime);
            } else {
                auto overdue = sync_->WaitIdle(
                    duration_cast<steady_clock::duration>(duration<double>(config_.holdMaxRealSeconds)));
                if (config_.onHoldLimit) ReportOverdue(overdue);
                // Noted on unpaced frames too, so that pacing switched on later counts from the
                // latest frame.
                lastFrameReal_ = steady_clock::now();
            }
        });
    }
    sync_->BeginFrame();
    auto& t = Time::state();
    double dt = config_.frameTime;
    if (!config_.simulatedClock) {
        double now = clock_->Now();
        // A stall of 2 s counts as 0.25 s and the rest is dropped, which bounds the fixed steps to
        // catch up: about a dozen at 0.02 s and normal time scale.
        dt = std::clamp(now - lastRealFrame_, 0.0, 0.25);
        lastRealFrame_ = now;
    }
    t.unscaledDeltaTime = dt;
    t.unscaledTime += dt;
    t.deltaTime = paused_ ? 0 : dt * t.timeScale;
    t.time += t.deltaTime;
    ++t.frameCount;
    // The shared clock gets unscaled time, so timers, which are run against it, are not slowed by
    // timeScale.
    if (config_.simulatedClock) clock_->SetSimulatedNow(t.unscaledTime);
    if (paused_) return;  // a paused app runs no frames; only the clock goes on

    Phase(FramePhase::Starts, [&] {
        scene_->RunStarts();
        // As a phone's player does, the app hears once at start that it is not paused.
        if (!std::exchange(startNotified_, true)) scene_->RunPause(false);
    });
    Phase(FramePhase::Timers, [&] { timers_->RunDue(clock_->Now()); });
    Phase(FramePhase::FixedSteps, [&] { RunFixedSteps(); });
    Phase(FramePhase::Posted, [&] { sync_->Drain(); });
    Phase(FramePhase::Update, [&] { scene_->RunUpdate(); });
    Phase(FramePhase::TimedCalls, [&] { RunInvokes(); });
    Phase(FramePhase::Routines, [&] { RunRoutines(WaitKind::NextFrame); });
    Phase(FramePhase::Tweens, [&] { tweens_.Update(t.deltaTime, t.unscaledDeltaTime); });
    Phase(FramePhase::LateUpdate, [&] { scene_->RunLateUpdate(); });
    Phase(FramePhase::Canvases, [&] { willRenderCanvases.Raise(); });
    Phase(FramePhase::Cameras, [&] { Camera::RenderFrame(*scene_); });
    Phase(FramePhase::EndOfFrame, [&] { RunRoutines(WaitKind::EndOfFrame); });
    Phase(FramePhase::Destroys, [&] {
        scene_->ProcessDestroys();
        // Owners may just have been destroyed; their routines go in this same frame.
        std::erase_if(routines_, [](auto& r) { return !r->running && (r->stopped || !r->owner); });
    });
    Phase(FramePhase::Prefs, [&] { prefs_->SaveIfDirty(); });
}

void Engine::ReportOverdue(const std::vector<SyncContext::OpenWork>& overdue) {
    // Tickets are numbered in opening order, so each one is reported once however long it stays open.
    char limit[32];
    // %g drops trailing zeros: 5.0 reads "5".
    std::snprintf(limit, sizeof limit, "%g", config_.holdMaxRealSeconds);
    for (const auto& work : overdue) {
        // Relies on the list being in ascending order. With 3 and 5 overdue both are reported; if
        // the next frame brings 3, 5 and 8, only 8 is.
        if (work.order <= lastOverdue_) continue;
        lastOverdue_ = work.order;
        config_.onHoldLimit((work.what.empty() ? std::string("unnamed work") : work.what) + " held the clock for " +
                            limit + " s of real time");
    }
}

// With 1/60 s frames and 0.02 s steps, the first frame (0.0167) runs no step and the next five run
// one each. The 1e-9 lets the step due at 0.1 fall in the sixth frame despite rounding.
// fixedDeltaTime must be above zero, or the loop would not end.
void Engine::RunFixedSteps() {
    auto& t = Time::state();
    // Fixed steps catch up with the frame's time, as many as fit.
    while (t.fixedTime + t.fixedDeltaTime <= t.time + 1e-9) {
        // Moved on first, so FixedUpdate sees the time of its own step.
        t.fixedTime += t.fixedDeltaTime;
        ++t.fixedStepCount;
        t.inFixedStep = true;
        scene_->RunFixedUpdate();
        RunRoutines(WaitKind::FixedUpdate);
        t.inFixedStep = false;
    }
}

void Engine::StepFrames(int frames) {
    for (int i = 0; i < frames; ++i) Step();
}

void Engine::Advance(double seconds) {
    // Whole frames only: 0.03 s takes two at 1/60 s. The small allowance keeps a rounded sum from
    // costing an extra frame. Unscaled time also moves while paused, so the loop still ends.
    double end = Time::unscaledTime() + seconds - 1e-9;
    while (Time::unscaledTime() < end) Step();
}

bool Engine::RunUntil(const std::function<bool()>& predicate, double limitSeconds) {
    double end = Time::unscaledTime() + limitSeconds;
    // Tested before the limit, so a predicate that comes true in the last frame counts, and one
    // already true runs no frame.
    while (!predicate()) {
        if (Time::unscaledTime() >= end) return false;
        Step();
        // Real-time frames have no pacing of their own; without this the loop would spin through
        // near-zero frames.
        if (!config_.simulatedClock) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// The flag is set after the pause notification but cleared before the resume one, so handlers read
// paused() as false in both.
void Engine::Pause(bool paused) {
    if (paused == paused_) return;
    if (paused) {
        scene_->RunPause(true);
        paused_ = true;
    } else {
        paused_ = false;
        scene_->RunPause(false);
    }
}

void Engine::Quit() {
    if (quitRequested_) return;
    // Set first, so a quit handler that calls Quit again returns at once. Saving comes last to
    // include what the handlers store.
    quitRequested_ = true;
    scene_->RunQuit();
    prefs_->Save();
}

Coroutine Engine::StartRoutine(Behaviour& owner, Routine routine) {
    auto entry = std::make_shared<RoutineEntry>();
    entry->owner = &owner;
    entry->id = nextRoutineId_++;
    entry->handle = routine.release();
    if (!entry->handle) return {};
    // Listed before its first stretch runs, so the body can already be stopped by its owner. That
    // stretch runs inside this call, up to the first wait.
    routines_.push_back(entry);
    entry->running = true;
    detail::Resume(entry->handle);
    entry->running = false;
    if (entry->handle.done()) entry->stopped = true;
    return Coroutine{entry->id};
}

void Engine::RunRoutines(WaitKind phase) {
    // A routine started during the pass is not in the copy and waits for a later pass; one stopped
    // by an earlier routine is skipped through its flag.
    auto snapshot = routines_;
    for (auto& entry : snapshot) {
        if (entry->stopped || !entry->owner) continue;
        entry->running = true;
        bool ended = detail::Step(entry->handle, phase);
        entry->running = false;
        if (ended) entry->stopped = true;
    }
    std::erase_if(routines_, [](auto& r) { return !r->running && (r->stopped || !r->owner); });
}

// Both id and owner must match. A routine that stops itself still runs on to its next wait, as the
// flag is read only between steps.
void Engine::StopRoutine(const Behaviour& owner, Coroutine id) {
    for (auto& r : routines_)
        if (r->id == id.id && r->owner.get() == &owner) r->stopped = true;
    std::erase_if(routines_, [](auto& r) { return !r->running && r->stopped; });
}

void Engine::StopRoutines(const Behaviour& owner) {
    for (auto& r : routines_)
        if (r->owner.get() == &owner) r->stopped = true;
    std::erase_if(routines_, [](auto& r) { return !r->running && r->stopped; });
}

void Engine::AddInvoke(Behaviour& owner, std::string method, double delay, double rate) {
    // Looked up here only to refuse an unknown name; RunInvokes resolves it again for each call.
    if (!owner.ResolveMethod(method)) {
        PlatformLog::Error("Trying to Invoke method: " + std::string(owner.TypeName()) + "." + method +
                           " couldn't be called.");
        return;
    }
    auto entry = std::make_shared<InvokeEntry>();
    entry->owner = &owner;
    entry->method = std::move(method);
    entry->due = Time::time() + std::max(0.0, delay);
    entry->rate = rate;
    invokes_.push_back(std::move(entry));
}

void Engine::RunInvokes() {
    double now = Time::time();
    // Most frames call nothing: then no copy of the list is taken.
    auto due = [&](const auto& e) { return !e->cancelled && e->owner && e->due <= now + 1e-9; };
    if (std::none_of(invokes_.begin(), invokes_.end(), due)) {
        std::erase_if(invokes_, [](auto& e) { return e->cancelled || !e->owner; });
        return;
    }
    // A call added by a called method waits for the next frame, even with no delay.
    auto snapshot = invokes_;
    for (auto& entry : snapshot) {
        if (entry->cancelled || !entry->owner || entry->due > now + 1e-9) continue;
        // Rescheduled before the call, so the method can cancel its own repeat. Counting from the
        // due time avoids drift: due at 1.0 with rate 0.5 and called at 1.01, it is next due at
        // 1.5. A pass makes at most one call per entry.
        if (entry->rate > 0)
            entry->due += entry->rate;
        else
            entry->cancelled = true;
        if (auto call = entry->owner->ResolveMethod(entry->method))
            GuardedCall("Timed call " + entry->method, nullptr, call);
    }
    std::erase_if(invokes_, [](auto& e) { return e->cancelled || !e->owner; });
}

// Flagging also stops matching calls that are still to come in a pass under way.
void Engine::CancelInvokes(const Behaviour& owner, std::string_view method) {
    for (auto& e : invokes_)
        if (e->owner.get() == &owner && (method.empty() || e->method == method)) e->cancelled = true;
}

// A single call no longer counts once its own method is running.
bool Engine::HasInvoke(const Behaviour& owner, std::string_view method) const {
    return std::any_of(invokes_.begin(), invokes_.end(), [&](auto& e) {
        return !e->cancelled && e->owner.get() == &owner && (method.empty() || e->method == method);
    });
}

}  // namespace engine
