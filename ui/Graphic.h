#pragma once

// Base of everything drawn on a canvas: a colour, and whether the item catches touches. A graphic is hit
// when it is active and enabled, a raycast target, under an enabled canvas, not shut off by a canvas
// group, and the point lies in its rectangle.

#include "engine/Component.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <vector>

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

    // The scene's graphics that are active and enabled, in no set order: a finger held down casts every
    // frame, and most of an app's graphics are on panels that are not shown. A class that has its own
    // OnEnable or OnDisable calls these.
    static const std::vector<Graphic*>& EnabledIn(const engine::Scene& scene);
    void OnEnable() override;
    void OnDisable() override;
    ~Graphic() override { OnDisable(); }

private:
    // Whether the canvases and groups at and above `t` let a graphic there be hit, as bits.
    static uint8_t RaycastStateOf(const engine::Transform* t);

    // The graphic's place in its scene's list while it is on it; a copy is on no list until enabled.
    struct Listing {
        size_t at = 0;
        bool listed = false;
        Listing() = default;
        Listing(const Listing&) {}
        Listing& operator=(const Listing&) { return *this; }
    };
    Listing listing_;
};

}  // namespace ui
