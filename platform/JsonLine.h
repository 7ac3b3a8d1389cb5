#pragma once

// One flat JSON object on one line, members in the order given: the program's trace lines.

#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace platform {

using JsonScalar = std::variant<std::nullptr_t, std::string, double, int64_t, bool>;

std::string JsonLine(const std::vector<std::pair<std::string, JsonScalar>>& members);

}  // namespace platform
