#pragma once

// Base of the widgets a user operates. Interactable when its own switch and every canvas group above it
// allow, and it is active and enabled.

#include "engine/Component.h"
#include "engine/Object.h"

namespace ui {

class Graphic;

class Selectable : public engine::Behaviour {
public:
    bool interactable = true;
    engine::Ref<Graphic> targetGraphic;

    bool IsInteractable() const;
};

}  // namespace ui
