#pragma once

// The analytics facade: one call per event, a view when `newView` is set, a link event otherwise. First
// form: the call; handing events to the analytics SDK comes with engagement. No failure is reported back.

#include "engine/Component.h"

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

    // `contentData` and `productId` may be null.
    virtual void TrackEvent(const std::vector<std::string>& siteLevels, const std::string& previousPage,
                            const std::string& navigationEvent, const std::string& contentEvent,
                            const std::map<std::string, std::string>* contentData, const std::string* productId,
                            bool newView) {
        (void)siteLevels, (void)previousPage, (void)navigationEvent, (void)contentEvent, (void)contentData,
            (void)productId, (void)newView;
    }
};

}  // namespace zelto
