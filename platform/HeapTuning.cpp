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

constexpr size_t kBlock = (size_t{32} << 20) - 4096;
constexpr size_t kLargest = size_t{1} << 30;

std::mutex gLock;
int gReservations = 0;

}  // namespace

void TuneHeapForLargeLoads() {
    if constexpr (kTunable) {
#if defined(__GLIBC__) && defined(M_ARENA_MAX)
        ::mallopt(M_ARENA_MAX, 1);
        // What the heap grows by beyond a request; at most this much stays at the top when memory is freed.
        ::mallopt(M_TOP_PAD, kTopPad);
#endif
    }
}

HeapReservation::HeapReservation(size_t bytes) {
    if (!kTunable || bytes < kSmallest) return;
#if defined(__GLIBC__) && defined(M_ARENA_MAX)
    std::lock_guard lock(gLock);
    active_ = true;
    if (gReservations++ > 0) return;  // the first one's block serves all at once
    // One block of the heap, not a mapping of its own, and not handed back when it is freed: it stays as
    // the heap's free top, where the small allocations that follow are cut from.
    // The library takes no mapping threshold above 32 MB, so the top is grown in blocks just below it,
    // which lie one after the other; freed, they join into one free top.
    bytes = std::min(bytes, kLargest);
    // The blocks round the request up, and the free top then holds them all and the top pad besides: a
    // threshold below that would hand the reservation back as soon as it is freed.
    size_t reserved = (bytes + kBlock - 1) / kBlock * kBlock;
    ::mallopt(M_TRIM_THRESHOLD, static_cast<int>(std::min<size_t>((reserved + kTopPad) * 2, INT32_MAX)));
    ::mallopt(M_MMAP_THRESHOLD, static_cast<int>(kBlock + 4096));
    void* blocks[kLargest / kBlock + 1] = {};
    size_t count = 0;
    uintptr_t low = UINTPTR_MAX, high = 0;
    for (size_t got = 0; got < bytes && count < std::size(blocks); got += kBlock) {
        void* block = std::malloc(kBlock);
        if (!block) break;
        blocks[count++] = block;
        low = std::min(low, reinterpret_cast<uintptr_t>(block));
        high = std::max(high, reinterpret_cast<uintptr_t>(block) + kBlock);
    }
    const uintptr_t huge = uintptr_t{2} << 20;
    auto begin = (low + huge - 1) & ~(huge - 1);
    auto end = high & ~(huge - 1);
    // Only while they are one stretch of the heap: advice is a hint, but it is meant for our blocks only.
    if (count > 0 && end > begin && high - low <= count * (kBlock + 4096)) {
        ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
    }
    while (count > 0) std::free(blocks[--count]);
        // Meanwhile large allocations (a catalogue's lists, the store's tables) are cut from the top as well,
        // instead of each becoming a mapping of its own paged in 4 kB at a time.
#endif
}

HeapReservation::~HeapReservation() {
    if (!active_) return;
#if defined(__GLIBC__) && defined(M_ARENA_MAX)
    std::lock_guard lock(gLock);
    if (--gReservations == 0) {
        ::mallopt(M_MMAP_THRESHOLD, kDefaultThreshold);
        ::mallopt(M_TRIM_THRESHOLD, kDefaultThreshold);
    }
#endif
}

}  // namespace platform
