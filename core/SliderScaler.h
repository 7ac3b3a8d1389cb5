#pragma once

// Shrinks a slider's knob while a finger holds it, and lets it grow back once every finger has left the
// screen (the press may slide off the knob, so the release is read from the screen, not the item).
// Main thread only.

#include "engine/Component.h"
#include "ui/PointerEventData.h"

namespace zelto {

class SliderScaler : public engine::Behaviour, public ui::IPointerDownHandler {
    ENGINE_COMPONENT(SliderScaler)

public:
    bool pressed = false;

    void OnPointerDown(ui::PointerEventData& eventData) override;
    void Update() override;
};

}  // namespace zelto
