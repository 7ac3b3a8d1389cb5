/*
 * Derives the locale, such as "de-at", from the environment's locale variables and checks it
 * against the market settings once these are loaded. The parameterless APILocale reads the device
 * and hands the lowered values to the two-argument overload, which also stores them in the shared
 * Language and Country.
 */
#include "engagement/iOSLocale.h"

#include "catalogue/ApiV2.h"
#include "catalogue/RuvoSettings.h"
#include "catalogue/WebAPI.h"
#include "engine/StaticResets.h"

#include <cctype>
#include <cstdlib>

namespace zelto {
namespace {

[[maybe_unused]] const bool kStaticsReset = engine::StaticResets::Add([] {
    iOSLocale::Language = "en";
    iOSLocale::Country = "us";
});

std::string Lower(std::string s) {
    // std::tolower is undefined for negative values, hence the cast to unsigned char.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The desktop's locale setting, as "ll_CC.codeset"; empty when none is set.
std::string DeviceLocale() {
    // LC_ALL comes first because it overrides the other two by POSIX rules; a variable that is set
    // but empty is passed over.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value) return value;
    }
    return {};
}

}  // namespace

std::pair<std::string, std::string> iOSLocale::AndroidLocaleString() {
    std::pair<std::string, std::string> out{"en", "us"};
    std::string raw = DeviceLocale();
    // Cuts the codeset and modifier: "de_AT.UTF-8" becomes "de_AT".
    std::string tag = raw.substr(0, raw.find_first_of(".@"));
    auto sep = tag.find_first_of("_-");
    // Only a two-letter language with at least two characters after the separator is taken. "C"
    // has no separator and "fil_PH" has it at index 3, so both keep en and us.
    if (sep == 2 && tag.size() >= 5 && std::isalpha(static_cast<unsigned char>(tag[0]))) {
        out.first = tag.substr(0, 2);
        out.second = tag.substr(3, 2);
    }
    return out;
}

std::string iOSLocale::APILocale() {
    auto [language, country] = AndroidLocaleString();
    return APILocale(Lower(language), Lower(country));
}

std::string iOSLocale::APILocale(const std::string& language, const std::string& country) {
    std::string locale = language + "-" + country;
    // Stored before the market check, so both change even when the result is empty.
    Language = language;
    Country = country;
    auto& api = WebAPI::Instance().api;
    if (api && api->Settings()) return api->Settings()->LocaleExists(locale) ? locale : std::string();
    return locale;
}

}  // namespace zelto
