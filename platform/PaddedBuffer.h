#pragma once

// A byte buffer with room past its end for the JSON parser's padding, so a text read or inflated into it
// is parsed where it lies instead of being copied once more. Its bytes are not zeroed when it is made:
// every filler overwrites them, and zeroing a catalogue's worth of memory first costs as much as reading
// it. The padding itself is zeroed. A large buffer is asked for in huge pages where the system offers them,
// so filling it takes a few hundred page faults instead of tens of thousands. Move-only; one owner at a time.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

namespace platform {

class PaddedBuffer {
public:
    static constexpr size_t kPadding = 64;  // what the parser reads past the end at most

    PaddedBuffer() = default;
    // `size` bytes of unspecified content, to be overwritten.
    explicit PaddedBuffer(size_t size) { Allocate(size); }
    ~PaddedBuffer() { Release(); }
    PaddedBuffer(PaddedBuffer&& other) noexcept { Take(other); }
    PaddedBuffer& operator=(PaddedBuffer&& other) noexcept {
        if (this != &other) {
            Release();
            Take(other);
        }
        return *this;
    }
    PaddedBuffer(const PaddedBuffer&) = delete;
    PaddedBuffer& operator=(const PaddedBuffer&) = delete;

    char* data() { return bytes_; }
    const char* data() const { return bytes_; }
    size_t size() const { return size_; }
    size_t capacity() const { return capacity_; }
    bool empty() const { return size_ == 0; }
    std::string_view view() const { return {bytes_, size_}; }
    std::span<const uint8_t> bytes() const { return {reinterpret_cast<const uint8_t*>(bytes_), size_}; }

    // Grows (keeping the content) or shrinks the used part; the padding after it is zeroed again.
    void Resize(size_t size) {
        if (size > capacity_) {
            PaddedBuffer bigger(size);
            if (size_ > 0) std::memcpy(bigger.bytes_, bytes_, size_);
            *this = std::move(bigger);
        }
        size_ = size;
        std::memset(bytes_ + size_, 0, kPadding);
    }
    // Frees the memory now rather than when the owner goes.
    void Release();

    // Asks for huge pages on the whole pages inside [data, data + size); no effect where none are offered.
    static void AdviseHugePages(void* data, size_t size);

private:
    void Allocate(size_t size);
    void Take(PaddedBuffer& other) {
        bytes_ = other.bytes_;
        size_ = other.size_;
        capacity_ = other.capacity_;
        mapped_ = other.mapped_;
        other.bytes_ = nullptr;
        other.size_ = other.capacity_ = other.mapped_ = 0;
    }

    char* bytes_ = nullptr;
    size_t size_ = 0;
    size_t capacity_ = 0;
    size_t mapped_ = 0;  // the length of its own mapping, for a large buffer; 0 when it came from the heap
};

}  // namespace platform
