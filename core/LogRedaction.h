#pragma once

// What the app's log lines show of an address or an answer body. A phone's log is readable by more than
// the app, so keys, tokens and what the user typed about themselves (address, postcode, e-mail, phone,
// name) are written as "[not shown]": query values by their parameter's name, XML element texts and JSON
// string values by their element's or member's name. Everything else is kept, as it is what makes a log
// worth reading. Pure functions; any thread.

#include <string>
#include <string_view>

namespace zelto {

inline constexpr std::string_view kNotShown = "[not shown]";

// True for a parameter, element or member name that names a secret or personal data.
bool IsConcealedName(std::string_view name);
// The address with the values of concealed query parameters replaced.
std::string UrlForLog(std::string_view url);
// The body (XML, JSON or other text) with the texts of concealed elements and members replaced.
std::string BodyForLog(std::string_view body);

}  // namespace zelto
