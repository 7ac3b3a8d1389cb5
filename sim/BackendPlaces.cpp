// The map-places stand-in: region autocomplete over a few invented United Kingdom postcodes, address
// suggestions over a few invented streets and their place details, for the one configured key only.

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
            // Only a percent sign with two hex digits after it is decoded, so "M1%201AE" becomes
            // "M1 1AE" while "%zz" or a "%4" at the end stays as typed. The digit test also keeps
            // std::stoi from throwing on other characters.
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

// Returns the first match, or an empty string both when the name is absent and when its value is
// empty. Names are compared as sent; only the value is decoded.
std::string Parameter(std::string_view query, std::string_view name) {
    while (!query.empty()) {
        size_t end = query.find('&');
        std::string_view pair = query.substr(0, end);
        // The equals sign must follow directly, so "key" does not match "keyword=x".
        if (pair.starts_with(name) && pair.size() > name.size() && pair[name.size()] == '=')
            return Decoded(pair.substr(name.size() + 1));
        if (end == std::string_view::npos) break;
        query.remove_prefix(end + 1);
    }
    return {};
}

std::string Upper(std::string text) {
    // The cast matters because std::toupper is undefined for negative values, which a plain char
    // above 127 can have.
    for (auto& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

std::string Backend::PlacesAddressResource() const {
    return BaseUrl();
}

// Serves both kinds of suggestion: types=address goes on to PlacesAddresses, anything else
// searches the postcodes. A refused key is reported in the status field, while the HTTP status
// stays 200.
HttpServerReply Backend::PlacesAutocomplete(const HttpServerRequest& request) const {
    if (Parameter(request.query, "key") != kPlacesKey) {
        return HttpServerReply::Text(
            200, R"({"predictions":[],"status":"REQUEST_DENIED","error_message":"The provided API key is invalid."})",
            "application/json");
    }
    if (Parameter(request.query, "types") == "address") return PlacesAddresses(request);
    // Postcodes and their towns; a typed beginning of one finds it.
    static const std::vector<std::pair<std::string, std::string>> kPostcodes = {{"SW1A 1AA", "London, UK"},
                                                                                {"EC1A 1BB", "London, UK"},
                                                                                {"M1 1AE", "Manchester, UK"},
                                                                                {"ZE1 0AA", "Lerwick, UK"}};
    std::string typed = Upper(Parameter(request.query, "input"));
    std::string predictions;
    for (const auto& [postcode, town] : kPostcodes) {
        // The upper-cased input must be a prefix, so "m1" finds "M1 1AE". The space counts too:
        // "SW1A1AA" finds nothing. Empty input is skipped because it would be a prefix of every
        // postcode.
        if (typed.empty() || !postcode.starts_with(typed)) continue;
        if (!predictions.empty()) predictions += ",";
        // The texts go in without escaping, which works as long as the table holds no quotes or
        // backslashes.
        predictions += R"({"description":")" + postcode + ", " + town + R"(","structured_formatting":{"main_text":")" +
                       postcode + R"(","secondary_text":")" + town + R"("},"types":["postal_code"]})";
    }
    std::string status = predictions.empty() ? "ZERO_RESULTS" : "OK";
    return HttpServerReply::Text(200, R"({"predictions":[)" + predictions + R"(],"status":")" + status + "\"}",
                                 "application/json");
}

