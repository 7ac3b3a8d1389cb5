#pragma once

// A slider: a value between its limits. Setting the value clamps it and raises onValueChanged on a change.
// A touch on the slider's rectangle, and its drag, set the value where the finger is along its width.

#include "engine/Event.h"
#include "ui/PointerEventData.h"
#include "ui/RectTransform.h"
#include "ui/Selectable.h"

#include <algorithm>

namespace ui {

class Slider : public Selectable, public IPointerDownHandler, public IDragHandler {
    ENGINE_COMPONENT(Slider)

public:
    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;
    engine::Event<void(float)> onValueChanged;

    float value() const { return value_; }
    void SetValue(float v) {
        v = std::clamp(v, minValue, std::max(minValue, maxValue));
        if (wholeNumbers) v = static_cast<float>(static_cast<long long>(v + 0.5f));
        if (v == value_) return;
        value_ = v;
        onValueChanged.Raise(value_);
    }

    void OnPointerDown(PointerEventData& eventData) override { FollowPointer(eventData.position); }
    void OnDrag(PointerEventData& eventData) override { FollowPointer(eventData.position); }

private:
    void FollowPointer(glm::vec2 screen) {
        if (!interactable) return;
        auto* rt = dynamic_cast<RectTransform*>(&transform());
        if (!rt) return;
        const Rect r = rt->GetScreenRect();
        if (r.width <= 0) return;
        const float share = std::clamp((screen.x - r.x) / r.width, 0.f, 1.f);
        SetValue(minValue + share * (maxValue - minValue));
    }

    float value_ = 0;
};

}  // namespace ui
