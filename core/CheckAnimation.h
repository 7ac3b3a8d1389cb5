#pragma once

// The tick of a finished step draws itself: its left stroke fills, then after a pause its right one.
// Starts again each time the tick is enabled. Main thread only.

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Tween.h"

namespace ui {
class Image;
}

namespace zelto {

class CheckAnimation : public engine::Behaviour {
    ENGINE_COMPONENT(CheckAnimation)

public:
    // Scene settings: the two strokes, as filled images, and the times in seconds.
    engine::Ref<ui::Image> _checkLeft;
    engine::Ref<ui::Image> _checkRight;
    float _startDelay = 0;
    float _middleDelay = 0;
    float _durationLeft = 0;
    float _durationRight = 0;

    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Tween left_, right_;
};

}  // namespace zelto
