#pragma once

// A scene light, as the showroom's lamps switch it: the headless rasteriser draws by its one fixed light,
// so a light here is its state (shown, enabled, intensity, colour) for the components that drive it.

#include "engine/Component.h"

#include <glm/glm.hpp>

namespace engine {

class Light : public Behaviour {
    ENGINE_COMPONENT(Light)

public:
    float intensity = 1;
    float range = 10;
    glm::vec4 color{1.f};
};

}  // namespace engine
