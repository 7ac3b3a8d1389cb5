#pragma once

// A profiler's hooks into the frame: when a call timer is set, each behaviour's Update, LateUpdate and
// FixedUpdate is timed and reported to it; when a phase timer is set, each phase of the player loop is
// timed as a whole (the behaviour calls within it included) and reported to it. Benchmarks set them;
// nothing in the app does. Main thread.

namespace engine {

class Behaviour;

using FrameCallTimer = void (*)(const Behaviour& behaviour, double seconds);

// Null switches the timing off.
void SetFrameCallTimer(FrameCallTimer timer);
FrameCallTimer CurrentFrameCallTimer();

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
