#pragma once

// The capture-progress button shrinks away once a capture is done, then switches its object off.
// Main thread only.

#include "engine/Component.h"

#include <functional>
#include <string_view>

namespace zelto {

class AnimateCaptureProgressButton : public engine::Behaviour {
    ENGINE_COMPONENT(AnimateCaptureProgressButton)

public:
    float _animIn = 0.5f;

    void CPBAnimateOut();
    void CPBAnimateIn() {}
    void DisableObject();

    std::function<void()> ResolveMethod(std::string_view name) override;
};

}  // namespace zelto
