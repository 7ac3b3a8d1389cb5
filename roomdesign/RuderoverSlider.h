#pragma once

// The count slider of a customisation row. It runs inverted: the count is (maximum - value), so a knob at
// the slider's low end means the most pieces. A move writes the rounded count into its row and tells room
// design; 0.2 s after the last move, once no finger touches the screen, the knob snaps to the whole count.
// Main thread.

#include "engine/Component.h"
#include "roomdesign/CustomizeableSlider.h"
#include "ui/Slider.h"
#include "ui/Text.h"

#include <functional>
#include <string>

namespace zelto {

class RuderoverSlider : public engine::Behaviour {
    ENGINE_COMPONENT(RuderoverSlider)

public:
    static constexpr double kSnapDelay = 0.2;

    std::string itemId;
    engine::Ref<ui::Slider> maxSlider;
    engine::Ref<ui::Text> maxLabel;
    engine::Ref<CustomizeableSlider> cs;

    RuderoverSlider() = default;
    // A copy of the row template binds its own slider when it wakes.
    RuderoverSlider(const RuderoverSlider& other)
        : Behaviour(other), itemId(other.itemId), maxSlider(other.maxSlider), maxLabel(other.maxLabel), cs(other.cs) {}

    void Awake() override;
    // The slider's change handler.
    void OnChangeValue(float value);
    void UpdateSliderValueMax();
    void ClampSliderValue();

    std::function<void()> ResolveMethod(std::string_view name) override;

private:
    engine::Connection changed_;
};

}  // namespace zelto
