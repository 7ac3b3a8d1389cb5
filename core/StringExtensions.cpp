/*
 * Trims and upper-cases UTF-8 text. The Unicode helpers take one sequence at a time:
 * SequenceLength gives its size, Decode its code point, and the caller tests or maps that value.
 * The ASCII helpers go byte by byte, which cannot split a character, because the bytes of a
 * multi-byte sequence are all 0x80 or above.
 */
#include "core/StringExtensions.h"

#include <cstdint>

namespace zelto {
namespace {

constexpr std::string_view kZeroWidthSpace = "\xE2\x80\x8B";

// Length in bytes of the UTF-8 sequence at the start of `s` (1 for a broken one).
size_t SequenceLength(std::string_view s) {
    // The lead byte's high bits give the length: 0xC3 >> 5 is 0x6, so two bytes; 0xE2 >> 4 is 0xE,
    // so three. The text must not be empty, as s[0] is read unchecked.
    const auto b = static_cast<uint8_t>(s[0]);
    size_t n = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 1;
    // A sequence cut off by the end counts as one byte, so Decode stays within the text.
    return n <= s.size() ? n : 1;
}

// Joins the payload bits of the n bytes: E2 80 8B gives 0x2000 | 0 | 0x0B = 0x200B.
uint32_t Decode(std::string_view s, size_t n) {
    const auto b = [&](size_t i) { return static_cast<uint32_t>(static_cast<uint8_t>(s[i])); };
    switch (n) {
        case 2:
            return (b(0) & 0x1F) << 6 | (b(1) & 0x3F);
        case 3:
            return (b(0) & 0x0F) << 12 | (b(1) & 0x3F) << 6 | (b(2) & 0x3F);
        case 4:
            return (b(0) & 0x07) << 18 | (b(1) & 0x3F) << 12 | (b(2) & 0x3F) << 6 | (b(3) & 0x3F);
        default:
            return b(0);
    }
}

// White space as the platform's string trim knows it; the zero-width space is not among it.
bool IsWhiteSpace(uint32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// Last UTF-8 sequence of `s`: its start.
size_t LastSequenceStart(std::string_view s) {
    // Steps back over continuation bytes (10xxxxxx), at most three. An empty text would wrap the
    // index, so callers test for that first.
    size_t i = s.size() - 1;
    while (i > 0 && (static_cast<uint8_t>(s[i]) & 0xC0) == 0x80 && s.size() - i < 4) --i;
    return i;
}

// Three bytes are enough here: it is given only letters that ToUpper has changed, and their
// capitals lie below 0x800.
void AppendUtf8(std::string& out, uint32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Upper case of the Latin letters postcodes and addresses use; everything else unchanged.
uint32_t ToUpper(uint32_t c) {
    if (c >= 'a' && c <= 'z') return c - 0x20;
    // 0xF7 is the division sign, which stands among the small letters.
    if ((c >= 0xE0 && c <= 0xFE && c != 0xF7)) return c - 0x20;
    if (c == 0xFF) return 0x178;
    if (c >= 0x100 && c <= 0x17F && c != 0x130 && c != 0x131 && c != 0x138 && c != 0x149 && c != 0x17F) {
        // Capital and small letter are neighbours here. Mostly the small one is odd (0x101 to
        // 0x100), but in these two runs it is even (0x13A to 0x139).
        const bool oddLower = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        if (oddLower ? (c % 2 == 0) : (c % 2 == 1)) return c - 1;
    }
    // 0x3C2, the final sigma, has no capital 0x20 below it.
    if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) return c - 0x20;  // Greek
    if (c >= 0x430 && c <= 0x44F) return c - 0x20;                // Cyrillic
    if (c >= 0x450 && c <= 0x45F) return c - 0x50;
    return c;
}

}  // namespace

std::string StringExtensions::Trim(std::string_view text) {
    while (!text.empty()) {
        const size_t n = SequenceLength(text);
        if (!IsWhiteSpace(Decode(text, n))) break;
        text.remove_prefix(n);
    }
    while (!text.empty()) {
        const size_t start = LastSequenceStart(text);
        const std::string_view last = text.substr(start);
        if (!IsWhiteSpace(Decode(last, SequenceLength(last)))) break;
        text.remove_suffix(last.size());
    }
    return std::string(text);
}

std::string_view StringExtensions::TrimAscii(std::string_view text) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

std::string StringExtensions::TrimWithZeroWidthSpace(std::string_view text) {
    std::string out = Trim(text);
    // The search resumes at the same index, because the erase pulls the next character there; a
    // run of them goes completely.
    for (size_t at = out.find(kZeroWidthSpace); at != std::string::npos; at = out.find(kZeroWidthSpace, at))
        out.erase(at, kZeroWidthSpace.size());
    return out;
}

std::string StringExtensions::UpperAscii(std::string text) {
    for (auto& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

std::string StringExtensions::FirstLetterToUpperCase(std::string_view text) {
    if (text.empty()) return {};
    const size_t n = SequenceLength(text);
    const uint32_t first = Decode(text, n);
    const uint32_t upper = ToUpper(first);
    if (upper == first) return std::string(text);
    std::string out;
    AppendUtf8(out, upper);
    out += text.substr(n);
    return out;
}

}  // namespace zelto
