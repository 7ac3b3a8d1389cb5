#include "engine/Timers.h"

#include "engine/Log.h"

#include <algorithm>
#include <exception>
#include <string>

namespace engine {

Timers::Id Timers::After(double seconds, std::function<void()> work, const void* owner) {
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
    std::vector<Entry> due;
    {
        std::lock_guard lock(mutex_);
        auto split = std::stable_partition(entries_.begin(), entries_.end(),
                                           [now](const Entry& e) { return e.due > now + 1e-9; });
        due.assign(std::make_move_iterator(split), std::make_move_iterator(entries_.end()));
        entries_.erase(split, entries_.end());
    }
    std::sort(due.begin(), due.end(), [](const Entry& a, const Entry& b) {
        return a.due != b.due ? a.due < b.due : a.id < b.id;
    });
    for (auto& entry : due) {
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
    std::vector<Entry> dropped;
    std::lock_guard lock(mutex_);
    dropped.swap(entries_);
}

}  // namespace engine
