/*
 * Packs a list of texts into one settings string and takes it apart again. Set encodes the whole
 * list before it writes, and Get decodes what is stored. Lengths count UTF-16 units while the
 * texts are held as UTF-8 bytes, so both directions walk the text character by character with the
 * same SequenceLength rule.
 */
#include "shop/StoredStringArray.h"

#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "platform/Cipher.h"

#include <cstdint>

namespace zelto::StoredStringArray {
namespace {

constexpr uint8_t kStringArray = 3;

// The top bits of the first byte give the length: 0xC3 starts two bytes, 0xE2 three and 0xF0 four.
size_t SequenceLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    if ((lead >> 5) == 0x6) return 2;
    if ((lead >> 4) == 0xE) return 3;
    if ((lead >> 3) == 0x1E) return 4;
    return 1;  // a stray byte counts as one character
}

// The length of UTF-8 text in UTF-16 code units.
size_t Utf16Length(std::string_view text) {
    size_t units = 0;
    for (size_t at = 0; at < text.size();) {
        size_t n = SequenceLength(static_cast<unsigned char>(text[at]));
        // A four-byte character lies beyond U+FFFF and takes two UTF-16 units; shorter ones take
        // one.
        units += n == 4 ? 2 : 1;
        at += n;
    }
    return units;
}

// The byte offset after `units` UTF-16 code units from `from`; none when the text ends first.
std::optional<size_t> AdvanceUnits(std::string_view text, size_t from, size_t units) {
    size_t at = from;
    while (units > 0) {
        if (at >= text.size()) return std::nullopt;
        size_t n = SequenceLength(static_cast<unsigned char>(text[at]));
        size_t u = n == 4 ? 2 : 1;
        // A length that would end between the two units of one character is refused.
        if (u > units) return std::nullopt;
        units -= u;
        at += n;
    }
    // A character cut off at the end of the text can carry the offset past it.
    return at > text.size() ? std::nullopt : std::optional<size_t>(at);
}

}  // namespace

std::optional<std::string> Encode(const std::vector<std::optional<std::string>>& entries, const std::string& key) {
    std::vector<uint8_t> header{kStringArray};
    std::string joined;
    for (const auto& entry : entries) {
        if (!entry) {
            engine::PlatformLog::Error("Can't save null entries in the string array when setting " + key);
            return std::nullopt;
        }
        size_t length = Utf16Length(*entry);
        // Each length has to fit in one header byte.
        if (length > 255) {
            engine::PlatformLog::Error("Strings cannot be longer than 255 characters when setting " + key);
            return std::nullopt;
        }
        header.push_back(static_cast<uint8_t>(length));
        joined += *entry;
    }
    // The entries "ab" and "c" give the header bytes 3, 2, 1 and the value "AwIB|abc".
    return platform::Cipher::Base64Encode(header) + "|" + joined;
}

std::vector<std::string> Decode(std::string_view value, const std::string& key) {
    size_t bar = value.find('|');
    // Base64 has no bar, so the first one ends the header even if a text contains others. A
    // one-byte header already takes four characters, so an earlier bar is corrupt.
    if (bar == std::string_view::npos || bar < 4) {
        engine::PlatformLog::Error("Corrupt preference file for " + key);
        return {};
    }
    auto header = platform::Cipher::Base64Decode(value.substr(0, bar));
    if (!header || header.value().empty() || header.value()[0] != kStringArray) {
        engine::PlatformLog::Error(key + " is not a string array");
        return {};
    }
    std::vector<std::string> out;
    size_t at = bar + 1;
    const auto& lengths = header.value();
    for (size_t i = 1; i < lengths.size(); ++i) {
        // For "AwIB|abc" the offset goes from 5 to 7 and then 8, giving "ab" and "c". If one
        // length does not fit, the entries already read are dropped too.
        auto end = AdvanceUnits(value, at, lengths[i]);
        if (!end) {
            engine::PlatformLog::Error("Corrupt preference file for " + key);
            return {};
        }
        out.emplace_back(value.substr(at, *end - at));
        at = *end;
    }
    return out;
}

bool Set(const std::string& key, const std::vector<std::optional<std::string>>& entries) {
    auto encoded = Encode(entries, key);
    if (!encoded) return false;
    engine::PlayerPrefs::SetString(key, std::move(*encoded));
    return true;
}

std::vector<std::string> Get(const std::string& key) {
    // A key never stored is a normal case and logs no error.
    if (!engine::PlayerPrefs::HasKey(key)) return {};
    return Decode(engine::PlayerPrefs::GetString(key), key);
}

}  // namespace zelto::StoredStringArray
