#pragma once

// The loop's timers: work that is due after a stretch of engine time (unscaled, as the clock runs)
// runs on the main thread in the first frame that reaches its time. A delay costs no thread, and on
// the simulated clock it ends in the same frame in every run, however busy the machine. Any thread may
// schedule; the time counts from the clock's now, which on the simulated clock is the current frame's.
// Timers of an owner are cancelled together when the owner goes.

#include "engine/Clock.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace engine {

class Timers {
public:
    using Id = uint64_t;

    explicit Timers(std::shared_ptr<SharedClock> clock) : clock_(std::move(clock)) {}

    // Any thread.
    Id After(double seconds, std::function<void()> work, const void* owner = nullptr);
    void Cancel(Id id);
    void CancelOwner(const void* owner);
    size_t Pending() const;
    std::optional<double> NextDue() const;

    // The player loop: runs, in order of due time and then of scheduling, what is due by `now`. Work
    // scheduled by a running timer waits for a later call even when due at once; work cancelled by a
    // running timer does not run.
    void RunDue(double now);
    void Clear();

private:
    struct Entry {
        Id id = 0;
        double due = 0;
        const void* owner = nullptr;
        std::function<void()> work;
    };
    std::shared_ptr<SharedClock> clock_;
    mutable std::mutex mutex_;
    std::vector<Entry> entries_;
    Id nextId_ = 1;
};

}  // namespace engine
