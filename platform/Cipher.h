#pragma once

// The byte-level cryptography the app shares with its back end: AES-256-CBC with PKCS7 padding, key
// derivation with PBKDF2-HMAC-SHA1, Base64 in the standard alphabet, and CRC32 for bundle checks.
// Stateless; any thread.

#include "engine/Result.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

using Bytes = std::vector<uint8_t>;

class Cipher {
public:
    static constexpr size_t kAesKeySize = 32;
    static constexpr size_t kAesBlockSize = 16;

    static engine::Result<Bytes> Pbkdf2HmacSha1(std::span<const uint8_t> password, std::span<const uint8_t> salt,
                                                int iterations, size_t length);

    // Key of 32 bytes, IV of 16 bytes. Decryption fails with a Crypto error on a wrong key or bad padding.
    static engine::Result<Bytes> AesCbcEncrypt(std::span<const uint8_t> key, std::span<const uint8_t> iv,
                                               std::span<const uint8_t> plain);
    static engine::Result<Bytes> AesCbcDecrypt(std::span<const uint8_t> key, std::span<const uint8_t> iv,
                                               std::span<const uint8_t> cipher);

    static std::string Base64Encode(std::span<const uint8_t> data);
    // Skips blanks, tabs and line breaks anywhere, as the back end's decoder does; anything else that is
    // not Base64 (bad length, stray characters, padding in the middle) is a Parse error.
    static engine::Result<Bytes> Base64Decode(std::string_view text);

    static uint32_t Crc32(std::span<const uint8_t> data);
};

inline std::span<const uint8_t> AsBytes(std::string_view text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}
inline std::string AsText(std::span<const uint8_t> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace platform
