#pragma once

// A timed progress bar: from empty to full over `_duration` seconds from each enabling, drawn into an
// optional mask (its size grows by IncreasePerPercentage per percent) and an optional slider.
// Main thread only.

#include "engine/Component.h"
#include "engine/Object.h"

#include <glm/glm.hpp>

namespace ui {
class RectTransform;
class Slider;
}  // namespace ui

namespace zelto {

class ProgressBar : public engine::Behaviour {
    ENGINE_COMPONENT(ProgressBar)

public:
    float _duration = 20;
    engine::Ref<ui::RectTransform> Mask;
    glm::vec2 IncreasePerPercentage{0.f};
    engine::Ref<ui::Slider> SliderUI;

    // Takes effect from the next enabling.
    void SetDuration(float duration) { _duration = duration; }

    void OnEnable() override;
    void Update() override;

    float _increment = 0;
    float _progress = 0;
    bool _running = false;
};

}  // namespace zelto
