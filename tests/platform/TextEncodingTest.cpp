/*
 * Checks conversions between raw bytes and UTF-8 strings: decoding led by a byte order mark,
 * UTF-16 in both byte orders, and a lossy reduction to ASCII. Expected text is spelled as byte
 * escapes, so the results do not hang on how the source is saved.
 */
#include "platform/TextEncoding.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<uint8_t> Bytes(std::initializer_list<int> values) {
    std::vector<uint8_t> out;
    for (int v : values) out.push_back(static_cast<uint8_t>(v));
    return out;
}

// The UTF-32 little-endian mark FF FE 00 00 starts with the UTF-16 mark FF FE, so the longer one
// has to be tried first. In the broken case the stray C3 becomes one U+FFFD and the b after it is
// kept.
TEST(TextEncodingTest, DecodeTextFollowsTheByteOrderMark) {
    struct Case {
        const char* label;
        std::vector<uint8_t> bytes;
        std::string text;
    } cases[] = {
        {"plain utf-8", Bytes({'H', 0xC3, 0xA9}), "H\xC3\xA9"},
        {"utf-8 mark dropped", Bytes({0xEF, 0xBB, 0xBF, 'H', 'i'}), "Hi"},
        {"utf-16 le", Bytes({0xFF, 0xFE, 'H', 0, 0xE9, 0}), "H\xC3\xA9"},
        {"utf-16 be", Bytes({0xFE, 0xFF, 0, 'H', 0, 0xE9}), "H\xC3\xA9"},
        {"utf-32 le", Bytes({0xFF, 0xFE, 0, 0, 'H', 0, 0, 0}), "H"},
        {"utf-32 be", Bytes({0, 0, 0xFE, 0xFF, 0, 0, 0, 'H'}), "H"},
        {"broken utf-8", Bytes({'a', 0xC3, 'b'}),
         "a\xEF\xBF\xBD"
         "b"},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::DecodeText(c.bytes), c.text) << c.label;
}

TEST(TextEncodingTest, Utf16RoundTripsSupplementaryCharacters) {
    std::string text = "A\xC3\xA9\xE6\x9D\xB1\xF0\x9F\x98\x80";  // A, e acute, a CJK sign, an emoji
    for (bool bigEndian : {false, true}) {
        auto utf16 = platform::Utf8ToUtf16(text, bigEndian);
        EXPECT_EQ(utf16.size(), 2u * 5);  // the emoji takes a surrogate pair
        EXPECT_EQ(platform::Utf16ToUtf8(utf16, bigEndian), text);
    }
    EXPECT_EQ(platform::DecodeText(platform::Utf8ToUtf16(text, false, true)), text);
}

TEST(TextEncodingTest, AsciiLossyReplacesEachNonAsciiCharacterOnce) {
    // The count goes by character, not byte: two bytes of e acute and four of the emoji each give
    // one question mark.
    EXPECT_EQ(platform::ToAsciiLossy("salt-\xC3\xA9-\xF0\x9F\x98\x80"), "salt-?-?");
}

}  // namespace
