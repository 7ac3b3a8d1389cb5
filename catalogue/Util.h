#pragma once

// Small text helpers of the load and the product lists. Stateless; any thread.

#include "engine/Result.h"
#include "platform/PaddedBuffer.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zelto {

class Util {
public:
    // The catalogue answer inflates to tens of MB; this bounds what a hostile or broken answer may take.
    static constexpr size_t kMaxUnzipped = size_t{512} << 20;

    // path, "/" unless path ends with one, then the second text.
    static std::string CombineUrl(const std::string& path, const std::string& locale);
    // gzip bytes inflated and read as UTF-8. The size is bounded here, never taken from the gzip trailer.
    static engine::Result<std::string> Unzip(std::span<const uint8_t> bytes);
    // The same as bytes, for callers that keep the text in the buffer it was inflated into.
    static engine::Result<platform::PaddedBuffer> UnzipBytes(std::span<const uint8_t> bytes);
    // Every decimal character reference ("&#233;") replaced by its character.
    static std::string ConvertScaped(const std::string& str);
    // The first character in upper case, the rest unchanged.
    static std::string FirstUpperCase(const std::string& text);
    // The local date and time as the load's log lines print it: "12/27/2026 15:29:34".
    static std::string NowText();
};

// The whole text in upper case (Latin, Greek and Cyrillic letters), as search texts and group names are
// compared.
std::string UpperCaseText(std::string_view utf8);

}  // namespace zelto
