#pragma once

// Memory for the records of one large parse (a catalogue's products, categories, series, ...): records are
// placed one after another in a few large blocks instead of one heap allocation each, and the blocks go in
// one step when the last record placed in them goes. Each record holds the arena through its shared
// pointer's control block, so a record kept beyond its store stays valid for as long as it is held.
//
// Only the record objects live here; their strings and lists keep the standard allocator, so the records'
// member types are the ones everybody reads. Filled by one thread at a time (the one inside a Scope);
// released from whichever thread drops the last record.

#include "platform/PaddedBuffer.h"

#include <cstddef>
#include <memory>
#include <new>
#include <vector>

namespace platform {

class RecordArena {
public:
    RecordArena() = default;
    RecordArena(const RecordArena&) = delete;
    RecordArena& operator=(const RecordArena&) = delete;

    // `bytes` aligned to `align` (a power of two, at most 64).
    void* Allocate(size_t bytes, size_t align);
    // Hands the untouched whole pages after the last record of the current block back to the system.
    void Trim();
    size_t used() const { return used_; }

    // While a Scope lives, shared records read on this thread are placed in its arena (see ArenaShared).
    class Scope {
    public:
        explicit Scope(std::shared_ptr<RecordArena> arena);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        std::shared_ptr<RecordArena> previous_;
    };
    // The arena of this thread's innermost Scope; null outside one.
    static const std::shared_ptr<RecordArena>& Current();

private:
    void NewBlock(size_t atLeast);

    std::vector<PaddedBuffer> blocks_;
    char* next_ = nullptr;
    char* end_ = nullptr;
    size_t used_ = 0;
    size_t nextBlockSize_ = size_t{1} << 20;
};

// The allocator shared records are made with in an arena; it keeps the arena alive. Freeing is a no-op:
// the arena's memory goes as a whole.
template <class T>
class ArenaAllocator {
public:
    using value_type = T;

    explicit ArenaAllocator(std::shared_ptr<RecordArena> arena) : arena_(std::move(arena)) {}
    template <class U>
    ArenaAllocator(const ArenaAllocator<U>& other) : arena_(other.arena()) {}

    T* allocate(size_t n) { return static_cast<T*>(arena_->Allocate(n * sizeof(T), alignof(T))); }
    void deallocate(T*, size_t) {}
    const std::shared_ptr<RecordArena>& arena() const { return arena_; }

    template <class U>
    bool operator==(const ArenaAllocator<U>& other) const {
        return arena_ == other.arena();
    }

private:
    std::shared_ptr<RecordArena> arena_;
};

// A new shared T: in the current Scope's arena when there is one, else on the heap.
template <class T>
std::shared_ptr<T> ArenaShared() {
    if (const auto& arena = RecordArena::Current()) return std::allocate_shared<T>(ArenaAllocator<T>(arena));
    return std::make_shared<T>();
}

}  // namespace platform
