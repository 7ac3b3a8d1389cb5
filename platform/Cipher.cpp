/*
 * Puts OpenSSL and zlib behind functions that take spans and return buffers: key derivation from a
 * password, AES-256-CBC, Base64 and CRC-32. Both AES directions share one routine that checks
 * sizes before OpenSSL gets the pointers. Operations that can be refused return an error Result,
 * while encoding and the checksum return their value directly. Nothing is kept between calls; the
 * one shared item is a constant decoding table.
 */
#include "platform/Cipher.h"

#include <openssl/evp.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <limits>
#include <memory>

namespace platform {
namespace {

using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

engine::Result<Bytes> RunAes(bool encrypt, std::span<const uint8_t> key, std::span<const uint8_t> iv,
                             std::span<const uint8_t> input) {
    using engine::ErrorKind;
    // OpenSSL takes key and IV as bare pointers and infers their lengths from the cipher, so a
    // shorter buffer would be read past its end.
    if (key.size() != Cipher::kAesKeySize || iv.size() != Cipher::kAesBlockSize) {
        return engine::MakeError(ErrorKind::Invalid, "AES-256-CBC needs a 32-byte key and a 16-byte IV");
    }
    // OpenSSL counts in int. The margin of 32 leaves room for the extra block, so the sum of both
    // output counts fits as well.
    if (input.size() > static_cast<size_t>(std::numeric_limits<int>::max() - 32)) {
        return engine::MakeError(ErrorKind::Invalid, "AES input too large");
    }
    CipherCtx ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!ctx || EVP_CipherInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, key.data(), iv.data(), encrypt ? 1 : 0) != 1) {
        return engine::MakeError(ErrorKind::Crypto, "AES set-up failed");
    }
    // Padding adds 1 to 16 bytes when encrypting: 20 bytes become 32, and 16 also become 32
    // because a full block is added.
    Bytes out(input.size() + Cipher::kAesBlockSize);
    int written = 0;
    if (EVP_CipherUpdate(ctx.get(), out.data(), &written, input.data(), static_cast<int>(input.size())) != 1) {
        return engine::MakeError(ErrorKind::Crypto, "AES failed");
    }
    int last = 0;
    // When decrypting, this step checks and strips the padding. A wrong key usually fails here,
    // but a random last block can look well padded, so success does not prove that the key was
    // right.
    if (EVP_CipherFinal_ex(ctx.get(), out.data() + written, &last) != 1) {
        return engine::MakeError(ErrorKind::Crypto, encrypt ? "AES failed" : "AES: wrong key or bad padding");
    }
    out.resize(static_cast<size_t>(written + last));
    return out;
}

// Each character's six bits, or -1 for a character outside the alphabet ('=' included).
constexpr std::array<int8_t, 256> kBase64Values = [] {
    std::array<int8_t, 256> t{};
    // The -1 has every bit set, so OR-ing several values gives a negative result as soon as one
    // character is invalid. The decoder tests whole quads this way.
    t.fill(-1);
    for (int i = 0; i < 26; ++i) t['A' + i] = static_cast<int8_t>(i), t['a' + i] = static_cast<int8_t>(26 + i);
    for (int i = 0; i < 10; ++i) t['0' + i] = static_cast<int8_t>(52 + i);
    t['+'] = 62;
    t['/'] = 63;
    return t;
}();

bool IsBase64Blank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

}  // namespace

engine::Result<Bytes> Cipher::Pbkdf2HmacSha1(std::span<const uint8_t> password, std::span<const uint8_t> salt,
                                             int iterations, size_t length) {
    Bytes out(length);
    // The iteration count is tested first, so OpenSSL is not called with zero or a negative
    // number.
    if (iterations < 1 ||
        PKCS5_PBKDF2_HMAC(reinterpret_cast<const char*>(password.data()), static_cast<int>(password.size()),
                          salt.data(), static_cast<int>(salt.size()), iterations, EVP_sha1(), static_cast<int>(length),
                          out.data()) != 1) {
        return engine::MakeError(engine::ErrorKind::Crypto, "PBKDF2 failed");
    }
    return out;
}

engine::Result<Bytes> Cipher::AesCbcEncrypt(std::span<const uint8_t> key, std::span<const uint8_t> iv,
                                            std::span<const uint8_t> plain) {
    return RunAes(true, key, iv, plain);
}

