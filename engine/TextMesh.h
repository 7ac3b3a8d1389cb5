#pragma once

// A text drawn as a mesh in the 3D scene (a label on a model). The headless engine keeps its text and
// look; it draws no glyphs into the scene.

#include "engine/Component.h"

#include <glm/glm.hpp>

#include <string>

namespace engine {

class TextMesh : public Component {
    ENGINE_COMPONENT(TextMesh)

public:
    std::string text;
    float characterSize = 1;
    glm::vec4 color{1.f};
};

}  // namespace engine
