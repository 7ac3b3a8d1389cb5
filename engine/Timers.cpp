/*
 * Keeps delayed work in an unsorted list under a mutex, and RunDue picks the earliest due entry
 * again and again until none is left. Work runs with the mutex released, so it may schedule or
 * cancel timers itself.
 */
#include "engine/Timers.h"

#include "engine/Log.h"

#include <algorithm>
#include <exception>
#include <string>

namespace engine {

Timers::Id Timers::After(double seconds, std::function<void()> work, const void* owner) {
    // A negative delay counts as 0.
    double due = clock_->Now() + std::max(0.0, seconds);
    std::lock_guard lock(mutex_);
    Id id = nextId_++;
    entries_.push_back(Entry{id, due, owner, std::move(work)});
    return id;
}

void Timers::Cancel(Id id) {
    std::lock_guard lock(mutex_);
    std::erase_if(entries_, [id](const Entry& e) { return e.id == id; });
}

void Timers::CancelOwner(const void* owner) {
    // Null is what timers without an owner carry, so matching it would cancel all of those.
    if (!owner) return;
    std::lock_guard lock(mutex_);
    std::erase_if(entries_, [owner](const Entry& e) { return e.owner == owner; });
}

size_t Timers::Pending() const {
    std::lock_guard lock(mutex_);
    return entries_.size();
}

std::optional<double> Timers::NextDue() const {
    std::lock_guard lock(mutex_);
    if (entries_.empty()) return std::nullopt;
    return std::min_element(entries_.begin(), entries_.end(), [](auto& a, auto& b) { return a.due < b.due; })->due;
}

void Timers::RunDue(double now) {
    Id limit;
    {
        std::lock_guard lock(mutex_);
        // Ids only grow, so this marks what existed at the start: with nextId_ at 5, timers 1 to 4
        // may run now and a new timer 5 waits. Without it, work that reschedules itself at once
        // would never let the loop end.
        limit = nextId_;
    }
    // One at a time, so that a timer cancelled by one that ran before it in this frame does not run.
    for (;;) {
        Entry entry;
        {
            std::lock_guard lock(mutex_);
            auto next = entries_.end();
            for (auto it = entries_.begin(); it != entries_.end(); ++it) {
                // The small margin absorbs rounding: work due at 0.1 + 0.2, slightly above 0.3,
                // still runs at 0.3.
                if (it->id >= limit || it->due > now + 1e-9) continue;
                if (next == entries_.end() || it->due < next->due || (it->due == next->due && it->id < next->id))
                    next = it;
            }
            if (next == entries_.end()) return;
            entry = std::move(*next);
            entries_.erase(next);
        }
        try {
            entry.work();
        } catch (const std::exception& e) {
            PlatformLog::Error(std::string("Timer failed: ") + e.what());
        } catch (...) {
            PlatformLog::Error("Timer failed");
        }
    }
}

void Timers::Clear() {
    // Declared before the lock so that it is destroyed after the unlock; destroying the dropped
    // work may then call back into the timers without a deadlock.
    std::vector<Entry> dropped;
    std::lock_guard lock(mutex_);
    dropped.swap(entries_);
}

}  // namespace engine
