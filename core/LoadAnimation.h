#pragma once

// A pulsing loader: scales its rectangle to a target scale and back without end while it is enabled.
// Main thread only; the loop runs on LeanUI.

#include "engine/Component.h"
#include "engine/Easing.h"
#include "engine/Object.h"

#include <glm/glm.hpp>

namespace ui {
class RectTransform;
}

namespace zelto {

class LoadAnimation : public engine::Behaviour {
    ENGINE_COMPONENT(LoadAnimation)

public:
    bool _autoStart = false;
    float _duration = 1;
    glm::vec3 _targetScale{0.4f, 0.4f, 1.f};
    engine::Ease _easeType = engine::Ease::InOutSine;
    engine::Ref<ui::RectTransform> _rt;

    void OnEnable() override;
    void OnDisable() override;

    void StartAnimation();
    // Cancels every tween of the rectangle, not only the pulse.
    void StopAnimation();
};

}  // namespace zelto
