#pragma once

// The analytics SDK: one event per call, a page view or a link event. A desktop sends nothing anywhere,
// so the stand-in installed by default records each event for tests and the trace. Main thread only.

#include "engine/Event.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform {

struct AnalyticsEvent {
    bool view = false;  // a page view; a link event otherwise
    std::vector<std::string> siteLevels;
    std::string previousPage;
    std::string navigationEvent;
    std::string contentEvent;
    std::map<std::string, std::string> contentData;
    std::string productId;
};

class Analytics {
public:
    virtual ~Analytics() = default;
    virtual void Track(const AnalyticsEvent& event) = 0;

    static Analytics& Instance();
    static void Install(std::shared_ptr<Analytics> analytics);
};

class RecordingAnalytics : public Analytics {
public:
    // Raised with every event as it is recorded.
    engine::Event<void(const AnalyticsEvent&)> OnTrack;

    void Track(const AnalyticsEvent& event) override {
        events_.push_back(event);
        OnTrack.Raise(event);
    }
    const std::vector<AnalyticsEvent>& events() const { return events_; }
    void Clear() { events_.clear(); }

private:
    std::vector<AnalyticsEvent> events_;
};

}  // namespace platform
