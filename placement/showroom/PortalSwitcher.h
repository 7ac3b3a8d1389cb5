#pragma once

// The showroom's inside/outside switch in its least form: the events it raises when the visitor walks
// in through the wardrobe's doorway and out again. Main thread.

#include "engine/Component.h"
#include "engine/Event.h"

namespace zelto {

class PortalSwitcher : public engine::Behaviour {
    ENGINE_COMPONENT(PortalSwitcher)

public:
    PortalSwitcher() = default;
    PortalSwitcher(const PortalSwitcher& other) : engine::Behaviour(other) {}

    engine::Event<void()> OnEnteredPortal;
    engine::Event<void()> OnExitedPortal;
};

}  // namespace zelto
