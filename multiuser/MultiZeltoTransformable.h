#pragma once

// The pose publisher of a placed product in a shared room. This form holds the product's key in the shared
// room, which the placement sets before the product publishes its pose; publishing comes with the shared
// sessions. Scene component on the product container; main thread.

#include "engine/Component.h"

#include <string>

namespace zelto {

class MultiZeltoTransformable : public engine::Behaviour {
    ENGINE_COMPONENT(MultiZeltoTransformable)

public:
    std::string ExternUniqueId;
};

}  // namespace zelto
