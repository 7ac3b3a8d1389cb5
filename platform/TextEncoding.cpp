/*
 * Converts between UTF-8, UTF-16 and UTF-32 one code point at a time. AppendUtf8 is the single way
 * out to UTF-8 and NextCodePoint the single way in from it, so the rules for invalid values live
 * in those two. DecodeText looks at the byte-order mark and passes the rest to the matching
 * converter.
 */
#include "platform/TextEncoding.h"

namespace platform {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Builds the value from the most significant byte down, whatever the machine's own byte order. The
// caller guarantees that at + width stays within bytes.
uint32_t ReadUnit(std::span<const uint8_t> bytes, size_t at, size_t width, bool bigEndian) {
    uint32_t v = 0;
    for (size_t i = 0; i < width; ++i) {
        size_t k = bigEndian ? i : width - 1 - i;
        v = (v << 8) | bytes[at + k];
    }
    return v;
}

bool StartsWith(std::span<const uint8_t> bytes, std::initializer_list<uint8_t> mark) {
    if (bytes.size() < mark.size()) return false;
    size_t i = 0;
    for (uint8_t b : mark) {
        if (bytes[i++] != b) return false;
    }
    return true;
}

}  // namespace

void AppendUtf8(std::string& out, char32_t cp) {
    // Surrogates and values past U+10FFFF have no UTF-8 form. Replacing them here lets the UTF-16
    // and UTF-32 readers pass raw units without checking them.
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacement;
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

std::string Utf16ToUtf8(std::span<const uint8_t> bytes, bool bigEndian) {
    std::string out;
    // Only a first guess: a unit from 0x800 up takes three bytes in UTF-8 instead of two, so the
    // string may still grow.
    out.reserve(bytes.size());
    size_t units = bytes.size() / 2;
    for (size_t i = 0; i < units; ++i) {
        char32_t u = ReadUnit(bytes, i * 2, 2, bigEndian);
        // A high surrogate counts only with a low one right after it. D83D DE00 gives 0x10000 +
        // (0x3D << 10) + 0x200 = U+1F600. If the next unit is no low surrogate, it isn't consumed
        // and is read by itself in the next round.
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units) {
            char32_t low = ReadUnit(bytes, (i + 1) * 2, 2, bigEndian);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
                ++i;
                continue;
            }
        }
        AppendUtf8(out, u);  // a lone surrogate turns into U+FFFD there
    }
    // An odd last byte is half a unit; it shows up as U+FFFD instead of vanishing.
    if (bytes.size() % 2 != 0) AppendUtf8(out, kReplacement);
    return out;
}

std::string Utf32ToUtf8(std::span<const uint8_t> bytes, bool bigEndian) {
    std::string out;
    for (size_t i = 0; i + 4 <= bytes.size(); i += 4) AppendUtf8(out, ReadUnit(bytes, i, 4, bigEndian));
    if (bytes.size() % 4 != 0) AppendUtf8(out, kReplacement);
    return out;
}

namespace {

// Decodes one code point at text[i], advancing i; malformed sequences give U+FFFD and skip one byte.
char32_t NextCodePoint(std::string_view text, size_t& i) {
    auto b = static_cast<uint8_t>(text[i]);
    if (b < 0x80) {
        ++i;
        return b;
    }
    // The lead byte gives the sequence length. Zero marks a continuation byte (0x80 to 0xBF) with
    // no lead before it.
    size_t length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 0;
    if (length == 0 || b > 0xF4 || i + length > text.size()) {
        ++i;
        return kReplacement;
    }
    // The mask keeps the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three, 0x07
    // for four.
    char32_t cp = b & (0x7F >> length);
    for (size_t k = 1; k < length; ++k) {
        auto c = static_cast<uint8_t>(text[i + k]);
        if ((c & 0xC0) != 0x80) {
            // Only the lead byte is skipped, so the byte that broke the sequence is read again. E2
            // 82 41 gives U+FFFD twice, then "A".
            ++i;
            return kReplacement;
        }
        cp = (cp << 6) | (c & 0x3F);
    }
    // Smallest value that needs each length, indexed by length. C0 80 decodes to 0, below 0x80, so
    // this overlong form is refused. By then i has passed the whole sequence, so it yields one
    // U+FFFD, not one per byte.
    static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    i += length;
    if (cp < kMin[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return kReplacement;
    return cp;
}

void PutUnit(std::vector<uint8_t>& out, uint16_t unit, bool bigEndian) {
    uint8_t hi = static_cast<uint8_t>(unit >> 8), lo = static_cast<uint8_t>(unit & 0xFF);
    out.push_back(bigEndian ? hi : lo);
    out.push_back(bigEndian ? lo : hi);
}

}  // namespace

std::vector<uint8_t> Utf8ToUtf16(std::string_view text, bool bigEndian, bool withBom) {
    std::vector<uint8_t> out;
    // Enough for the worst case: one input byte gives at most one two-byte unit, plus two bytes
    // for the mark.
    out.reserve(text.size() * 2 + 2);
    if (withBom) PutUnit(out, 0xFEFF, bigEndian);
    for (size_t i = 0; i < text.size();) {
        char32_t cp = NextCodePoint(text, i);
        if (cp >= 0x10000) {
            // The reverse of the pairing in Utf16ToUtf8: U+1F600 leaves 0xF600, whose top bits
            // 0x3D give D83D and low bits 0x200 give DE00.
            cp -= 0x10000;
            PutUnit(out, static_cast<uint16_t>(0xD800 + (cp >> 10)), bigEndian);
            PutUnit(out, static_cast<uint16_t>(0xDC00 + (cp & 0x3FF)), bigEndian);
        } else {
            PutUnit(out, static_cast<uint16_t>(cp), bigEndian);
        }
    }
    return out;
}

std::string DecodeText(std::span<const uint8_t> bytes) {
    // UTF-32 LE must be tested before UTF-16 LE: its mark starts with the same two bytes.
    if (StartsWith(bytes, {0xFF, 0xFE, 0x00, 0x00})) return Utf32ToUtf8(bytes.subspan(4), false);
    if (StartsWith(bytes, {0x00, 0x00, 0xFE, 0xFF})) return Utf32ToUtf8(bytes.subspan(4), true);
    if (StartsWith(bytes, {0xFF, 0xFE})) return Utf16ToUtf8(bytes.subspan(2), false);
    if (StartsWith(bytes, {0xFE, 0xFF})) return Utf16ToUtf8(bytes.subspan(2), true);
    if (StartsWith(bytes, {0xEF, 0xBB, 0xBF})) bytes = bytes.subspan(3);
    std::string_view raw(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    std::string out;
    out.reserve(raw.size());
    // Decoding and encoding again, instead of copying, is what turns malformed bytes into U+FFFD.
    for (size_t i = 0; i < raw.size();) AppendUtf8(out, NextCodePoint(raw, i));
    return out;
}

std::string ToAsciiLossy(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        char32_t cp = NextCodePoint(utf8, i);
        out.push_back(cp < 0x80 ? static_cast<char>(cp) : '?');
    }
    return out;
}

}  // namespace platform
