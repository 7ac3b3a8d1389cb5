#pragma once

// Base of everything drawn on a canvas: a colour, and whether the item catches touches. A graphic is hit
// when it is active and enabled, a raycast target, under an enabled canvas, not shut off by a canvas
// group, and the point lies in its rectangle.

#include "engine/Component.h"

#include <glm/glm.hpp>

namespace ui {

class Canvas;
class RectTransform;

class Graphic : public engine::Behaviour {
public:
    glm::vec4 color{1.f};
    bool raycastTarget = true;

    RectTransform* rectTransform() const;
    // The nearest canvas at or above the graphic, or null.
    Canvas* canvas() const;
    bool IsRaycastable() const;
    bool Raycast(glm::vec2 screenPoint) const;
};

}  // namespace ui
