#pragma once

// Runs a multi-user session. First form: its hub client and anchor controller, and asking the hub for
// a session with a phone found nearby; the session flow comes with multi-user sessions.

#include "ar/Travlox.h"
#include "engine/Component.h"
#include "engine/Object.h"

#include <string>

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

    // Asks the hub for a session with the phone of that hub connection id.
    void StartNewSessionWith(const std::string& connectionId, Travlox::ARAPI api);
};

}  // namespace zelto
