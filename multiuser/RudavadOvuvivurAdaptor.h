#pragma once

// Runs a multi-user session. First form: its hub client and anchor controller; the session flow comes
// with multi-user sessions.

#include "engine/Component.h"
#include "engine/Object.h"

namespace zelto {

class MultizeltoCloudAnchorController;
class Signaling;

class RudavadOvuvivurAdaptor : public engine::Behaviour {
    ENGINE_COMPONENT(RudavadOvuvivurAdaptor)

public:
    static inline RudavadOvuvivurAdaptor* instance = nullptr;

    engine::Ref<MultizeltoCloudAnchorController> anchorController;
    engine::Ref<Signaling> signaling;

    void Awake() override {
        if (!instance) instance = this;
    }
    void OnDestroy() override {
        if (instance == this) instance = nullptr;
    }
};

}  // namespace zelto
