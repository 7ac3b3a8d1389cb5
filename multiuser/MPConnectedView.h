#pragma once

// First form of the multi-user connected view, with the event that ends a multi-user relocalisation.

#include "core/State.h"
#include "engine/Event.h"

namespace zelto {

class MPConnectedView : public State {
    ENGINE_COMPONENT(MPConnectedView)

public:
    static inline engine::Event<void()> OnEndRelocalization;
};

}  // namespace zelto
