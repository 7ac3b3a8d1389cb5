#pragma once

// A dimension line of the size box that turns towards the viewer (the main camera) after every frame's
// updates: a width or depth line only tilts, a height line turns about its own axis so that its face is
// never seen edge-on. Main thread only.

#include "engine/Component.h"

namespace zelto {

class SizesLineBehaviour : public engine::Behaviour {
    ENGINE_COMPONENT(SizesLineBehaviour)

public:
    bool _height = false;  // a vertical line

    void LateUpdate() override;
};

}  // namespace zelto
