#include "platform/JsonLine.h"

#include <nlohmann/json.hpp>

namespace platform {

std::string JsonLine(const std::vector<std::pair<std::string, JsonScalar>>& members) {
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    for (auto& [key, value] : members) std::visit([&](auto& v) { object[key] = v; }, value);
    // Invalid UTF-8 from outside input is replaced rather than thrown on.
    return object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace platform
