#pragma once

// The C library allocator's settings for a process that reads a large catalogue on worker threads. Its
// defaults give each new thread an allocator arena of its own that grows a page at a time (a system
// call per page), and grow the main heap in small steps; the load's worker then spends as long growing
// its heap as reading its records. A few arenas (one per part of a large read, so that the parts do not
// queue for one lock), each grown by a reservation in one step, take that away. Call first thing in main,
// before any thread starts: an arena a thread already has is kept. No effect where the allocator is not
// the C library's (sanitizer builds) or takes no such settings.

#include <cstddef>

namespace platform {

void TuneHeapForLargeLoads();

// While it lives, the calling thread's arena holds at least `bytes` of free top that are paged in huge
// pages where the system offers them, so that filling them with many small allocations (a catalogue's
// strings and lists) takes a fault per 2 MB instead of per 4 kB; the memory is touched only as it is used.
// Also keeps every arena's top from being handed back meanwhile, and large allocations (up to 32 MB) from
// becoming mappings of their own. Small requests are ignored. For a thread's own large read or build.
class HeapReservation {
public:
    enum class Pages { Huge, Small };
    // Small pages where many threads each fill a little: a huge page each would be mostly empty.
    explicit HeapReservation(size_t bytes, Pages pages = Pages::Huge);
    ~HeapReservation();
    HeapReservation(const HeapReservation&) = delete;
    HeapReservation& operator=(const HeapReservation&) = delete;

private:
    bool active_ = false;
    void* pin_ = nullptr;
};

}  // namespace platform
