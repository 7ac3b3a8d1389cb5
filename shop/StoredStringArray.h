#pragma once

// A list of texts kept as one stored-settings value: Base64 of a header (the kind tag 3, then each text's
// length in UTF-16 code units, 0 to 255), "|", then the texts one after another. A value that does not
// decode gives an empty list, with an error log line. Main thread (stored settings).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelto::StoredStringArray {

// The stored form, or none (with its error log line) for a missing entry or one longer than 255.
std::optional<std::string> Encode(const std::vector<std::optional<std::string>>& entries, const std::string& key);
std::vector<std::string> Decode(std::string_view value, const std::string& key);

// False, leaving the stored value as it was, when the list cannot be encoded.
bool Set(const std::string& key, const std::vector<std::optional<std::string>>& entries);
// Empty when there is no value under the key.
std::vector<std::string> Get(const std::string& key);

}  // namespace zelto::StoredStringArray
