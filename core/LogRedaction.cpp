#include "core/LogRedaction.h"

#include <array>
#include <cctype>

namespace zelto {
namespace {

// The name folded to lower-case letters and digits: "Access_Token", "access-token" and "AccessToken" meet.
std::string Folded(std::string_view name) {
    std::string out;
    for (char c : name)
        if (std::isalnum(static_cast<unsigned char>(c)))
            out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool FoldedIsConcealed(const std::string& folded) {
    static constexpr std::array kParts = {"token",   "password", "passwd", "secret",   "apikey",
                                          "cookie",  "salt",     "postal", "postcode", "zipcode",
                                          "address", "email",    "phone",  "mobile",   "street"};
    // Whole names only: a place's names and a suggestion's texts are the address the user typed.
    static constexpr std::array kWhole = {"zip",       "firstname",   "lastname", "fullname",  "careof",  "longname",
                                          "shortname", "description", "value",    "formatted", "vicinity"};
    for (std::string_view part : kParts)
        if (folded.find(part) != std::string::npos) return true;
    for (std::string_view whole : kWhole)
        if (folded == whole) return true;
    return false;
}

bool IsConcealedParameter(std::string_view name) {
    const std::string folded = Folded(name);
    // In an address "key" is an API key and "input" what the user is typing.
    return folded == "key" || folded == "input" || folded == "sig" || folded == "signature" ||
           FoldedIsConcealed(folded);
}

bool IsBlank(std::string_view text) {
    for (char c : text)
        if (!std::isspace(static_cast<unsigned char>(c))) return false;
    return true;
}

// Element texts: "<prefix:Name attrs>text</prefix:Name>" with a concealed local name.
std::string ConcealXmlTexts(std::string_view body) {
    std::string out;
    out.reserve(body.size());
    size_t copied = 0;
    for (size_t at = body.find('<'); at != std::string_view::npos; at = body.find('<', at + 1)) {
        if (at + 1 >= body.size() || body[at + 1] == '/' || body[at + 1] == '?' || body[at + 1] == '!') continue;
        size_t nameEnd = at + 1;
        while (nameEnd < body.size() && !std::isspace(static_cast<unsigned char>(body[nameEnd])) &&
               body[nameEnd] != '>' && body[nameEnd] != '/')
            ++nameEnd;
        const size_t close = body.find('>', nameEnd);
        if (close == std::string_view::npos) break;
        if (body[close - 1] == '/') continue;
        const size_t textEnd = body.find('<', close + 1);
        if (textEnd == std::string_view::npos) break;
        std::string_view qualified = body.substr(at + 1, nameEnd - at - 1);
        std::string_view local =
            qualified.substr(qualified.find(':') == std::string_view::npos ? 0 : qualified.find(':') + 1);
        std::string_view text = body.substr(close + 1, textEnd - close - 1);
        const bool closes = body.substr(textEnd).starts_with("</") && body.substr(textEnd + 2).starts_with(qualified) &&
                            textEnd + 2 + qualified.size() < body.size() && body[textEnd + 2 + qualified.size()] == '>';
        if (!closes || IsBlank(text) || !IsConcealedName(local)) continue;
        out.append(body.substr(copied, close + 1 - copied));
        out.append(kNotShown);
        copied = textEnd;
        at = textEnd - 1;
    }
    out.append(body.substr(copied));
    return out;
}

// The end of the JSON string whose opening quote is at `at` (just past its closing quote).
size_t StringEnd(std::string_view body, size_t at) {
    for (size_t i = at + 1; i < body.size(); ++i) {
        if (body[i] == '\\') {
            ++i;
        } else if (body[i] == '"') {
            return i + 1;
        }
    }
    return body.size();
}

size_t SkipSpace(std::string_view body, size_t at) {
    while (at < body.size() && std::isspace(static_cast<unsigned char>(body[at]))) ++at;
    return at;
}

// Member values: "name": "text" or "name": 123 with a concealed name.
std::string ConcealJsonValues(std::string_view body) {
    std::string out;
    out.reserve(body.size());
    size_t copied = 0;
    size_t at = body.find('"');
    while (at != std::string_view::npos && at < body.size()) {
        const size_t nameEnd = StringEnd(body, at);
        const size_t colon = SkipSpace(body, nameEnd);
        if (colon >= body.size() || body[colon] != ':') {
            at = body.find('"', nameEnd);
            continue;
        }
        const size_t value = SkipSpace(body, colon + 1);
        size_t valueEnd = value;
        if (value < body.size() && body[value] == '"') {
            valueEnd = StringEnd(body, value);
        } else {
            while (valueEnd < body.size() && (std::isdigit(static_cast<unsigned char>(body[valueEnd])) ||
                                              body[valueEnd] == '-' || body[valueEnd] == '+' || body[valueEnd] == '.'))
                ++valueEnd;
        }
        std::string_view name = body.substr(at + 1, nameEnd - at - 2);
        if (valueEnd > value && IsConcealedName(name)) {
            out.append(body.substr(copied, value - copied));
            out += '"';
            out.append(kNotShown);
            out += '"';
            copied = valueEnd;
        }
        at = body.find('"', valueEnd > value ? valueEnd : colon);
    }
    out.append(body.substr(copied));
    return out;
}

}  // namespace

bool IsConcealedName(std::string_view name) {
    return FoldedIsConcealed(Folded(name));
}

std::string UrlForLog(std::string_view url) {
    std::string out;
    // "scheme://user:password@host": the user part goes.
    if (size_t scheme = url.find("://"); scheme != std::string_view::npos) {
        const size_t hostStart = scheme + 3;
        const size_t hostEnd = url.find_first_of("/?#", hostStart);
        const size_t user = url.substr(0, hostEnd).rfind('@');
        if (user != std::string_view::npos && user >= hostStart) {
            out.append(url.substr(0, hostStart));
            out.append(kNotShown);
            url.remove_prefix(user);
        }
    }
    const size_t query = url.find('?');
    if (query == std::string_view::npos) return out.append(url);
    out.append(url.substr(0, query + 1));
    const size_t fragment = url.find('#', query);
    std::string_view rest =
        url.substr(query + 1, fragment == std::string_view::npos ? std::string_view::npos : fragment - query - 1);
    while (true) {
        const size_t amp = rest.find('&');
        std::string_view pair = rest.substr(0, amp);
        const size_t eq = pair.find('=');
        if (eq != std::string_view::npos && IsConcealedParameter(pair.substr(0, eq))) {
            out.append(pair.substr(0, eq + 1));
            out.append(kNotShown);
        } else {
            out.append(pair);
        }
        if (amp == std::string_view::npos) break;
        out += '&';
        rest.remove_prefix(amp + 1);
    }
    if (fragment != std::string_view::npos) out.append(url.substr(fragment));
    return out;
}

std::string BodyForLog(std::string_view body) {
    return ConcealJsonValues(ConcealXmlTexts(body));
}

}  // namespace zelto
