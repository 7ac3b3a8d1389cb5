#pragma once

// The engine clock as other threads see it: the current engine time, simulated or real. On the simulated
// clock it moves only when the player loop steps, so work that reads it from a worker is repeatable.

#include <chrono>
#include <mutex>

namespace engine {

class SharedClock {
public:
    explicit SharedClock(bool simulated) : simulated_(simulated), start_(std::chrono::steady_clock::now()) {}

    bool simulated() const { return simulated_; }
    double Now() const;

    // The player loop, after each step of simulated time.
    void SetSimulatedNow(double now);

private:
    mutable std::mutex mutex_;
    bool simulated_;
    double simulatedNow_ = 0;
    std::chrono::steady_clock::time_point start_;
};

}  // namespace engine
