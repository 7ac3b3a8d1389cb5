#pragma once

// A button that swaps between an on and an off picture. Its highlighted and pressed pictures show the
// other state, so a press previews the swap. A button that cannot be pressed keeps its state.

#include "engine/Component.h"
#include "engine/Object.h"

#include <memory>

namespace engine {
class Texture2D;
}
namespace ui {
class Button;
}

namespace zelto {

class ButtonSwapBehaviour : public engine::Behaviour {
    ENGINE_COMPONENT(ButtonSwapBehaviour)

public:
    // Scene settings.
    bool _isOn = false;
    std::shared_ptr<engine::Texture2D> _activeSprite, _inactiveSprite, _disabledSprite;

    engine::Ref<ui::Button> _button;  // found on the same object when it starts

    void Start() override;

    void ToggleButton(bool isOn);
    void ToggleButton();
    bool IsOn() const { return _isOn; }
    bool IsDisabled() const;
    void DisableButton(bool disable);
};

}  // namespace zelto
