#pragma once

// The analytics facade: every measured screen and action of the app is one TrackEvent call, which builds
// one flat, ordered map (the seven common keys, the site levels and page name, the optional keys, the
// extra data, the product id) and sends it through the bridge as a view or a link event under the name
// "zelto". GetUrlInfo adds the app's campaign parameters to shop links. Analytics never changes what the
// app does and reports nothing back.
//
// Scene singleton, main thread. Empty texts stand for the absent arguments.

#include "engine/Component.h"
#include "platform/Analytics.h"

#include <string>
#include <vector>

namespace zelto {

class TealiumInitializer : public engine::Behaviour {
    ENGINE_COMPONENT(TealiumInitializer)

public:
    static inline TealiumInitializer* Instance = nullptr;

    // Fixed when the facade wakes.
    std::string platform;
    std::string version;

    void Awake() override;
    void OnDestroy() override;

    // The seven common keys of every event.
    platform::AnalyticsData GetSegmentation() const;
    void TrackEvent(const std::vector<std::string>& siteLevels, const std::string& previousPage,
                    const std::string& navigationEvent, const std::string& contentEvent,
                    const platform::AnalyticsData& contentData, const std::string& productId, bool newView);

    // The address followed by the campaign parameters, joined with "&" when it already has a query; the
    // product id, when given, goes in percent-encoded as "utm_content".
    static std::string GetUrlInfo(const std::string& url, const std::string& productId);
};

}  // namespace zelto
