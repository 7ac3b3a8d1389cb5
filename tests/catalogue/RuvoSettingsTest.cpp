/*
 * Reads the settings record from JSON and checks the look-ups over its list of markets, by locale
 * name and by country, and the date and time spans of the maintenance window. Each test parses its
 * own record from a literal, so no state passes between them. Texts meant to be rejected go
 * straight to platform::FromJson, because the Read helper expects success.
 */
#include "catalogue/RuvoSettings.h"

#include "platform/Json.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

using zelto::RuvoSettings;

// ASSERT_TRUE cannot be used here, since it returns without a value and this function has to
// return one.
RuvoSettings Read(const std::string& json) {
    auto read = platform::FromJson<RuvoSettings>(json);
    EXPECT_TRUE(read) << read.error().message;
    return read.value();
}

// The order matters: fr-ca stands before en-ca and is the shown one of the two. The spelling
// "defaultlocale" and the upper-case EN-US are there to show that keys and market names match
// without regard to case.
const char* kMarkets = R"({"defaultlocale":"en-GB","Locales":[
    {"LocaleName":"EN-US","Shown":true,"DataVersion":3},
    {"LocaleName":"fr-ca","Shown":true},
    {"LocaleName":"en-ca","Shown":false},
    {"LocaleName":"de-de","Shown":true,"ServiceType":3,"CharectorSetVersion":null}]})";

TEST(RuvoSettingsTest, MarketsAreComparedInLowerCase) {
    auto s = Read(kMarkets);
    EXPECT_TRUE(s.LocaleExists("en-us"));
    EXPECT_TRUE(s.LocaleExists("EN-us"));
    EXPECT_FALSE(s.LocaleExists("en-ca")) << "not shown";
    EXPECT_FALSE(s.LocaleExists(std::nullopt));
    ASSERT_NE(s.GetSettingLocale("en-ca"), nullptr) << "found whether shown or not";
    EXPECT_EQ(s.GetSettingLocale("EN-US")->DataVersion, 3);
    EXPECT_EQ(s.GetSettingLocale("xx-xx"), nullptr);
    EXPECT_EQ(s.GetSettingLocale("de-de")->ServiceType, zelto::ServiceType::TURKEY);
    // An explicit null reads like a missing key and leaves the field empty.
    EXPECT_FALSE(s.GetSettingLocale("de-de")->CharectorSetVersion.has_value());
}

TEST(RuvoSettingsTest, CountryLookUps) {
    auto s = Read(kMarkets);
    // Hidden markets are included here, unlike in LocaleExists, and the names come back in lower
    // case.
    EXPECT_EQ(s.GetLocalesByCountry("ca"), (std::vector<std::string>{"fr-ca", "en-ca"}));
    EXPECT_EQ(s.GetLocalesByCountry("us"), (std::vector<std::string>{"en-us"}));
    EXPECT_EQ(s.GetLocalesByCountry("").size(), 4u) << "an empty country matches every hyphen";
    EXPECT_TRUE(s.GetLocalesByCountry("se").empty());
    EXPECT_EQ(s.GetDefaultLocaleByCountry("ca"), "fr-ca") << "the first shown one";
    // The fallback is returned exactly as the settings spell it, not in lower case like the names
    // from the list.
    EXPECT_EQ(s.GetDefaultLocaleByCountry("se"), "en-GB");
    EXPECT_EQ(s.GetDefaultLocaleByCountry(std::nullopt), "en-GB");
}

TEST(RuvoSettingsTest, WithoutAMarketListNothingMatches) {
    auto s = Read(R"({"DefaultLocale":"en-us"})");
    EXPECT_FALSE(s.Locales.has_value());
    EXPECT_FALSE(s.LocaleExists("en-us"));
    EXPECT_TRUE(s.GetLocalesByCountry("us").empty());
    EXPECT_EQ(s.GetDefaultLocaleByCountry("us"), "en-us");
}

TEST(RuvoSettingsTest, MaintenanceWindowAndItsTexts) {
    auto s = Read(R"({"MaintenanceDate":"2019-05-07T00:00:00","MaintenanceStartTime":"22:30:00",
                      "MaintenanceEndTime":"1.02:00:00.5000000","FlagsAsset":{"Url":"f.glb","Version":4}})");
    ASSERT_TRUE(s.MaintenanceDate && s.MaintenanceStartTime && s.MaintenanceEndTime);
    using namespace std::chrono;
    EXPECT_EQ(s.MaintenanceDate->value, year_month_day(2019y / May / 7d));
    EXPECT_EQ(s.MaintenanceStartTime->value, hours(22) + minutes(30));
    // The span reads as days.hours:minutes:seconds: 1 day and 2 hours make 26 hours, and the half
    // second is dropped. Formatting turns 26 hours back into "1.02:00:00".
    EXPECT_EQ(s.MaintenanceEndTime->value, hours(26));
    EXPECT_EQ(zelto::FormatTimeSpan(s.MaintenanceStartTime->value), "22:30:00");
    EXPECT_EQ(zelto::FormatTimeSpan(s.MaintenanceEndTime->value), "1.02:00:00");
    EXPECT_EQ(s.FlagsAsset->Version, 4);

    auto without = Read(R"({"MaintenanceDate":"2019-05-07"})");
    EXPECT_FALSE(without.MaintenanceStartTime.has_value());
    // Hours above 23 have to be written with a day part, so "25:00:00" fails, as do a date in
    // another format and a bare number. One bad field fails the whole record.
    for (const char* bad : {R"({"MaintenanceDate":"07.05.2019"})", R"({"MaintenanceStartTime":"25:00:00"})",
                            R"({"MaintenanceStartTime":12})"}) {
        EXPECT_FALSE(platform::FromJson<RuvoSettings>(bad)) << bad;
    }
}

}  // namespace
