/*
 * Real time is read without the lock, as its start stays fixed; the simulated value is guarded for
 * concurrent threads.
 */
#include "engine/Clock.h"

namespace engine {

double SharedClock::Now() const {
    if (!simulated_) return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    std::lock_guard lock(mutex_);
    return simulatedNow_;
}

void SharedClock::SetSimulatedNow(double now) {
    std::lock_guard lock(mutex_);
    simulatedNow_ = now;
}

}  // namespace engine
