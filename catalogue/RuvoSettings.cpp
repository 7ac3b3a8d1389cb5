/*
 * Answers questions about markets from the loaded settings, and reads and writes their date and
 * time-span texts. The look-ups walk Locales from the front against lower-cased market names, so
 * list order decides between several matches. The two JSON codecs take the text apart by hand: one
 * that breaks the form fails through err, and out is set only once the checks have passed.
 * FormatTimeSpan produces text that the time-span reader takes back.
 */
#include "catalogue/RuvoSettings.h"

#include "core/TilkController.h"

#include <charconv>

namespace {

bool ParseNumberPart(std::string_view text, int& out) {
    if (text.empty()) return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    // from_chars stops at the first character it can't use, so the end test is what rejects "12a".
    // out may already be written when this returns false.
    return ec == std::errc() && end == text.data() + text.size() && out >= 0;
}

std::string TwoDigits(long long n) {
    std::string s = std::to_string(n);
    return s.size() < 2 ? "0" + s : s;
}

}  // namespace

namespace zelto::Ruvo::Api::Settings {

std::string FormatTimeSpan(std::chrono::seconds span) {
    long long total = span.count();
    std::string sign = total < 0 ? "-" : "";
    if (total < 0) total = -total;
    // 95400 seconds is 1 day and a rest of 9000, written "1.02:30:00"; below one day the day part
    // is left out, so 1800 is "00:30:00".
    long long days = total / 86400;
    long long rest = total % 86400;
    std::string out = sign;
    if (days > 0) out += std::to_string(days) + ".";
    return out + TwoDigits(rest / 3600) + ":" + TwoDigits(rest / 60 % 60) + ":" + TwoDigits(rest % 60);
}

std::string ToLowerAscii(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

bool RuvoSettings::LocaleExists(const std::optional<std::string>& locale) const {
    if (!locale || !Locales) return false;
    std::string wanted = ToLowerAscii(*locale);
    for (const auto& market : *Locales) {
        if (market.Shown && ToLowerAscii(market.LocaleName) == wanted) return true;
    }
    return false;
}

const Locale* RuvoSettings::GetSettingLocale(const std::string& locale) const {
    if (!Locales) return nullptr;
    std::string wanted = ToLowerAscii(locale);
    for (const auto& market : *Locales) {
        if (ToLowerAscii(market.LocaleName) == wanted) return &market;
    }
    return nullptr;
}

const Locale* RuvoSettings::GetSettingLocale() const {
    auto* hub = TilkController::instance;
    // Before a controller exists the market of "en-us" is looked up, and the result is still null
    // if the list has none.
    return GetSettingLocale(hub ? hub->Locale() : std::string("en-us"));
}

std::vector<std::string> RuvoSettings::GetLocalesByCountry(const std::string& country) const {
    std::vector<std::string> out;
    if (!Locales) return out;
    // country has to come in lower case, because only the market name is lowered: "us" finds
    // "en-us", "US" finds nothing. The dash keeps a leading language part from matching.
    std::string needle = "-" + country;
    for (const auto& market : *Locales) {
        std::string name = ToLowerAscii(market.LocaleName);
        if (name.find(needle) != std::string::npos) out.push_back(std::move(name));
    }
    return out;
}

std::string RuvoSettings::GetDefaultLocaleByCountry(const std::optional<std::string>& country) const {
    if (!country || !Locales) return DefaultLocale;
    std::string needle = "-" + *country;
    for (const auto& market : *Locales) {
        std::string name = ToLowerAscii(market.LocaleName);
        if (market.Shown && name.find(needle) != std::string::npos) return name;
    }
    return DefaultLocale;
}

}  // namespace zelto::Ruvo::Api::Settings

namespace platform {

using zelto::Ruvo::Api::Settings::SettingsDate;
using zelto::Ruvo::Api::Settings::SettingsTimeSpan;

bool JsonCodec<SettingsDate>::Read(JsonValue v, SettingsDate& out, JsonReadError& err) {
    std::string_view text;
    if (!v.GetString(text)) return err.Fail("expected a date text");
    // The day is all the app uses; a time of day after it is ignored.
    std::string_view day = text.substr(0, text.find_first_of("T "));
    int y = 0, m = 0, d = 0;
    if (day.size() != 10 || day[4] != '-' || day[7] != '-' || !ParseNumberPart(day.substr(0, 4), y) ||
        !ParseNumberPart(day.substr(5, 2), m) || !ParseNumberPart(day.substr(8, 2), d)) {
        return err.Fail("expected a date text");
    }
    std::chrono::year_month_day ymd{std::chrono::year(y), std::chrono::month(static_cast<unsigned>(m)),
                                    std::chrono::day(static_cast<unsigned>(d))};
    // Catches numbers in the right places that form no day, such as 2019-02-30.
    if (!ymd.ok()) return err.Fail("expected a date text");
    out.value = ymd;
    return true;
}

void JsonCodec<SettingsDate>::Write(JsonWriter& w, const SettingsDate& value) {
    const auto& ymd = value.value;
    std::string y = std::to_string(static_cast<int>(ymd.year()));
    auto two = [](unsigned n) { return n < 10 ? "0" + std::to_string(n) : std::to_string(n); };
    w.String(y + "-" + two(static_cast<unsigned>(ymd.month())) + "-" + two(static_cast<unsigned>(ymd.day())) +
             "T00:00:00");
}

bool JsonCodec<SettingsTimeSpan>::Read(JsonValue v, SettingsTimeSpan& out, JsonReadError& err) {
    std::string_view text;
    if (!v.GetString(text)) return err.Fail("expected a time-span text");
    bool negative = !text.empty() && text.front() == '-';
    if (negative) text.remove_prefix(1);
    int days = 0;
    size_t colon = text.find(':');
    size_t dot = text.find('.');
    // A point before the first colon ends the day count; one after it starts a fraction. In
    // "1.02:30:00.5" the first point is taken here and the second cuts the text below.
    if (dot != std::string_view::npos && dot < colon) {
        if (!ParseNumberPart(text.substr(0, dot), days)) return err.Fail("expected a time-span text");
        text.remove_prefix(dot + 1);
    }
    text = text.substr(0, text.find('.'));  // fractions of a second are dropped
    int parts[3] = {0, 0, 0};
    int count = 0;
    while (!text.empty() && count < 3) {
        size_t end = text.find(':');
        if (!ParseNumberPart(text.substr(0, end), parts[count++])) return err.Fail("expected a time-span text");
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    }
    // Two parts are enough, so "08:30" is 8 hours 30 minutes. Text left over after three parts
    // fails, as does an hour of 24, which has to be written as a day.
    if (count < 2 || !text.empty() || parts[0] > 23 || parts[1] > 59 || parts[2] > 59) {
        return err.Fail("expected a time-span text");
    }
    // "1.02:30:00" gives ((1 * 24 + 2) * 60 + 30) * 60 + 0 = 95400. The sum is a long long because
    // a large day count, once in seconds, doesn't fit in an int.
    long long seconds = ((static_cast<long long>(days) * 24 + parts[0]) * 60 + parts[1]) * 60 + parts[2];
    out.value = std::chrono::seconds(negative ? -seconds : seconds);
    return true;
}

void JsonCodec<SettingsTimeSpan>::Write(JsonWriter& w, const SettingsTimeSpan& value) {
    w.String(zelto::Ruvo::Api::Settings::FormatTimeSpan(value.value));
}

}  // namespace platform

PLATFORM_JSON_INSTANTIATE(zelto::Ruvo::Api::Settings::RuvoSettings);
PLATFORM_JSON_INSTANTIATE(zelto::Ruvo::Api::Settings::TokenObj);
