#pragma once

// Work cut into parts that run side by side: part 0 on the calling thread, the others on threads of their
// own, all joined before this returns. For a large load's pure computing only (records read from a parsed
// document, a store's per-entry work): a part touches only its own slice and reports nothing.

#include "platform/Json.h"  // FunctionRef

#include <cstddef>
#include <utility>

namespace platform {

// How many parts `items` is worth cutting into: one per core, each of at least `perPart` items.
size_t PartsFor(size_t items, size_t perPart);

// Runs work(part) for every part in [0, parts).
void RunParts(size_t parts, FunctionRef<void(size_t part)> work);

// The [begin, end) of `part` when `items` are cut into `parts` nearly equal runs.
inline std::pair<size_t, size_t> PartRange(size_t items, size_t parts, size_t part) {
    return {items * part / parts, items * (part + 1) / parts};
}

// While one lives on a thread, the large lists of records read on that thread may be read in parts on
// other threads (see JsonShared.h). Off by default: a small read is not worth the threads, and a reader
// that relies on reading on one thread never sees it.
class ParallelReadScope {
public:
    ParallelReadScope();
    ~ParallelReadScope();
    ParallelReadScope(const ParallelReadScope&) = delete;
    ParallelReadScope& operator=(const ParallelReadScope&) = delete;

    static bool Active();

private:
    bool previous_;
};

}  // namespace platform
