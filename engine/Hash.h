#pragma once

// Cheap 64-bit keys for bytes, for lookups that a full comparison then confirms and for names that carry
// nothing of what they were made from.

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace engine {

inline constexpr uint64_t kFnvOffset = 0xcbf29ce484222325ull;

// `hash` carries on from an earlier call, so that several pieces make one key.
inline uint64_t Fnv1a(const void* data, size_t size, uint64_t hash = kFnvOffset) {
    for (const auto* b = static_cast<const unsigned char*>(data); size > 0; ++b, --size)
        hash = (hash ^ *b) * 0x100000001b3ull;
    return hash;
}

// Eight bytes a step, for keys made of whole words that a full comparison confirms: FNV-1a multiplies
// once a byte, which a key of a few matrices feels.
inline uint64_t HashWords(const void* data, size_t words, uint64_t hash = kFnvOffset) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < words; ++i) {
        uint64_t word;
        std::memcpy(&word, bytes + i * sizeof word, sizeof word);
        hash = (hash ^ word) * 0x9e3779b97f4a7c15ull;
        hash ^= hash >> 29;
    }
    return hash;
}

}  // namespace engine
