/*
 * Turns slider moves into a row's piece count. Awake subscribes to the slider; each change updates
 * label and row, then asks RuderovER to combine the sliders, and restarts the timer that ends in
 * ClampSliderValue.
 */
#include "roomdesign/RuderoverSlider.h"

#include "engine/Input.h"
#include "roomdesign/RuderovER.h"

#include <cmath>

namespace zelto {

void RuderoverSlider::Awake() {
    if (!maxSlider) return;
    engine::Ref<RuderoverSlider> self(this);
    changed_ = maxSlider->onValueChanged.Subscribe([self](float value) {
        if (self) self->OnChangeValue(value);
    });
}

void RuderoverSlider::OnChangeValue(float) {
    UpdateSliderValueMax();
    if (RuderovER::instance) RuderovER::instance->AllSlidersCombined();
}

void RuderoverSlider::UpdateSliderValueMax() {
    if (!maxSlider) return;
    float count = maxSlider->maxValue - maxSlider->value();
    if (maxLabel) maxLabel->text = std::to_string(static_cast<int>(std::floor(count)));
    // Halves go to the even neighbour.
    if (cs && cs->itemId == itemId) cs->selectedMax = static_cast<int>(std::nearbyint(count));
    CancelInvoke("ClampSliderValue");
    Invoke("ClampSliderValue", kSnapDelay);
}

void RuderoverSlider::ClampSliderValue() {
    // With a finger still down the snap is put off by another delay, so the knob does not jump
    // under it.
    if (engine::Input::touchCount() > 0) {
        Invoke("ClampSliderValue", kSnapDelay);
        return;
    }
    if (!maxSlider || !cs) return;
    // Undoes the inversion: maximum 10 and a count of 3 put the knob at 7.
    maxSlider->SetValue(std::trunc(maxSlider->maxValue - static_cast<float>(cs->selectedMax)));
}

std::function<void()> RuderoverSlider::ResolveMethod(std::string_view name) {
    static const engine::MethodTable<RuderoverSlider> table{
        {"ClampSliderValue", &RuderoverSlider::ClampSliderValue},
    };
    if (auto f = table.Bind(this, name)) return f;
    return Behaviour::ResolveMethod(name);
}

}  // namespace zelto
