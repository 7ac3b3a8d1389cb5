/*
 * Text helpers for joining addresses, unpacking gzip data, resolving decimal character references,
 * upper-casing and stamping the time. Beyond ASCII, both upper-casing functions rest on the same
 * pair, FirstCodePoint to read a UTF-8 character and ToUpper to map it, and so cover the same
 * scripts. Neither changes bytes that form no character.
 */
#include "catalogue/Util.h"

#include "engine/WallClock.h"
#include "platform/Archive.h"
#include "platform/TextEncoding.h"

#include <charconv>
#include <ctime>

namespace zelto {
namespace {

// Upper case of one code point for the scripts the markets use: Latin, Greek and Cyrillic.
char32_t ToUpper(char32_t c) {
    if (c >= U'a' && c <= U'z') return c - 32;
    // 0xF7 is the division sign amid the letters, and 0xFF has its capital outside this block, at
    // 0x178.
    if ((c >= 0xE0 && c <= 0xFE && c != 0xF7)) return c - 32;
    if (c == 0xFF) return 0x178;
    if (c >= 0x100 && c <= 0x17F && c != 0x130 && c != 0x131 && c != 0x138 && c != 0x149 && c != 0x17F) {
        // Latin Extended-A pairs capitals and small letters; the pairs switch parity at U+0139.
        bool evenSmall = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        // 0x101 is odd and small, giving 0x100; in the two shifted runs 0x13A is even and small,
        // giving 0x139.
        if (evenSmall ? (c % 2 == 0) : (c % 2 == 1)) return c - 1;
        return c;
    }
    // 0x3C2, the final sigma, is left out because 0x3A2, 32 below it, is no letter.
    if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) return c - 32;
    if (c >= 0x430 && c <= 0x44F) return c - 32;
    if (c >= 0x450 && c <= 0x45F) return c - 80;
    return c;
}

// The code point at the start of a UTF-8 text and its length; (U+FFFD, 1) for a broken sequence.
std::pair<char32_t, size_t> FirstCodePoint(std::string_view s) {
    // The first byte is read unchecked, so the text must not be empty; both callers see to that.
    auto b = static_cast<unsigned char>(s[0]);
    size_t len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    if (len == 0 || len > s.size()) return {0xFFFD, 1};
    // The mask drops the length bits of the first byte: for C3 A9, 0xC3 & 0x1F is 3, and 3 << 6 |
    // 0x29 is 0xE9.
    char32_t c = len == 1 ? b : b & (0x7F >> len);
    for (size_t i = 1; i < len; ++i) {
        auto cont = static_cast<unsigned char>(s[i]);
        if ((cont >> 6) != 2) return {0xFFFD, 1};
        c = (c << 6) | (cont & 0x3F);
    }
    return {c, len};
}

bool IsDecimal(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

}  // namespace

std::string Util::CombineUrl(const std::string& path, const std::string& locale) {
    if (!path.empty() && path.back() == '/') return path + locale;
    return path + "/" + locale;
}

engine::Result<std::vector<uint8_t>> Util::UnzipBytes(std::span<const uint8_t> bytes) {
    return platform::Archive::Gunzip(bytes, kMaxUnzipped);
}

engine::Result<std::string> Util::Unzip(std::span<const uint8_t> bytes) {
    auto inflated = UnzipBytes(bytes);
    if (!inflated) return inflated.error();
    return platform::DecodeText(inflated.value());
}

std::string Util::ConvertScaped(const std::string& str) {
    size_t at = str.find("&#");
    if (at == std::string::npos) return str;
    std::string out;
    out.reserve(str.size());
    size_t copied = 0;
    while (at != std::string::npos) {
        size_t end = str.find(';', at + 2);
        if (end == std::string::npos) break;
        std::string_view body(str.data() + at + 2, end - at - 2);
        uint32_t code = 0;
        // Seven digits are enough for 1114111, the highest code point, and can't overflow 32 bits.
        // "&#x27;" isn't decimal and stays.
        bool number = IsDecimal(body) && body.size() <= 7 &&
                      std::from_chars(body.data(), body.data() + body.size(), code).ec == std::errc();
        // A number that names no character (a surrogate, or past U+10FFFF) stays as it is written.
        if (number && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF)) {
            out.append(str, copied, at - copied);
            platform::AppendUtf8(out, static_cast<char32_t>(code));
            copied = end + 1;
            // Goes on after the semicolon, so output isn't decoded twice: "&#38;#65;" becomes
            // "&#65;" and stops there.
            at = str.find("&#", copied);
        } else {
            // Steps past these two characters only, since a reference may begin inside the body:
            // "&#&#65;" gives "&#A".
            at = str.find("&#", at + 2);
        }
    }
    out.append(str, copied, std::string::npos);
    return out;
}

std::string UpperCaseText(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    while (!utf8.empty()) {
        auto b = static_cast<unsigned char>(utf8.front());
        if (b < 0x80) {
            out.push_back(b >= 'a' && b <= 'z' ? static_cast<char>(b - 32) : static_cast<char>(b));
            utf8.remove_prefix(1);
            continue;
        }
        auto [c, len] = FirstCodePoint(utf8);
        // A real U+FFFD is three bytes long, so length 1 marks a broken sequence.
        if (c == 0xFFFD && len == 1) {
            out.push_back(utf8.front());  // bytes that are no character are kept as they are
        } else {
            platform::AppendUtf8(out, ToUpper(c));
        }
        utf8.remove_prefix(len);
    }
    return out;
}

std::string Util::FirstUpperCase(const std::string& text) {
    if (text.empty()) return text;
    auto [c, len] = FirstCodePoint(text);
    char32_t upper = ToUpper(c);
    // Also the way out for a broken first byte, which comes as U+FFFD and has no capital.
    if (upper == c) return text;
    std::string out;
    platform::AppendUtf8(out, upper);
    out.append(text, len, std::string::npos);
    return out;
}

std::string Util::NowText() {
    return engine::WallClock::FormatNow("%m/%d/%Y %H:%M:%S");
}

}  // namespace zelto
