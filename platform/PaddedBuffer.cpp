#include "platform/PaddedBuffer.h"

#include <sys/mman.h>
#include <unistd.h>

#include <new>

namespace platform {
namespace {

// Below this a buffer comes from the heap: a mapping of its own only pays off for the large texts.
constexpr size_t kOwnMapping = size_t{4} << 20;
constexpr size_t kHugePage = size_t{2} << 20;

size_t PageSize() {
    static const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    return page;
}

}  // namespace

void PaddedBuffer::AdviseHugePages(void* data, size_t size) {
#ifdef MADV_HUGEPAGE
    size_t page = PageSize();
    auto begin = (reinterpret_cast<uintptr_t>(data) + page - 1) / page * page;
    auto end = (reinterpret_cast<uintptr_t>(data) + size) / page * page;
    if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
    (void)data;
    (void)size;
#endif
}

void PaddedBuffer::Allocate(size_t size) {
    size_t total = size + kPadding;
    if (total >= kOwnMapping) {
        size_t page = PageSize();
        size_t length = (total + page - 1) / page * page;
        // Placed on a huge-page boundary: a mapping that starts inside a huge page gets its first and last
        // few hundred pages one by one. The slack around it is unmapped again; it was never touched.
        void* mapping = ::mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapping == MAP_FAILED) throw std::bad_alloc();
        auto start = reinterpret_cast<uintptr_t>(mapping);
        auto aligned = (start + kHugePage - 1) & ~uintptr_t{kHugePage - 1};
        if (aligned > start) ::munmap(mapping, aligned - start);
        if (auto slack = start + length + kHugePage - (aligned + length); slack > 0) {
            ::munmap(reinterpret_cast<void*>(aligned + length), slack);
        }
        AdviseHugePages(reinterpret_cast<void*>(aligned), length);
        bytes_ = reinterpret_cast<char*>(aligned);
        mapped_ = length;
    } else {
        bytes_ = new char[total];
        mapped_ = 0;
    }
    size_ = capacity_ = size;
    std::memset(bytes_ + size, 0, kPadding);
}

void PaddedBuffer::Release() {
    if (mapped_ > 0) {
        ::munmap(bytes_, mapped_);
    } else {
        delete[] bytes_;
    }
    bytes_ = nullptr;
    size_ = capacity_ = mapped_ = 0;
}

}  // namespace platform
