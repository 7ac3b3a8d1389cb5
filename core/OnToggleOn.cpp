/*
 * Both components keep the last seen state in on, seeded at Start so that the initial state raises
 * nothing. A toggle flipped and flipped back between two frames goes unnoticed.
 */
#include "core/OnToggleOn.h"

#include "engine/GameObject.h"
#include "ui/Toggle.h"

namespace zelto {

void OnToggleOn::Start() {
    if (auto* toggle = GetComponent<ui::Toggle>()) on = toggle->isOn;
}

void OnToggleOn::Update() {
    auto* toggle = GetComponent<ui::Toggle>();
    if (!toggle || toggle->isOn == on) return;
    // Stored for off as well, or the next turn-on would not count as a change.
    on = toggle->isOn;
    if (on) onValueChanged.Raise(on);
}

void OnToggleOn2::Start() {
    if (auto* toggle = GetComponent<ui::Toggle>()) on = toggle->isOn;
}

void OnToggleOn2::Update() {
    auto* toggle = GetComponent<ui::Toggle>();
    if (!toggle || toggle->isOn == on) return;
    on = toggle->isOn;
    onValueChanged.Raise();
}

}  // namespace zelto
