#pragma once

// The device's language and country, and the app's locale formed from them. Main thread.

#include <string>
#include <utility>

namespace zelto {

class iOSLocale {
public:
    // The last values read (lower case); before any, the defaults, which the catalogue's country
    // fallback reads as they are.
    static inline std::string Language = "en";
    static inline std::string Country = "us";

    // The device's language and country; "en" and "us" when the locale service cannot tell.
    static std::pair<std::string, std::string> AndroidLocaleString();
    // The locale formed from the device, lower case.
    static std::string APILocale();
    // language-country; once the market settings are loaded, empty when no shown market has that name.
    static std::string APILocale(const std::string& language, const std::string& country);
};

}  // namespace zelto