engine::Result<Bytes> Cipher::AesCbcDecrypt(std::span<const uint8_t> key, std::span<const uint8_t> iv,
                                            std::span<const uint8_t> cipher) {
    return RunAes(false, key, iv, cipher);
}

std::string Cipher::Base64Encode(std::span<const uint8_t> data) {
    // Four characters for each started group of three bytes: 4 bytes give 4 * (6 / 3) = 8.
    std::string out(4 * ((data.size() + 2) / 3), '\0');
    if (data.empty()) return out;
    // EVP_EncodeBlock also writes a closing zero after the text; it lands on the string's own
    // terminator, so no extra room is needed.
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), data.data(), static_cast<int>(data.size()));
    out.resize(static_cast<size_t>(n));
    return out;
}

engine::Result<Bytes> Cipher::Base64Decode(std::string_view text) {
    auto fail = [] { return engine::MakeError(engine::ErrorKind::Parse, "not a Base64 text"); };
    // The catalogue arrives as one long unwrapped line: copy only when there are blanks to drop.
    std::string compact;
    if (std::ranges::any_of(text, IsBase64Blank)) {
        compact.reserve(text.size());
        for (char c : text)
            if (!IsBase64Blank(c)) compact.push_back(c);
        // The view now points into `compact`, which is why that string is declared outside this
        // block.
        text = compact;
    }
    // Tested after the blanks are gone, so line breaks do not count. An empty text passes and
    // decodes to no bytes.
    if (text.size() % 4 != 0) return fail();
    // Counting goes up to three so that "A===" is seen to have too many and is refused.
    size_t padding = 0;
    while (padding < text.size() && padding < 3 && text[text.size() - 1 - padding] == '=') ++padding;
    if (padding > 2) return fail();

    // char may be signed; without the cast to uint8_t a byte above 127 would become a negative
    // index.
    auto value = [](char c) { return static_cast<int32_t>(kBase64Values[static_cast<uint8_t>(c)]); };
    const size_t body = text.size() - padding;
    // Each quad gives three bytes, less one for each padding character: 8 characters with one "="
    // give 5.
    Bytes out(text.size() / 4 * 3 - padding);
    const char* in = text.data();
    uint8_t* to = out.data();
    // The division rounds down, which leaves a padded quad for the code after the loop.
    for (size_t q = 0; q < body / 4; ++q, in += 4, to += 3) {
        int32_t a = value(in[0]), b = value(in[1]), c = value(in[2]), d = value(in[3]);
        if ((a | b | c | d) < 0) return fail();
        // "TWFu" has the values 19, 22, 5 and 46, which join to 0x4D616E, the bytes of "Man".
        uint32_t v = static_cast<uint32_t>(a) << 18 | static_cast<uint32_t>(b) << 12 | static_cast<uint32_t>(c) << 6 |
                     static_cast<uint32_t>(d);
        to[0] = static_cast<uint8_t>(v >> 16);
        to[1] = static_cast<uint8_t>(v >> 8);
        to[2] = static_cast<uint8_t>(v);
    }
    if (padding > 0) {  // the last quad: two or three characters before its padding
        // With two padding characters the third place counts as 0, since looking up "=" would give
        // -1. "TQ==" joins to 0x4D0000, and only its first byte, "M", is written.
        int32_t a = value(in[0]), b = value(in[1]), c = padding == 1 ? value(in[2]) : 0;
        if ((a | b | c) < 0) return fail();
        uint32_t v = static_cast<uint32_t>(a) << 18 | static_cast<uint32_t>(b) << 12 | static_cast<uint32_t>(c) << 6;
        to[0] = static_cast<uint8_t>(v >> 16);
        if (padding == 1) to[1] = static_cast<uint8_t>(v >> 8);
    }
    return out;
}

uint32_t Cipher::Crc32(std::span<const uint8_t> data) {
    uLong crc = crc32(0L, Z_NULL, 0);
    size_t offset = 0;
    while (offset < data.size()) {
        // zlib takes the length as uInt, which can be narrower than size_t, so large data goes in
        // pieces. Passing the running value on gives the same result as one pass; empty data gives
        // 0.
        auto chunk = static_cast<uInt>(std::min<size_t>(data.size() - offset, std::numeric_limits<uInt>::max()));
        crc = crc32(crc, data.data() + offset, chunk);
        offset += chunk;
    }
    return static_cast<uint32_t>(crc);
}

}  // namespace platform
