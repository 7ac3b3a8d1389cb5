// The map-places stand-in: region autocomplete over a few invented United Kingdom postcodes, for the one
// configured key only.

#include "sim/Backend.h"
#include "sim/HttpServer.h"

#include <cctype>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sim {
namespace {

std::string Decoded(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out += ' ';
        } else if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
                   std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            out += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string Parameter(std::string_view query, std::string_view name) {
    while (!query.empty()) {
        size_t end = query.find('&');
        std::string_view pair = query.substr(0, end);
        if (pair.starts_with(name) && pair.size() > name.size() && pair[name.size()] == '=')
            return Decoded(pair.substr(name.size() + 1));
        if (end == std::string_view::npos) break;
        query.remove_prefix(end + 1);
    }
    return {};
}

std::string Upper(std::string text) {
    for (auto& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

std::string Backend::PlacesAddressResource() const {
    return BaseUrl();
}

HttpServerReply Backend::PlacesAutocomplete(const HttpServerRequest& request) const {
    if (Parameter(request.query, "key") != kPlacesKey) {
        return HttpServerReply::Text(
            200, R"({"predictions":[],"status":"REQUEST_DENIED","error_message":"The provided API key is invalid."})",
            "application/json");
    }
    // Postcodes and their towns; a typed beginning of one finds it.
    static const std::vector<std::pair<std::string, std::string>> kPostcodes = {{"SW1A 1AA", "London, UK"},
                                                                                {"EC1A 1BB", "London, UK"},
                                                                                {"M1 1AE", "Manchester, UK"},
                                                                                {"ZE1 0AA", "Lerwick, UK"}};
    std::string typed = Upper(Parameter(request.query, "input"));
    std::string predictions;
    for (const auto& [postcode, town] : kPostcodes) {
        if (typed.empty() || !postcode.starts_with(typed)) continue;
        if (!predictions.empty()) predictions += ",";
        predictions += R"({"description":")" + postcode + ", " + town + R"(","structured_formatting":{"main_text":")" +
                       postcode + R"(","secondary_text":")" + town + R"("},"types":["postal_code"]})";
    }
    std::string status = predictions.empty() ? "ZERO_RESULTS" : "OK";
    return HttpServerReply::Text(200, R"({"predictions":[)" + predictions + R"(],"status":")" + status + "\"}",
                                 "application/json");
}

}  // namespace sim
