#pragma once

// The device's language and country. Main thread.

#include <string>

namespace zelto {

class iOSLocale {
public:
    // The device's country code in lower case, set by APILocale.
    static inline std::string Country;

    // The device locale as language, hyphen, country in lower case ("en-us" when it cannot be read).
    static std::string APILocale();
};

}  // namespace zelto
