#pragma once

// Base of the widgets a user operates. Interactable when its own switch and every canvas group above it
// allow, and it is active and enabled.

#include "engine/Component.h"
#include "engine/Object.h"

#include <memory>

namespace engine {
class Texture2D;
}

namespace ui {

class Graphic;

// The pictures a selectable's image swaps to while highlighted, pressed or not interactable.
struct SpriteState {
    std::shared_ptr<engine::Texture2D> highlightedSprite;
    std::shared_ptr<engine::Texture2D> pressedSprite;
    std::shared_ptr<engine::Texture2D> disabledSprite;
};

class Selectable : public engine::Behaviour {
public:
    bool interactable = true;
    engine::Ref<Graphic> targetGraphic;
    SpriteState spriteState;

    bool IsInteractable() const;
};

}  // namespace ui
