/*
 * Keeps one analytics object and one event-hit client, each starting as a recorder, so Instance
 * has something to dereference. A reference from Instance may dangle after the next Install.
 */
#include "platform/Analytics.h"

namespace platform {
namespace {
std::shared_ptr<Analytics>& InstalledAnalytics() {
    static std::shared_ptr<Analytics> analytics = std::make_shared<RecordingAnalytics>();
    return analytics;
}
std::shared_ptr<EventHitClient>& InstalledEventHits() {
    static std::shared_ptr<EventHitClient> client = std::make_shared<RecordingEventHits>();
    return client;
}
}  // namespace

std::string AnalyticsEvent::Get(std::string_view key) const {
    // The first of duplicate keys wins. Has tells an empty value from a missing key.
    for (auto& [k, v] : data)
        if (k == key) return v;
    return {};
}

bool AnalyticsEvent::Has(std::string_view key) const {
    for (auto& pair : data)
        if (pair.first == key) return true;
    return false;
}

Analytics& Analytics::Instance() {
    return *InstalledAnalytics();
}

void Analytics::Install(std::shared_ptr<Analytics> analytics) {
    // Null installs a fresh recorder with an empty log, which keeps the slot filled.
    InstalledAnalytics() = analytics ? std::move(analytics) : std::make_shared<RecordingAnalytics>();
}

EventHitClient& EventHitClient::Instance() {
    return *InstalledEventHits();
}

void EventHitClient::Install(std::shared_ptr<EventHitClient> client) {
    InstalledEventHits() = client ? std::move(client) : std::make_shared<RecordingEventHits>();
}

}  // namespace platform
