#include "platform/HeapTuning.h"

#include <cstdlib>  // defines __GLIBC__ where the C library is glibc

#if defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#endif

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <mutex>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define PLATFORM_OWN_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define PLATFORM_OWN_ALLOCATOR 1
#endif
#endif

namespace platform {
namespace {

#if defined(__GLIBC__) && defined(M_ARENA_MAX) && !defined(PLATFORM_OWN_ALLOCATOR)
constexpr bool kTunable = true;
#else
constexpr bool kTunable = false;
#endif

constexpr int kTopPad = 16 << 20;
constexpr size_t kSmallest = size_t{16} << 20;  // below this the reservation is not worth its calls
// The C library's starting values, which the settings return to once no reservation is left.
constexpr int kDefaultThreshold = 128 << 10;
// While a reservation lives, nothing freed is handed back.
constexpr int kNoTrim = INT32_MAX;

constexpr size_t kBlock = (size_t{32} << 20) - 4096;
constexpr size_t kLargest = size_t{1} << 30;
// The main thread's arena, the load worker's, one per part of a large read (platform/Parallel.h) and two
// for the rest; threads beyond that share.
constexpr int kArenas = 12;

std::mutex gLock;
int gReservations = 0;

// Huge pages for the whole 2 MB stretches of [low, high).
void AdviseHuge(uintptr_t low, uintptr_t high) {
#if defined(__GLIBC__) && defined(M_ARENA_MAX)
    const uintptr_t huge = uintptr_t{2} << 20;
    auto begin = (low + huge - 1) & ~(huge - 1);
    auto end = high & ~(huge - 1);
    if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
    (void)low;
    (void)high;
#endif
}

}  // namespace

void TuneHeapForLargeLoads() {
    if constexpr (kTunable) {
#if defined(__GLIBC__) && defined(M_ARENA_MAX)
        // A few arenas, so that the parts of a large read do not queue for one lock; each grows by a
        // reservation in one step where it matters (HeapReservation), not a page at a time.
        ::mallopt(M_ARENA_MAX, kArenas);
        // What the main heap grows by beyond a request; at most this much stays at the top when memory is
        // freed.
        ::mallopt(M_TOP_PAD, kTopPad);
#endif
    }
}

HeapReservation::HeapReservation(size_t bytes, Pages pages) {
    if (!kTunable || bytes < kSmallest) return;
#if defined(__GLIBC__) && defined(M_ARENA_MAX)
    {
        std::lock_guard lock(gLock);
        active_ = true;
        if (gReservations++ == 0) {
            ::mallopt(M_TRIM_THRESHOLD, kNoTrim);
            // Meanwhile large allocations (a catalogue's lists, the store's tables) are cut from the arenas
            // as well, instead of each becoming a mapping of its own paged in 4 kB at a time.
            ::mallopt(M_MMAP_THRESHOLD, static_cast<int>(kBlock + 4096));
        }
    }
    // Blocks of this thread's arena, not mappings of their own, and not handed back when they are freed:
    // they stay as the arena's free top, where the small allocations that follow are cut from. The library
    // takes no mapping threshold above 32 MB, so the arena is grown in blocks just below it.
    bytes = std::min(bytes, kLargest);
    void* blocks[kLargest / kBlock + 1] = {};
    size_t count = 0;
    for (size_t got = 0; got < bytes && count < std::size(blocks); got += kBlock) {
        void* block = std::malloc(kBlock);
        if (!block) break;
        blocks[count++] = block;
    }
    // Blocks that lie one after the other are advised as one stretch, so that no huge page is lost at
    // their seams; advice is a hint, but it is meant for our blocks only.
    std::sort(blocks, blocks + count);
    for (size_t i = 0; i < count;) {
        uintptr_t low = reinterpret_cast<uintptr_t>(blocks[i]);
        uintptr_t high = low + kBlock;
        for (++i; i < count && reinterpret_cast<uintptr_t>(blocks[i]) <= high + 4096; ++i) {
            high = reinterpret_cast<uintptr_t>(blocks[i]) + kBlock;
        }
        if (pages == Pages::Huge) AdviseHuge(low, high);
    }
    // The highest block keeps its first page while the reservation lives: an arena's heap whose memory is
    // all free would otherwise go back to the system at once, reservation and all.
    if (count > 0) {
        if (void* kept = std::realloc(blocks[count - 1], 4096)) {
            pin_ = kept;
            --count;
        }
    }
    while (count > 0) std::free(blocks[--count]);
#endif
}

HeapReservation::~HeapReservation() {
    if (!active_) return;
#if defined(__GLIBC__) && defined(M_ARENA_MAX)
    std::free(pin_);
    std::lock_guard lock(gLock);
    if (--gReservations == 0) {
        ::mallopt(M_MMAP_THRESHOLD, kDefaultThreshold);
        ::mallopt(M_TRIM_THRESHOLD, kDefaultThreshold);
    }
#endif
}

}  // namespace platform
