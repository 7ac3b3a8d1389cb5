#pragma once

// Conversions between the text encodings the app meets on the wire (UTF-8, UTF-16 and UTF-32 with or
// without a byte-order mark). Our strings are UTF-8 throughout; malformed input becomes U+FFFD, as the
// readers on the other side of the wire do it. Stateless; any thread.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class TextEncoding { Utf8, Utf16Le, Utf16Be, Utf32Le, Utf32Be };

std::string Utf16ToUtf8(std::span<const uint8_t> bytes, bool bigEndian);
std::string Utf32ToUtf8(std::span<const uint8_t> bytes, bool bigEndian);
std::vector<uint8_t> Utf8ToUtf16(std::string_view text, bool bigEndian, bool withBom = false);

// Reads bytes as text: a leading byte-order mark picks its encoding and is dropped; without one the bytes
// are UTF-8 (a UTF-8 mark is dropped too).
std::string DecodeText(std::span<const uint8_t> bytes);

// Appends the UTF-8 form of one code point.
void AppendUtf8(std::string& out, char32_t codePoint);

// Each code point of a UTF-8 text that is not ASCII becomes '?', as an ASCII encoder does it.
std::string ToAsciiLossy(std::string_view utf8);

}  // namespace platform
