#pragma once

// Lights the showroom's lamps one after another on the visitor's first entry, and puts out the entry
// light once the third lamp is lit. Its lamps no longer follow the visitor's zone. Component of the
// showroom; main thread.

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Light.h"
#include "engine/Object.h"
#include "placement/showroom/Lamp.h"
#include "placement/showroom/PortalSwitcher.h"

#include <vector>

namespace zelto {

class LampTurnOn : public engine::Behaviour {
    ENGINE_COMPONENT(LampTurnOn)

public:
    LampTurnOn() = default;
    LampTurnOn(const LampTurnOn& other)
        : engine::Behaviour(other),
          lamps(other.lamps),
          entryLight(other.entryLight),
          turnOnDelay(other.turnOnDelay),
          portalSwitcher(other.portalSwitcher) {}

    std::vector<engine::Ref<Lamp>> lamps;
    engine::Ref<engine::Light> entryLight;
    float turnOnDelay = 0.5f;
    engine::Ref<PortalSwitcher> portalSwitcher;

    void Awake() override;
    void OnDestroy() override;
    void TurnOnLamps();

private:
    engine::Routine TurnOnSequence();

    engine::Connection entered_;
};

}  // namespace zelto
