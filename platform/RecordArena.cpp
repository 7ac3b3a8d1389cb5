/*
 * Hands out record memory by moving next_ towards end_ and takes a new block when a record does
 * not fit. A thread-local pointer names the arena in use on each thread, and nested scopes save
 * and restore it.
 */
#include "platform/RecordArena.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

namespace platform {
namespace {

constexpr size_t kLargestBlock = size_t{64} << 20;

thread_local std::shared_ptr<RecordArena> tCurrent;

char* AlignUp(char* at, size_t align) {
    // With align 16, address 0x1009 becomes 0x1010.
    auto value = reinterpret_cast<uintptr_t>(at);
    return reinterpret_cast<char*>((value + align - 1) & ~(uintptr_t{align} - 1));
}

}  // namespace

void* RecordArena::Allocate(size_t bytes, size_t align) {
    char* at = next_ ? AlignUp(next_, align) : nullptr;
    if (!at || at + bytes > end_) {
        // The extra align bytes leave room for the shift that AlignUp may make in the new block.
        NewBlock(bytes + align);
        at = AlignUp(next_, align);
    }
    next_ = at + bytes;
    used_ += bytes;
    return at;
}

void RecordArena::NewBlock(size_t atLeast) {
    size_t size = std::max(nextBlockSize_, atLeast);
    // Blocks grow from 1 MiB by doubling up to 64 MiB; a larger request still gets a block of its
    // own size.
    nextBlockSize_ = std::min(nextBlockSize_ * 2, kLargestBlock);
    blocks_.emplace_back(size);
    next_ = blocks_.back().data();
    end_ = next_ + blocks_.back().capacity();
}

void RecordArena::Trim() {
    if (!next_) return;
    static const auto page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
    auto begin = (reinterpret_cast<uintptr_t>(next_) + page - 1) & ~(page - 1);
    auto end = reinterpret_cast<uintptr_t>(end_) & ~(page - 1);
    // The pages stay ours and read as zero if touched again; only their memory goes back.
    if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_DONTNEED);
}

RecordArena::Scope::Scope(std::shared_ptr<RecordArena> arena) : previous_(std::move(tCurrent)) {
    tCurrent = std::move(arena);
}

RecordArena::Scope::~Scope() {
    tCurrent = std::move(previous_);
}

const std::shared_ptr<RecordArena>& RecordArena::Current() {
    return tCurrent;
}

}  // namespace platform
