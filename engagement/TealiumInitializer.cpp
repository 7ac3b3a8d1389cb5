/*
 * Builds the flat list of pairs for an analytics event, passes it to Tealium as a view or a link
 * event, and extends shop addresses with campaign parameters. Awake fixes the platform and the
 * version prefix; GetSegmentation joins them on each call with the current locale, market number
 * and orientation. TrackEvent appends the event's own pairs, so Awake has to run first for the
 * platform and version to be filled in.
 */
#include "engagement/TealiumInitializer.h"

#include "catalogue/ApiV2.h"
#include "catalogue/RuvoSettings.h"
#include "catalogue/WebAPI.h"
#include "core/Debug.h"
#include "core/TilkController.h"
#include "engagement/Tealium.h"
#include "engine/Application.h"
#include "platform/HttpClient.h"

namespace zelto {
namespace {

constexpr bool kDebugBuild = ZELTO_DEBUG_BUILD != 0;

// Empty parts are kept, and text without the separator comes back as one part: "en-us" gives "en"
// and "us", "en-" gives "en" and an empty part.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t at = text.find(separator); at != std::string::npos; at = text.find(separator, start)) {
        parts.push_back(text.substr(start, at - start));
        start = at + 1;
    }
    parts.push_back(text.substr(start));
    return parts;
}

int MarketAppVersion() {
    auto& api = WebAPI::Instance().api;
    return api && api->Settings() ? api->Settings()->AppVersion : 0;
}

}  // namespace

void TealiumInitializer::Awake() {
    if (Instance && Instance != this) {
        Debug::LogError()("Only one instance of this class is allowed.");
        return;
    }
    Instance = this;
    platform = "android";
    if (kDebugBuild) {
        version = "dev";
    } else {
        auto number = engine::Resources::LoadText("versionNumber");
        // The prefix ends in "|" because GetSegmentation appends the market number: "3.2" with
        // AppVersion 41 is sent as "v3.2|41".
        version = "v" + (number ? *number : std::string()) + "|";
    }
}

void TealiumInitializer::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

platform::AnalyticsData TealiumInitializer::GetSegmentation() const {
    std::string locale = TilkController::instance ? TilkController::instance->Locale() : std::string();
    auto parts = Split(locale, '-');
    // Exactly two parts are needed: "en-us" gives country "us" and language "en", while
    // "zh-hans-cn" or a missing locale is reported as "UN" and "un".
    bool split = parts.size() == 2;
    bool landscape = engine::Screen::orientation == engine::ScreenOrientation::LandscapeLeft;
    return {{"site_platform", platform},
            {"version", version + std::to_string(MarketAppVersion())},
            {"visit_country", split ? parts[1] : "UN"},
            {"visit_language", split ? parts[0] : "un"},
            {"connection_status", "online"},
            {"device_orientation", landscape ? "landscape" : "portrait"},
            {"environment", kDebugBuild ? "dev" : "prod"}};
}

void TealiumInitializer::TrackEvent(const std::vector<std::string>& siteLevels, const std::string& previousPage,
                                    const std::string& navigationEvent, const std::string& contentEvent,
                                    const platform::AnalyticsData& contentData, const std::string& productId,
                                    bool newView) {
    platform::AnalyticsData data = GetSegmentation();
    std::string pageName;
    // Levels are numbered from 1 and joined with ">": the levels "a" and "b" give site_level_1,
    // site_level_2 and the page name "a>b".
    for (size_t i = 0; i < siteLevels.size(); ++i) {
        data.emplace_back("site_level_" + std::to_string(i + 1), siteLevels[i]);
        pageName += (i ? ">" : "") + siteLevels[i];
    }
    data.emplace_back("page_name", pageName);
    if (!previousPage.empty()) data.emplace_back("previous_page_name", previousPage);
    if (!navigationEvent.empty()) data.emplace_back("navigation_event", navigationEvent);
    if (!contentEvent.empty()) data.emplace_back("content_event", contentEvent);
    // The extra pairs are appended without a search for equal keys, so a key used above would
    // appear twice.
    data.insert(data.end(), contentData.begin(), contentData.end());
    if (!productId.empty()) data.emplace_back("product_ids", productId);
    if (newView)
        Tealium::TrackView("zelto", data);
    else
        Tealium::TrackEvent("zelto", data);
}

std::string TealiumInitializer::GetUrlInfo(const std::string& url, const std::string& productId) {
    // Shop addresses may carry a query of their own, and product ids are outside text.
    std::string out = url + (url.find('?') == std::string::npos ? "?" : "&");
    out += "utm_source=zelto_app&utm_medium=app&utm_campaign=zelto_app";
    // Encoding keeps a "&" or "=" inside the id from being read as the start of another parameter.
    if (!productId.empty()) out += "&utm_content=" + platform::UrlEncode(productId);
    out += "&utm_term=interaction";
    return out;
}

}  // namespace zelto
