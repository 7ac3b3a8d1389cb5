#pragma once

// The crop frame springs open when it is created: its mask grows from nothing to the size it was given,
// on an elastic curve over one second. Main thread only.

#include "engine/Component.h"
#include "engine/Object.h"

#include <glm/glm.hpp>

namespace ui {
class RectTransform;
}

namespace zelto {

class BoundingBoxAnimation : public engine::Behaviour {
    ENGINE_COMPONENT(BoundingBoxAnimation)

public:
    engine::Ref<ui::RectTransform> mask;

    void Awake() override;

    // The tween's update: the mask's size becomes its full size times `f`.
    void ScaleRectTransform(float f);

private:
    glm::vec2 _size{0.f};
};

}  // namespace zelto
