#pragma once

// A profiler's hooks into the frame: when a call timer is set, each behaviour's Update, LateUpdate and
// FixedUpdate is timed and reported to it; when a phase timer is set, each phase of the player loop is
// timed as a whole (the behaviour calls within it included) and reported to it. Benchmarks set them;
// nothing in the app does. Main thread.

#include <chrono>

namespace engine {

class Behaviour;

using FrameCallTimer = void (*)(const Behaviour& behaviour, double seconds);

// Null switches the timing off.
void SetFrameCallTimer(FrameCallTimer timer);
FrameCallTimer CurrentFrameCallTimer();

// While a call timer is set, times a callback of `behaviour` for the life of this object: reported as that
// behaviour's, and left out of the time of the timed call it runs inside (the event system's Update
// calling a button's handler reports the handler's time as the button's). Null, or no timer: nothing.
class NestedCallTiming {
public:
    explicit NestedCallTiming(const Behaviour* behaviour);
    // Times a stretch that is no behaviour's (a platform service called from inside one's callback): left
    // out of the timed call it runs inside, as above, with its own time added to `total` instead.
    explicit NestedCallTiming(double& total);
    ~NestedCallTiming();
    NestedCallTiming(const NestedCallTiming&) = delete;
    NestedCallTiming& operator=(const NestedCallTiming&) = delete;

private:
    const Behaviour* behaviour_;
    double* total_ = nullptr;
    double outerNested_;
    std::chrono::steady_clock::time_point start_;
};

// The player loop's phases in the order a frame runs them.
enum class FramePhase {
    WaitForWork,  // the simulated clock waiting for outside work, and pacing
    Starts,
    Timers,
    FixedSteps,  // FixedUpdate and fixed-step routines
    Posted,      // main-thread work posted from other threads
    Update,
    TimedCalls,
    Routines,
    Tweens,
    LateUpdate,
    Canvases,  // willRenderCanvases: layout and its listeners
    Cameras,   // cameras and the rasteriser
    EndOfFrame,
    Destroys,
    Prefs,
    Count
};
const char* FramePhaseName(FramePhase phase);

using FramePhaseTimer = void (*)(FramePhase phase, double seconds);

// Null switches the timing off.
void SetFramePhaseTimer(FramePhaseTimer timer);

}  // namespace engine
