#pragma once

// Keeps a rectangle at a width-to-height ratio: one side follows the other, or the rectangle fits inside
// (or covers) its parent's. Applied when enabled, at every LateUpdate, and on SetLayout for a caller that
// reads the size at once. Main thread.

#include "engine/Component.h"

namespace ui {

class AspectRatioFitter : public engine::Behaviour {
    ENGINE_COMPONENT(AspectRatioFitter)

public:
    enum class AspectMode { None, WidthControlsHeight, HeightControlsWidth, FitInParent, EnvelopeParent };

    AspectMode aspectMode = AspectMode::None;
    float aspectRatio = 1;  // width / height

    void SetLayout();
    void OnEnable() override { SetLayout(); }
    void LateUpdate() override { SetLayout(); }
};

}  // namespace ui
