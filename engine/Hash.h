#pragma once

// FNV-1a, 64 bits: a cheap key for bytes, for lookups that a full comparison then confirms and for names
// that carry nothing of what they were made from.

#include <cstddef>
#include <cstdint>

namespace engine {

inline constexpr uint64_t kFnvOffset = 0xcbf29ce484222325ull;

// `hash` carries on from an earlier call, so that several pieces make one key.
inline uint64_t Fnv1a(const void* data, size_t size, uint64_t hash = kFnvOffset) {
    for (const auto* b = static_cast<const unsigned char*>(data); size > 0; ++b, --size)
        hash = (hash ^ *b) * 0x100000001b3ull;
    return hash;
}

}  // namespace engine
