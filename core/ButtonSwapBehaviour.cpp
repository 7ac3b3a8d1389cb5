/*
 * Finds the button in Start and applies _isOn through ToggleButton(bool), which sets the state and
 * its pictures together.
 */
#include "core/ButtonSwapBehaviour.h"

#include "engine/GameObject.h"
#include "ui/Button.h"
#include "ui/Image.h"

namespace zelto {

void ButtonSwapBehaviour::Start() {
    _button = GetComponent<ui::Button>();
    ToggleButton(_isOn);
}

void ButtonSwapBehaviour::ToggleButton(bool isOn) {
    // Returning before _isOn changes keeps the state and the pictures in step when the button is
    // missing or not interactable.
    if (!_button || !_button->interactable) return;
    _isOn = isOn;
    if (auto* image = _button->GetComponent<ui::Image>()) image->sprite = isOn ? _activeSprite : _inactiveSprite;
    auto& states = _button->spriteState;
    states.highlightedSprite = states.pressedSprite = isOn ? _inactiveSprite : _activeSprite;
    states.disabledSprite = _disabledSprite;
}

void ButtonSwapBehaviour::ToggleButton() {
    if (_button && _button->interactable) ToggleButton(!_isOn);
}

bool ButtonSwapBehaviour::IsDisabled() const {
    return !_button || !_button->interactable;
}

// Leaves _isOn and the pictures alone; until the button is enabled again, both toggles do nothing.
void ButtonSwapBehaviour::DisableButton(bool disable) {
    if (_button) _button->interactable = !disable;
}

}  // namespace zelto
