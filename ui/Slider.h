#pragma once

// A slider: a value between its limits. Setting the value clamps it and raises onValueChanged on a change.

#include "engine/Event.h"
#include "ui/Selectable.h"

#include <algorithm>

namespace ui {

class Slider : public Selectable {
    ENGINE_COMPONENT(Slider)

public:
    float minValue = 0;
    float maxValue = 1;
    engine::Event<void(float)> onValueChanged;

    float value() const { return value_; }
    void SetValue(float v) {
        v = std::clamp(v, minValue, maxValue);
        if (v == value_) return;
        value_ = v;
        onValueChanged.Raise(value_);
    }

private:
    float value_ = 0;
};

}  // namespace ui
