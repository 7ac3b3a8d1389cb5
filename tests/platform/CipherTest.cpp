/*
 * Checks key derivation, AES-CBC, Base64 and CRC-32 mostly against known values, so that the
 * results agree with other implementations and not just with their own inverse. The two hex
 * helpers translate between the written vectors and bytes. Failures come back as values whose kind
 * tells the cause: Invalid for a wrong key size, Crypto for a failed decryption, Parse for
 * malformed Base64.
 */
#include "platform/Cipher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::AsBytes;
using platform::Bytes;
using platform::Cipher;

// Reads two digits per byte and ignores a single digit left at the end: abc gives the one byte
// 0xAB.
Bytes FromHex(std::string_view hex) {
    Bytes out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    return out;
}

// Writes the high half of each byte first and in lower case, so expected strings must be in lower
// case too.
std::string ToHex(const Bytes& bytes) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (uint8_t b : bytes) {
        out.push_back(kHex[b >> 4]);
        out.push_back(kHex[b & 0xF]);
    }
    return out;
}

TEST(CipherTest, Pbkdf2MatchesRfc6070Vectors) {
    struct Case {
        int iterations;
        const char* expected;
    } cases[] = {{1, "0c60c80f961f0e71f3a9b524af6012062fe037a6"},
                 {2, "ea6c014dc72d6f8ccd1ed92ace1d41f0d8de8957"},
                 {4096, "4b007901b765489abead49d926f721d065a429c1"}};
    for (const auto& c : cases) {
        // Asks for 20 bytes, the length of one SHA-1 result, which makes 40 hex digits.
        auto key = Cipher::Pbkdf2HmacSha1(AsBytes("password"), AsBytes("salt"), c.iterations, 20);
        ASSERT_TRUE(key) << key.error().message;
        EXPECT_EQ(ToHex(key.value()), c.expected) << c.iterations;
    }
}

// NIST SP 800-38A, F.2.5 (CBC-AES256), first block; PKCS7 then adds one whole block of padding.
TEST(CipherTest, AesCbcMatchesNistVectorAndRoundTrips) {
    Bytes key = FromHex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
    Bytes iv = FromHex("000102030405060708090a0b0c0d0e0f");
    Bytes plain = FromHex("6bc1bee22e409f96e93d7e117393172a");
    auto sealed = Cipher::AesCbcEncrypt(key, iv, plain);
    ASSERT_TRUE(sealed);
    ASSERT_EQ(sealed->size(), 32u);
    EXPECT_EQ(ToHex(Bytes(sealed->begin(), sealed->begin() + 16)), "f58c4c04d6e5f1ba779eabfb5f7bfbd6");
    auto opened = Cipher::AesCbcDecrypt(key, iv, sealed.value());
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened.value(), plain);
}

TEST(CipherTest, AesRefusesBadKeysAndBadPadding) {
    Bytes key(32, 7), iv(16, 1);
    auto sealed = Cipher::AesCbcEncrypt(key, iv, AsBytes("some secret text"));
    ASSERT_TRUE(sealed);
    Bytes otherKey(32, 8);
    // CBC carries no checksum, so a wrong key shows only through broken padding, which can turn
    // out valid by chance. Fixed inputs make the outcome the same on each run.
    auto wrong = Cipher::AesCbcDecrypt(otherKey, iv, sealed.value());
    ASSERT_FALSE(wrong);
    EXPECT_EQ(wrong.error().kind, engine::ErrorKind::Crypto);
    EXPECT_FALSE(Cipher::AesCbcDecrypt(key, iv, Bytes(15, 0)));  // not a whole block
    EXPECT_EQ(Cipher::AesCbcEncrypt(Bytes(16, 0), iv, AsBytes("x")).error().kind, engine::ErrorKind::Invalid);
}

TEST(CipherTest, Base64FollowsTheStandardAlphabetWithPadding) {
    // The last pair covers the two non-alphanumeric signs: bytes FB FF split into 62, 63 and 60,
    // which are written as +, / and 8, plus one padding sign.
    struct Case {
        const char* plain;
        const char* encoded;
    } cases[] = {{"", ""},        {"f", "Zg=="},          {"fo", "Zm8="},
                 {"foo", "Zm9v"}, {"foobar", "Zm9vYmFy"}, {"\xfb\xff", "+/8="}};
    for (const auto& c : cases) {
        EXPECT_EQ(Cipher::Base64Encode(AsBytes(c.plain)), c.encoded);
        auto decoded = Cipher::Base64Decode(c.encoded);
        ASSERT_TRUE(decoded) << c.encoded;
        EXPECT_EQ(platform::AsText(decoded.value()), c.plain);
    }
}

TEST(CipherTest, Base64DecodeSkipsBlanksAndRefusesEverythingElse) {
    auto spaced = Cipher::Base64Decode(" Zm9v\r\nYmFy\t ");
    ASSERT_TRUE(spaced);
    EXPECT_EQ(platform::AsText(spaced.value()), "foobar");
    // Covers missing padding, data after padding, padding in place of data, and signs outside the
    // alphabet, among them the minus of the URL variant.
    for (const char* bad : {"Zm9", "Zm=v", "Z===", "Z=g=", "=Zg=", "Zm9v!A==", "====", "Zm9vY-Fy"}) {
        auto decoded = Cipher::Base64Decode(bad);
        ASSERT_FALSE(decoded) << bad;
        EXPECT_EQ(decoded.error().kind, engine::ErrorKind::Parse);
    }
}

TEST(CipherTest, Crc32IsTheZipChecksum) {
    EXPECT_EQ(Cipher::Crc32(AsBytes("123456789")), 0xCBF43926u);
    EXPECT_EQ(Cipher::Crc32({}), 0u);
}

}  // namespace
