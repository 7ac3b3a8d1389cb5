#pragma once

// A profiler's hook into the frame: when a timer is set, each behaviour's Update, LateUpdate and
// FixedUpdate is timed and reported to it. Benchmarks set it; nothing in the app does. Main thread.

namespace engine {

class Behaviour;

using FrameCallTimer = void (*)(const Behaviour& behaviour, double seconds);

// Null switches the timing off.
void SetFrameCallTimer(FrameCallTimer timer);
FrameCallTimer CurrentFrameCallTimer();

}  // namespace engine
