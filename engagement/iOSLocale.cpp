#include "engagement/iOSLocale.h"

#include "engine/StaticResets.h"

#include <cctype>
#include <cstdlib>

namespace zelto {
namespace {

[[maybe_unused]] const bool kStaticsReset = engine::StaticResets::Add([] {
    iOSLocale::Country.clear();
});

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The desktop's locale setting, as "ll_CC.codeset"; empty when none is set.
std::string DeviceLocale() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value) return value;
    }
    return {};
}

}  // namespace

std::string iOSLocale::APILocale() {
    std::string raw = DeviceLocale();
    std::string language = "en", country = "us";
    auto end = raw.find_first_of(".@");
    std::string tag = raw.substr(0, end);
    auto sep = tag.find_first_of("_-");
    if (sep == 2 && tag.size() >= 5 && std::isalpha(static_cast<unsigned char>(tag[0]))) {
        language = Lower(tag.substr(0, 2));
        country = Lower(tag.substr(3, 2));
    }
    Country = country;
    return language + "-" + country;
}

}  // namespace zelto
