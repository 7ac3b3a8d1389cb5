#pragma once

// Engine time as components read it. The player loop writes it; everything reads it on the main thread.
// time() is the scaled time at the start of the frame (the fixed time inside a fixed step).

#include <cstdint>

namespace engine {

struct TimeState {
    double time = 0;
    double unscaledTime = 0;
    double deltaTime = 0;
    double unscaledDeltaTime = 0;
    double fixedTime = 0;
    double fixedDeltaTime = 0.02;
    double timeScale = 1;
    double sceneLoadTime = 0;
    int64_t frameCount = 0;
    int64_t fixedStepCount = 0;
    bool inFixedStep = false;
};

class Time {
public:
    static double time() { return s_.inFixedStep ? s_.fixedTime : s_.time; }
    static double unscaledTime() { return s_.unscaledTime; }
    static double deltaTime() { return s_.inFixedStep ? s_.fixedDeltaTime : s_.deltaTime; }
    static double unscaledDeltaTime() { return s_.unscaledDeltaTime; }
    static double fixedDeltaTime() { return s_.fixedDeltaTime; }
    static double fixedTime() { return s_.fixedTime; }
    // The simulated clock's unscaled time in simulated runs, so that real-time waits stay repeatable.
    static double realtimeSinceStartup() { return s_.unscaledTime; }
    static double timeSinceLevelLoad() { return time() - s_.sceneLoadTime; }
    static int64_t frameCount() { return s_.frameCount; }
    static int64_t fixedStepCount() { return s_.fixedStepCount; }
    static double timeScale() { return s_.timeScale; }
    static void setTimeScale(double scale) { s_.timeScale = scale < 0 ? 0 : scale; }

    static TimeState& state() { return s_; }  // for the player loop and tests

private:
    static inline TimeState s_;
};

}  // namespace engine