namespace {

struct Street {
    // Links a suggestion to its details: PlacesAddresses hands it out and PlacesDetails looks it
    // up. It has to be unique, since the lookup stops at the first match.
    const char* placeId;
    const char* number;
    const char* route;
    const char* town;
    const char* postcode;
    bool partial;  // the postcode is only the district's
};

// Invented addresses in the back end's delivery areas (parcel, truck), one outside them and one with a
// district postcode only.
constexpr Street kStreets[] = {{"demo-place-1", "10", "Fenwick Row", "London", "EC1A 1BB", false},
                               {"demo-place-2", "12", "Fenwick Lane", "London", "SW1A 1AA", false},
                               {"demo-place-3", "4", "Harlow Yard", "Manchester", "M1 1AE", false},
                               {"demo-place-4", "7", "Fenwick Mews", "Lerwick", "ZE1", true}};

std::string Lower(std::string text) {
    for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Adds the surrounding quotes and escapes quotes and backslashes. Control characters pass through
// unchanged, so the text must not contain line breaks or tabs.
std::string JsonText(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

bool KeyAccepted(const HttpServerRequest& request) {
    return Parameter(request.query, "key") == Backend::kPlacesKey;
}

}  // namespace

HttpServerReply Backend::PlacesAddresses(const HttpServerRequest& request) const {
    // Tested here as well, so the method does not depend on PlacesAutocomplete having checked the
    // key before calling it.
    if (!KeyAccepted(request))
        return HttpServerReply::Text(200, R"({"predictions":[],"status":"REQUEST_DENIED"})", "application/json");
    const std::string typed = Lower(Parameter(request.query, "input"));
    std::string predictions;
    for (const auto& street : kStreets) {
        const std::string line = std::string(street.number) + " " + street.route;
        // Unlike the postcode search, this matches anywhere in the whole line and ignores case:
        // "fenwick" finds three streets and "london" two. Empty input is ruled out first, because
        // find would report it in every line.
        if (typed.empty() || Lower(line + ", " + street.town + ", UK").find(typed) == std::string::npos) continue;
        if (!predictions.empty()) predictions += ",";
        // The terms run from the street line to the town to the country, so a reader can take the
        // parts without splitting the description.
        predictions += "{\"description\":" + JsonText(line + ", " + street.town + ", UK") +
                       ",\"place_id\":" + JsonText(street.placeId) + ",\"terms\":[{\"value\":" + JsonText(line) +
                       "},{\"value\":" + JsonText(street.town) + "},{\"value\":\"UK\"}]}";
    }
    return HttpServerReply::Text(
        200,
        "{\"predictions\":[" + predictions + "],\"status\":\"" + (predictions.empty() ? "ZERO_RESULTS" : "OK") + "\"}",
        "application/json");
}

// Turns a place id from a suggestion into separate address parts: number, route, town and
// postcode. The id must match exactly, and an unknown or empty one ends in NOT_FOUND, again with
// HTTP status 200.
HttpServerReply Backend::PlacesDetails(const HttpServerRequest& request) const {
    if (!KeyAccepted(request)) return HttpServerReply::Text(200, R"({"status":"REQUEST_DENIED"})", "application/json");
    const std::string id = Parameter(request.query, "placeid");
    for (const auto& street : kStreets) {
        if (id != street.placeId) continue;
        // The extra prefix type tells the caller that a postcode such as "ZE1" is incomplete.
        std::string postalTypes = street.partial ? R"(["postal_code","postal_code_prefix"])" : R"(["postal_code"])";
        // Starting from a std::string makes each following + a string concatenation; two literals
        // alone could not be added.
        std::string body = std::string("{\"result\":{\"address_components\":[") +
                           "{\"long_name\":" + JsonText(street.number) + ",\"short_name\":" + JsonText(street.number) +
                           ",\"types\":[\"street_number\"]}," + "{\"long_name\":" + JsonText(street.route) +
                           ",\"short_name\":" + JsonText(street.route) + ",\"types\":[\"route\"]}," +
                           "{\"long_name\":" + JsonText(street.town) + ",\"short_name\":" + JsonText(street.town) +
                           ",\"types\":[\"postal_town\"]}," + "{\"long_name\":" + JsonText(street.postcode) +
                           ",\"short_name\":" + JsonText(street.postcode) + ",\"types\":" + postalTypes +
                           "}]},\"status\":\"OK\"}";
        return HttpServerReply::Text(200, body, "application/json");
    }
    return HttpServerReply::Text(200, R"({"status":"NOT_FOUND"})", "application/json");
}

}  // namespace sim
