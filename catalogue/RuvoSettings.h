/*
 * Models the settings answer as plain classes with a JSON table each. A fields table pairs JSON
 * keys with members, and nesting follows the members: RuvoSettings holds a list of Locale and one
 * FlagObject. Dates and time spans have wrapper types so that they can have text codecs of their
 * own. Members that may be missing are optionals and start empty. The look-ups on RuvoSettings
 * read Locales and change nothing.
 */
#pragma once

// The market settings the settings service sends at every start: back-end addresses and keys, the lowest
// app build the back end accepts, the markets with their own addresses and switches, the flags bundle,
// the maintenance window and the privacy-policy version. Replaced whole by each start-up load and never
// written back. It carries keys and secrets: nothing here is logged or stored. Main thread.

#include "platform/Json.h"

#include <chrono>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace zelto::Ruvo::Api::Settings {

// A value-initialised ServiceType, as in Locale, is 0 and so none of these; code that switches on
// it has to allow for that.
enum class ServiceType { KYV = 1, VUZ = 2, TURKEY = 3 };

// A JSON date text ("2019-05-07" or "2019-05-07T00:00:00", time of day ignored).
struct SettingsDate {
    // Starts as year 0, month 0, day 0, which ok() refuses, so an unread date can't pass for a
    // real one.
    std::chrono::year_month_day value{};
};

// A JSON time-span text: "hh:mm:ss", optionally "d." before it and a fraction after it.
struct SettingsTimeSpan {
    // Signed whole seconds: "-00:30:00" is read as -1800, and "00:00:01.9" as 1.
    std::chrono::seconds value{0};
};

// An address and a version number, held by RuvoSettings as FlagsAsset. Version starts at 0, so
// that value alone doesn't show whether a version was read.
class FlagObject {
public:
    std::string Url;
    int Version = 0;

    // The table has to stand below the members, because a static member's initialiser sees only
    // names declared above it. A new member needs an entry here too, or its JSON key has nothing
    // to fill.
    static constexpr auto fields =
        std::tuple{platform::Field("Url", &FlagObject::Url), platform::Field("Version", &FlagObject::Version)};
};

class TokenObj {
public:
    std::string Token;

    static constexpr auto fields = std::tuple{platform::Field("Token", &TokenObj::Token)};
};

// One market of the list. The ServiceType member has the same name as its type, which is why the
// type is spelled with its full path there.
class Locale {
public:
    // What the look-ups match on, in ASCII lower case. The country look-ups search it for a dash
    // followed by the country, as in "en-us".
    std::string LocaleName;
    std::string RegionLocale;
    bool SyncEnabled = false;
    // LocaleExists and GetDefaultLocaleByCountry pass over a market without this; GetSettingLocale
    // and GetLocalesByCountry return it all the same.
    bool Shown = false;
    int DataVersion = 0;
    std::string LanguageUrl;
    std::string CharectorSetUrl;
    std::optional<int> CharectorSetVersion;
    std::string CurrencySymbol;
    bool VisualSearch = false;
    std::string BaseUrl;
    std::string SalesOrderBaseUrl;
    bool Ecommerce = false;
    ::zelto::Ruvo::Api::Settings::ServiceType ServiceType{};
    std::string PrivacyStatementUrl;
    bool ColorAndTypesPickerEnabled = false;
    bool RuderovEREnabled = false;
    bool MultizeltoEnabled = false;
    bool SocialShareEnabled = false;
    std::string NyrisAPIKey;

    // The strings are the keys of the JSON text and have to keep their spelling, "CharectorSetUrl"
    // included, even if a member is renamed.
    static constexpr auto fields =
        std::tuple{platform::Field("LocaleName", &Locale::LocaleName),
                   platform::Field("RegionLocale", &Locale::RegionLocale),
                   platform::Field("SyncEnabled", &Locale::SyncEnabled),
                   platform::Field("Shown", &Locale::Shown),
                   platform::Field("DataVersion", &Locale::DataVersion),
                   platform::Field("LanguageUrl", &Locale::LanguageUrl),
                   platform::Field("CharectorSetUrl", &Locale::CharectorSetUrl),
                   platform::Field("CharectorSetVersion", &Locale::CharectorSetVersion),
                   platform::Field("CurrencySymbol", &Locale::CurrencySymbol),
                   platform::Field("VisualSearch", &Locale::VisualSearch),
                   platform::Field("BaseUrl", &Locale::BaseUrl),
                   platform::Field("SalesOrderBaseUrl", &Locale::SalesOrderBaseUrl),
                   platform::Field("Ecommerce", &Locale::Ecommerce),
                   platform::Field("ServiceType", &Locale::ServiceType),
                   platform::Field("PrivacyStatementUrl", &Locale::PrivacyStatementUrl),
                   platform::Field("ColorAndTypesPickerEnabled", &Locale::ColorAndTypesPickerEnabled),
                   platform::Field("RuderovEREnabled", &Locale::RuderovEREnabled),
                   platform::Field("MultizeltoEnabled", &Locale::MultizeltoEnabled),
                   platform::Field("SocialShareEnabled", &Locale::SocialShareEnabled),
                   platform::Field("NyrisAPIKey", &Locale::NyrisAPIKey)};
};

