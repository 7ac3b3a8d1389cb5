#include "platform/Cipher.h"

#include <openssl/evp.h>
#include <zlib.h>

#include <algorithm>
#include <limits>
#include <memory>

namespace platform {
namespace {

using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

engine::Result<Bytes> RunAes(bool encrypt, std::span<const uint8_t> key, std::span<const uint8_t> iv,
                             std::span<const uint8_t> input) {
    using engine::ErrorKind;
    if (key.size() != Cipher::kAesKeySize || iv.size() != Cipher::kAesBlockSize) {
        return engine::MakeError(ErrorKind::Invalid, "AES-256-CBC needs a 32-byte key and a 16-byte IV");
    }
    if (input.size() > static_cast<size_t>(std::numeric_limits<int>::max() - 32)) {
        return engine::MakeError(ErrorKind::Invalid, "AES input too large");
    }
    CipherCtx ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!ctx || EVP_CipherInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, key.data(), iv.data(), encrypt ? 1 : 0) != 1) {
        return engine::MakeError(ErrorKind::Crypto, "AES set-up failed");
    }
    Bytes out(input.size() + Cipher::kAesBlockSize);
    int written = 0;
    if (EVP_CipherUpdate(ctx.get(), out.data(), &written, input.data(), static_cast<int>(input.size())) != 1) {
        return engine::MakeError(ErrorKind::Crypto, "AES failed");
    }
    int last = 0;
    if (EVP_CipherFinal_ex(ctx.get(), out.data() + written, &last) != 1) {
        return engine::MakeError(ErrorKind::Crypto, encrypt ? "AES failed" : "AES: wrong key or bad padding");
    }
    out.resize(static_cast<size_t>(written + last));
    return out;
}

int Base64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

bool IsBase64Blank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

}  // namespace

engine::Result<Bytes> Cipher::Pbkdf2HmacSha1(std::span<const uint8_t> password, std::span<const uint8_t> salt,
                                             int iterations, size_t length) {
    Bytes out(length);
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
    std::string out(4 * ((data.size() + 2) / 3), '\0');
    if (data.empty()) return out;
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), data.data(), static_cast<int>(data.size()));
    out.resize(static_cast<size_t>(n));
    return out;
}

engine::Result<Bytes> Cipher::Base64Decode(std::string_view text) {
    auto fail = [] { return engine::MakeError(engine::ErrorKind::Parse, "not a Base64 text"); };
    std::string compact;
    compact.reserve(text.size());
    for (char c : text) {
        if (!IsBase64Blank(c)) compact.push_back(c);
    }
    if (compact.size() % 4 != 0) return fail();
    size_t padding = 0;
    while (padding < compact.size() && padding < 3 && compact[compact.size() - 1 - padding] == '=') ++padding;
    if (padding > 2) return fail();
    Bytes out;
    out.reserve(compact.size() / 4 * 3);
    uint32_t acc = 0;
    int bits = 0;
    for (size_t i = 0; i < compact.size() - padding; ++i) {
        int v = Base64Value(compact[i]);
        if (v < 0) return fail();
        acc = (acc << 6) | static_cast<uint32_t>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<uint8_t>((acc >> bits) & 0xFF));
        }
    }
    return out;
}

uint32_t Cipher::Crc32(std::span<const uint8_t> data) {
    uLong crc = crc32(0L, Z_NULL, 0);
    size_t offset = 0;
    while (offset < data.size()) {
        auto chunk = static_cast<uInt>(std::min<size_t>(data.size() - offset, std::numeric_limits<uInt>::max()));
        crc = crc32(crc, data.data() + offset, chunk);
        offset += chunk;
    }
    return static_cast<uint32_t>(crc);
}

}  // namespace platform
