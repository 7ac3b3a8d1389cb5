#include "engine/Clock.h"

namespace engine {

double SharedClock::Now() const {
    if (!simulated_) return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    std::lock_guard lock(mutex_);
    return simulatedNow_;
}

bool SharedClock::SleepFor(double seconds, std::stop_token stop) {
    std::unique_lock lock(mutex_);
    if (!simulated_) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        changed_.wait_until(lock, stop, deadline, [&] { return shutdown_; });
        return !stop.stop_requested() && !shutdown_ && std::chrono::steady_clock::now() >= deadline;
    }
    double deadline = simulatedNow_ + seconds;
    changed_.wait(lock, stop, [&] { return shutdown_ || simulatedNow_ + 1e-9 >= deadline; });
    return !stop.stop_requested() && !shutdown_;
}

void SharedClock::SetSimulatedNow(double now) {
    {
        std::lock_guard lock(mutex_);
        simulatedNow_ = now;
    }
    changed_.notify_all();
}

void SharedClock::Shutdown() {
    {
        std::lock_guard lock(mutex_);
        shutdown_ = true;
    }
    changed_.notify_all();
}

}  // namespace engine