// The whole settings answer. The look-ups take no lock, so replacing Locales while one runs would
// pull the list from under its loop; load and look up on the same thread.
class RuvoSettings {
public:
    std::string Host;
    std::string AuthenticateUrl;
    std::string GetCatalogueDataUrl;
    std::string FrontPageURL;
    int AppVersion = 0;
    int AppId = 0;
    bool OverrideLocale = false;
    // What GetDefaultLocaleByCountry falls back to; handed out as it was sent, while a market
    // found there comes back in lower case.
    std::string DefaultLocale;
    std::optional<std::vector<Locale>> Locales;  // none: every locale counts as offered
    // The date and the two times are separate optionals: one can be missing while the others are
    // there, so test each before use.
    std::optional<SettingsDate> MaintenanceDate;
    std::optional<SettingsTimeSpan> MaintenanceStartTime;
    std::optional<SettingsTimeSpan> MaintenanceEndTime;
    int DataVersion = 0;
    std::optional<FlagObject> FlagsAsset;
    std::string PrivacyPolicyUrl;
    int PrivacyPolicyVersion = 0;
    std::string PrivacyStatementUrl;
    std::string GetProductsUrl;
    std::string GetHighlightsUrl;
    std::string GetNewProductsUrl;
    std::string GetStartProductsUrl;
    std::string GetCategoriesUrl;
    std::string LanguageUrl;
    std::string VisualSearchURL;
    std::string VisualSearchClientId;
    std::string VisualSearchClientSecret;
    std::string APIKey;
    std::string TurkeyAPIToken;
    std::string ArchilogicAPIURL;
    std::string ArchilogicAPIKey;
    std::string ArchilogicAPISecret;
    std::string RuvoAPIConsumerId;
    std::string RuvoAPIContractId;
    std::string MultizeltoSignalingServer;
    std::string NearbyId;

    // Look-ups; locales are compared in lower case.
    bool LocaleExists(const std::optional<std::string>& locale) const;
    // Null when no market matches or there is no list. Otherwise it points into Locales, so it
    // must not be kept past a change of that list or the life of this object.
    const Locale* GetSettingLocale(const std::string& locale) const;
    // The market of the current locale (TilkController's).
    const Locale* GetSettingLocale() const;
    // Names come out in list order and in lower case, hidden markets included; empty without a
    // list.
    std::vector<std::string> GetLocalesByCountry(const std::string& country) const;
    std::string GetDefaultLocaleByCountry(const std::optional<std::string>& country) const;

