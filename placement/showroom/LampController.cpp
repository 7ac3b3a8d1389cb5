/*
 * Finds the toggle button by name in Start and feeds its clicks to Click, which steps a count kept
 * between clicks.
 */
#include "placement/showroom/LampController.h"

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "ui/Button.h"

namespace zelto {

void LampController::Start() {
    engine::GameObject* toggle = gameObject().scene().Find("LightsToggle");
    _button = toggle ? toggle->GetComponent<ui::Button>() : nullptr;
    if (_button) clicked_ = _button->onClick.Subscribe([this] { Click(); });
}

void LampController::Click() {
    // Lamps already lit, or not permitted to light, ignore TurnOn, so starting from the first lamp
    // each time changes nothing for them.
    for (int i = 0; i < _currentCount && i < static_cast<int>(_lamps.size()); ++i)
        if (_lamps[static_cast<size_t>(i)]) _lamps[static_cast<size_t>(i)]->TurnOn();
    ++_currentCount;
    if (_currentCount > static_cast<int>(_lamps.size())) {
        _currentCount = 0;
        for (auto& lamp : _lamps)
            if (lamp) lamp->TurnOff();
    }
}

}  // namespace zelto
