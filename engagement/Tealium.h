#pragma once

// The static bridge to the analytics SDK: a view event or a link event under an event name, with the
// event's pairs. The name goes in under "screen_title" (view) or "link_id" (link), replacing a pair of
// that key. Nothing is sent without a name. Main thread.

#include "platform/Analytics.h"

#include <string>

namespace zelto {

class Tealium {
public:
    static void TrackView(const std::string& name) { TrackView(name, {}); }
    static void TrackView(const std::string& name, const platform::AnalyticsData& data) {
        Send(name, data, "screen_title", "view");
    }
    static void TrackEvent(const std::string& name) { TrackEvent(name, {}); }
    static void TrackEvent(const std::string& name, const platform::AnalyticsData& data) {
        Send(name, data, "link_id", "link");
    }

private:
    static void Send(const std::string& name, const platform::AnalyticsData& data, const char* nameKey,
                     const char* kind);
};

}  // namespace zelto
