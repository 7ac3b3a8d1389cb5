#pragma once

// Marks a development object: outside debug builds it is deactivated as soon as it is created.

#include "engine/Component.h"

namespace zelto {

class DevelopmentOnly : public engine::Behaviour {
    ENGINE_COMPONENT(DevelopmentOnly)

public:
    void Awake() override;
};

}  // namespace zelto
