#pragma once

// Installs recording stand-ins of the analytics SDK and the event-hit client while it lives, and puts
// fresh default ones back when it goes, so no test sees another's events.

#include "platform/Analytics.h"

#include <memory>
#include <string>
#include <vector>

namespace zelto::test {

class AnalyticsCapture {
public:
    AnalyticsCapture() {
        platform::Analytics::Install(analytics);
        platform::EventHitClient::Install(hits);
    }
    ~AnalyticsCapture() {
        platform::Analytics::Install(nullptr);
        platform::EventHitClient::Install(nullptr);
    }
    AnalyticsCapture(const AnalyticsCapture&) = delete;
    AnalyticsCapture& operator=(const AnalyticsCapture&) = delete;

    const std::vector<platform::AnalyticsEvent>& events() const { return analytics->events(); }
    void Clear() { analytics->Clear(); }

    std::shared_ptr<platform::RecordingAnalytics> analytics = std::make_shared<platform::RecordingAnalytics>();
    std::shared_ptr<platform::RecordingEventHits> hits = std::make_shared<platform::RecordingEventHits>();
};

}  // namespace zelto::test
