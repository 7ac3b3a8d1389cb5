// The bag's stored sales-order session: user id, expiry and cookies, kept for the next start.

#include "shop/ShoppingBag.h"

#include "catalogue/WebAPI.h"
#include "core/TilkController.h"
#include "engine/WallClock.h"
#include "shop/SalesOrderService.h"
#include "shop/StoredStringArray.h"

#include <cstdio>

namespace zelto {
namespace {

// The culture's general date-and-time form: "12/28/2026 10:30:00 AM".
std::optional<ShoppingBag::TimePoint> ParseGeneralForm(const std::string& text) {
    int month = 0, day = 0, year = 0, hour = 0, minute = 0, second = 0;
    char half[3] = {};
    int used = 0;
    // The literal text has to match and seven fields have to be read. %n is not counted among
    // them; it records how many characters were used, so text left over after AM or PM is refused.
    if (std::sscanf(text.c_str(), "%d/%d/%d %d:%d:%d %2s%n", &month, &day, &year, &hour, &minute, &second, half,
                    &used) != 7 ||
        static_cast<size_t>(used) != text.size())
        return std::nullopt;
    std::string h(half);
    if ((h != "AM" && h != "PM") || hour < 1 || hour > 12 || month < 1 || month > 12 || day < 1 || day > 31)
        return std::nullopt;
    // Twelve is the odd hour of this clock: 12 AM becomes 0, 12 PM stays 12, and 10 PM becomes 22.
    hour = hour % 12 + (h == "PM" ? 12 : 0);
    char iso[32];
    std::snprintf(iso, sizeof iso, "%04d-%02d-%02d %02d:%02d:%02d", year, month, day, hour, minute, second);
    return engine::WallClock::ParseLocal(iso);
}

}  // namespace

// Each backend has its own stored session, so a test login never replaces a production one. With
// no hub the TEST key is used.
std::string ShoppingBag::StoredKey() {
    auto* hub = TilkController::instance;
    bool prod = hub && hub->ruvoBackend == TilkController::RuvoBackend::PROD;
    return std::string(kStoredKey) + (prod ? "PROD" : "TEST");
}

std::string ShoppingBag::FormatExpiry(TimePoint t) {
    return engine::WallClock::Format(t, "%Y-%m-%d %H:%M:%S");
}

// The form FormatExpiry writes is tried first, then the month-first form with AM or PM.
std::optional<ShoppingBag::TimePoint> ShoppingBag::ParseExpiry(const std::string& text) {
    if (auto written = engine::WallClock::ParseLocal(text)) return written;
    return ParseGeneralForm(text);
}

void ShoppingBag::SetItemsInStoredSettings() {
    Debug::Log()("Storing the sales-order session");
    // Without a user id nothing is written, and an earlier stored session stays as it is.
    if (!_userId || _userId->empty()) return;
    std::string cookies;
    for (const auto& cookie : WebAPI::Instance().salesOrderService->GetCookies()) {
        cookies += (cookies.empty() ? "" : ";") + cookie.Name + "=" + cookie.Value;
    }
    std::string expiry = FormatExpiry(SALES_ORDER_EXPIRY_DATE);
    // Never the cookies: they are the session's keys.
    Debug::Log()("User id: " + *_userId + " Expiry: " + expiry);
    // The order matters: GetItemsInStoredSettings reads these three entries by position.
    StoredStringArray::Set(StoredKey(), {*_userId, expiry, cookies});
}

void ShoppingBag::GetItemsInStoredSettings() {
    Debug::Log()("Reading the stored sales-order session");
    auto entries = StoredStringArray::Get(StoredKey());
    // A missing or undecodable value arrives as an empty list and ends here too, leaving _userId
    // untouched.
    if (entries.size() != 3) return;
    auto expiry = ParseExpiry(entries[1]);
    // An unreadable expiry counts as expired, and so does one equal to the present moment.
    if (!expiry || *expiry <= engine::WallClock::Now()) {
        Debug::Log()("User id: " + entries[0] + " Is not valid: " + entries[1]);
        _userId.reset();
        Report("session", {{"session", "expired"}});
        return;
    }
    Debug::Log()("User id: " + entries[0] + " Valid: " + entries[1]);
    _userId = entries[0];
    auto& service = *WebAPI::Instance().salesOrderService;
    std::string_view rest = entries[2];
    // Takes "a=1;b=2" apart into a=1 and b=2. Empty cookie text gives one part without an equals
    // sign, so no cookie is added.
    while (true) {
        size_t semicolon = rest.find(';');
        std::string_view part = rest.substr(0, semicolon);
        // Only the first equals sign divides name from value, so "t=ab==" gives the name t and the
        // value "ab==".
        size_t equals = part.find('=');
        if (equals != std::string_view::npos) {
            service.AddCookie({std::string(part.substr(0, equals)), std::string(part.substr(equals + 1))});
        }
        if (semicolon == std::string_view::npos) break;
        rest = rest.substr(semicolon + 1);
    }
    Report("session", {{"session", "restored"}, {"user", *_userId}});
}

}  // namespace zelto
