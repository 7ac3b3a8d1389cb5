#pragma once

// Scales a root canvas to a reference resolution: the scale factor is 2 to the power of the blend (by
// matchWidthOrHeight) of log2(screen width / reference width) and log2(screen height / reference height),
// so match 0 fits the width and 1 the height. Applied when enabled and on every Apply().

#include "engine/Component.h"

#include <glm/glm.hpp>

namespace ui {

class CanvasScaler : public engine::Behaviour {
    ENGINE_COMPONENT(CanvasScaler)

public:
    glm::vec2 referenceResolution{750, 1334};
    float matchWidthOrHeight = 0;

    void OnEnable() override { Apply(); }
    float ScaleFactor() const;
    // Sets the canvas's scale factor and puts it over the screen.
    void Apply();
};

}  // namespace ui
