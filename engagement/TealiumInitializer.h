#pragma once

// The analytics facade: one call per event, a view when `newView` is set, a link event otherwise. First
// form: the call hands the event to the analytics SDK as it stands; the SDK's set-up and the campaign
// links come with engagement. No failure is reported back.

#include "engine/Component.h"
#include "platform/Analytics.h"

#include <map>
#include <string>
#include <vector>

namespace zelto {

class TealiumInitializer : public engine::Behaviour {
    ENGINE_COMPONENT(TealiumInitializer)

public:
    static inline TealiumInitializer* Instance = nullptr;

    void Awake() override {
        if (!Instance) Instance = this;
    }
    void OnDestroy() override {
        if (Instance == this) Instance = nullptr;
    }

    // The address followed by the app's campaign tracking query, with the product id as content when given.
    // First form: the campaign's values come with engagement.
    static std::string GetUrlInfo(const std::string& url, const std::string& productId) {
        std::string out = url + (url.find('?') == std::string::npos ? "?" : "&") + "utm_source=app&utm_medium=ar";
        if (!productId.empty()) out += "&utm_content=" + productId;
        return out;
    }

    // `contentData` and `productId` may be null.
    virtual void TrackEvent(const std::vector<std::string>& siteLevels, const std::string& previousPage,
                            const std::string& navigationEvent, const std::string& contentEvent,
                            const std::map<std::string, std::string>* contentData, const std::string* productId,
                            bool newView) {
        platform::AnalyticsEvent event{newView, siteLevels, previousPage, navigationEvent, contentEvent, {}, {}};
        if (contentData) event.contentData = *contentData;
        if (productId) event.productId = *productId;
        platform::Analytics::Instance().Track(event);
    }
};

}  // namespace zelto
