#pragma once

// An on-off switch; a click while interactable flips it and raises onValueChanged.

#include "engine/Event.h"
#include "ui/PointerEventData.h"
#include "ui/Selectable.h"

namespace ui {

class Toggle : public Selectable, public IPointerClickHandler {
    ENGINE_COMPONENT(Toggle)

public:
    bool isOn = false;
    engine::Event<void(bool)> onValueChanged;

    void SetIsOn(bool value) {
        if (isOn == value) return;
        isOn = value;
        onValueChanged.Raise(isOn);
    }
    void OnPointerClick(PointerEventData&) override {
        if (IsInteractable()) SetIsOn(!isOn);
    }
};

}  // namespace ui