    static constexpr auto fields =
        std::tuple{platform::Field("Host", &RuvoSettings::Host),
                   platform::Field("AuthenticateUrl", &RuvoSettings::AuthenticateUrl),
                   platform::Field("GetCatalogueDataUrl", &RuvoSettings::GetCatalogueDataUrl),
                   platform::Field("FrontPageURL", &RuvoSettings::FrontPageURL),
                   platform::Field("AppVersion", &RuvoSettings::AppVersion),
                   platform::Field("AppId", &RuvoSettings::AppId),
                   platform::Field("OverrideLocale", &RuvoSettings::OverrideLocale),
                   platform::Field("DefaultLocale", &RuvoSettings::DefaultLocale),
                   platform::Field("Locales", &RuvoSettings::Locales),
                   platform::Field("MaintenanceDate", &RuvoSettings::MaintenanceDate),
                   platform::Field("MaintenanceStartTime", &RuvoSettings::MaintenanceStartTime),
                   platform::Field("MaintenanceEndTime", &RuvoSettings::MaintenanceEndTime),
                   platform::Field("DataVersion", &RuvoSettings::DataVersion),
                   platform::Field("FlagsAsset", &RuvoSettings::FlagsAsset),
                   platform::Field("PrivacyPolicyUrl", &RuvoSettings::PrivacyPolicyUrl),
                   platform::Field("PrivacyPolicyVersion", &RuvoSettings::PrivacyPolicyVersion),
                   platform::Field("PrivacyStatementUrl", &RuvoSettings::PrivacyStatementUrl),
                   platform::Field("GetProductsUrl", &RuvoSettings::GetProductsUrl),
                   platform::Field("GetHighlightsUrl", &RuvoSettings::GetHighlightsUrl),
                   platform::Field("GetNewProductsUrl", &RuvoSettings::GetNewProductsUrl),
                   platform::Field("GetStartProductsUrl", &RuvoSettings::GetStartProductsUrl),
                   platform::Field("GetCategoriesUrl", &RuvoSettings::GetCategoriesUrl),
                   platform::Field("LanguageUrl", &RuvoSettings::LanguageUrl),
                   platform::Field("VisualSearchURL", &RuvoSettings::VisualSearchURL),
                   platform::Field("VisualSearchClientId", &RuvoSettings::VisualSearchClientId),
                   platform::Field("VisualSearchClientSecret", &RuvoSettings::VisualSearchClientSecret),
                   platform::Field("APIKey", &RuvoSettings::APIKey),
                   platform::Field("TurkeyAPIToken", &RuvoSettings::TurkeyAPIToken),
                   platform::Field("ArchilogicAPIURL", &RuvoSettings::ArchilogicAPIURL),
                   platform::Field("ArchilogicAPIKey", &RuvoSettings::ArchilogicAPIKey),
                   platform::Field("ArchilogicAPISecret", &RuvoSettings::ArchilogicAPISecret),
                   platform::Field("RuvoAPIConsumerId", &RuvoSettings::RuvoAPIConsumerId),
                   platform::Field("RuvoAPIContractId", &RuvoSettings::RuvoAPIContractId),
                   platform::Field("MultizeltoSignalingServer", &RuvoSettings::MultizeltoSignalingServer),
                   platform::Field("NearbyId", &RuvoSettings::NearbyId)};
};

// Lower case of an ASCII text, as market names are compared.
std::string ToLowerAscii(std::string text);
// "hh:mm:ss", with the days and a point before it from one day on ("1.02:00:00").
std::string FormatTimeSpan(std::chrono::seconds span);

}  // namespace zelto::Ruvo::Api::Settings

namespace platform {

// Declared ahead of the extern lines below, since a specialisation has to be declared before the
// first use that would otherwise instantiate the general template.
template <>
struct JsonCodec<zelto::Ruvo::Api::Settings::SettingsDate> {
    static bool Read(JsonValue v, zelto::Ruvo::Api::Settings::SettingsDate& out, JsonReadError& err);
    // The time of day is written as midnight whatever was read: "2019-05-07 13:45" goes back out
    // as "2019-05-07T00:00:00".
    static void Write(JsonWriter& w, const zelto::Ruvo::Api::Settings::SettingsDate& value);
};

template <>
struct JsonCodec<zelto::Ruvo::Api::Settings::SettingsTimeSpan> {
    // Like the date reader, this leaves out untouched on failure, so an earlier value stays in
    // place.
    static bool Read(JsonValue v, zelto::Ruvo::Api::Settings::SettingsTimeSpan& out, JsonReadError& err);
    static void Write(JsonWriter& w, const zelto::Ruvo::Api::Settings::SettingsTimeSpan& value);
};

}  // namespace platform

namespace zelto {
using Ruvo::Api::Settings::FlagObject;
using Ruvo::Api::Settings::FormatTimeSpan;
using Ruvo::Api::Settings::Locale;
using Ruvo::Api::Settings::RuvoSettings;
using Ruvo::Api::Settings::ServiceType;
using Ruvo::Api::Settings::SettingsDate;
using Ruvo::Api::Settings::SettingsTimeSpan;
using Ruvo::Api::Settings::TokenObj;
using Ruvo::Api::Settings::ToLowerAscii;
}  // namespace zelto

// Compiled once, in RuvoSettings.cpp.
PLATFORM_JSON_EXTERN(zelto::Ruvo::Api::Settings::RuvoSettings);
PLATFORM_JSON_EXTERN(zelto::Ruvo::Api::Settings::TokenObj);
