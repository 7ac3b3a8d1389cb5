#pragma once

// The analytics SDK and the event-hit client. A desktop sends nothing anywhere, so the stand-ins
// installed by default record what they are given, for tests and the trace. Main thread only.
//
// The analytics SDK takes one flat, ordered map of text pairs per event, with its kind ("view" or
// "link"). The event-hit client takes hits of category, action, label and value once tracking started.

#include "engine/Event.h"

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

// Text pairs in the order they were added; the order is part of what is sent.
using AnalyticsData = std::vector<std::pair<std::string, std::string>>;

struct AnalyticsEvent {
    std::string kind;  // "view" or "link"
    AnalyticsData data;

    bool view() const { return kind == "view"; }
    // The value of a key, empty when it is not there.
    std::string Get(std::string_view key) const;
    bool Has(std::string_view key) const;
};

class Analytics {
public:
    virtual ~Analytics() = default;
    // The SDK's one track operation; its first argument is never used by the app, so it is not modelled.
    virtual void Track(const AnalyticsData& data, const std::string& kind) = 0;

    static Analytics& Instance();
    static void Install(std::shared_ptr<Analytics> analytics);
};

class RecordingAnalytics : public Analytics {
public:
    // Raised with every event as it is recorded.
    engine::Event<void(const AnalyticsEvent&)> OnTrack;

    void Track(const AnalyticsData& data, const std::string& kind) override {
        events_.push_back(AnalyticsEvent{kind, data});
        OnTrack.Raise(events_.back());
    }
    const std::vector<AnalyticsEvent>& events() const { return events_; }
    void Clear() { events_.clear(); }

private:
    std::vector<AnalyticsEvent> events_;
};

struct EventHit {
    std::string category;
    std::string action;
    std::string label;
    long long value = 0;
};

class EventHitClient {
public:
    virtual ~EventHitClient() = default;
    virtual void StartTracking() = 0;
    virtual void SendEvent(const EventHit& hit) = 0;

    static EventHitClient& Instance();
    static void Install(std::shared_ptr<EventHitClient> client);
};

class RecordingEventHits : public EventHitClient {
public:
    void StartTracking() override { ++trackingStarts_; }
    void SendEvent(const EventHit& hit) override { hits_.push_back(hit); }

    int trackingStarts() const { return trackingStarts_; }
    const std::vector<EventHit>& hits() const { return hits_; }

private:
    int trackingStarts_ = 0;
    std::vector<EventHit> hits_;
};

}  // namespace platform
