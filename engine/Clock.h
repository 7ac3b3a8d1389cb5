#pragma once

// The engine clock as worker threads see it: a thread can sleep for an amount of engine time and be woken
// early by its stop token. On the simulated clock the sleep ends when the player loop has advanced far
// enough, so delays cost no real time in tests and runs stay repeatable.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stop_token>

namespace engine {

class SharedClock {
public:
    explicit SharedClock(bool simulated) : simulated_(simulated), start_(std::chrono::steady_clock::now()) {}

    bool simulated() const { return simulated_; }
    double Now() const;

    // Returns false when stopped before the time had passed.
    bool SleepFor(double seconds, std::stop_token stop);

    // The player loop, after each step of simulated time.
    void SetSimulatedNow(double now);
    // Wakes every sleeper for good (the engine is going away).
    void Shutdown();

private:
    mutable std::mutex mutex_;
    std::condition_variable_any changed_;
    bool simulated_;
    bool shutdown_ = false;
    double simulatedNow_ = 0;
    std::chrono::steady_clock::time_point start_;
};

}  // namespace engine
