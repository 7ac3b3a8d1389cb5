#pragma once

// The selection circle on the floor under a placed product, with its four corner marks. This form shows
// the corner marks again at the transparency each one returns to; the loading pulse and the settle
// animation come with placement. Sits on the circle object of a product container; main thread.

#include "engine/Component.h"
#include "engine/GameObject.h"

#include <array>

namespace zelto {

class SelectionCircleBehaviour : public engine::Behaviour {
    ENGINE_COMPONENT(SelectionCircleBehaviour)

public:
    // Scene settings: the corner marks, children of the circle, each with a renderer whose material colour
    // carries the mark's transparency.
    std::array<engine::Ref<engine::GameObject>, 4> _corners;
    // The transparency each corner returns to.
    std::array<float, 4> _initialCornersAlpha{64.f / 255.f, 64.f / 255.f, 64.f / 255.f, 1.f};

    // Shows every corner at its recorded transparency.
    void EnableCorners();
};

}  // namespace zelto
