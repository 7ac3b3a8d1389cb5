#pragma once

// A byte buffer with room past its end for the JSON parser's padding, so a text read or inflated into it
// is parsed where it lies instead of being copied once more. Its bytes are not zeroed when it is made:
// every filler overwrites them, and zeroing a catalogue's worth of memory first costs as much as reading
// it. The padding itself is zeroed. Move-only; one owner at a time.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string_view>

namespace platform {

class PaddedBuffer {
public:
    static constexpr size_t kPadding = 64;  // what the parser reads past the end at most

    PaddedBuffer() = default;
    // `size` bytes of unspecified content, to be overwritten.
    explicit PaddedBuffer(size_t size) { Allocate(size); }

    char* data() { return bytes_.get(); }
    const char* data() const { return bytes_.get(); }
    size_t size() const { return size_; }
    size_t capacity() const { return capacity_; }
    bool empty() const { return size_ == 0; }
    std::string_view view() const { return {bytes_.get(), size_}; }
    std::span<const uint8_t> bytes() const { return {reinterpret_cast<const uint8_t*>(bytes_.get()), size_}; }

    // Grows (keeping the content) or shrinks the used part; the padding after it is zeroed again.
    void Resize(size_t size) {
        if (size > capacity_) {
            PaddedBuffer bigger(size);
            if (size_ > 0) std::memcpy(bigger.bytes_.get(), bytes_.get(), size_);
            *this = std::move(bigger);
        }
        size_ = size;
        std::memset(bytes_.get() + size_, 0, kPadding);
    }
    // Frees the memory now rather than when the owner goes.
    void Release() {
        bytes_.reset();
        size_ = capacity_ = 0;
    }

private:
    void Allocate(size_t size) {
        bytes_ = std::make_unique_for_overwrite<char[]>(size + kPadding);
        size_ = capacity_ = size;
        std::memset(bytes_.get() + size, 0, kPadding);
    }

    std::unique_ptr<char[]> bytes_;
    size_t size_ = 0;
    size_t capacity_ = 0;
};

}  // namespace platform
