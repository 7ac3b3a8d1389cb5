#pragma once

// Clips what lies below the item to the item's rectangle when the screen is drawn; the item's own
// graphic is drawn only with showMaskGraphic. Touches are not clipped (they hit as the toolkit's
// rectangle tests say).

#include "engine/Component.h"

namespace ui {

class Mask : public engine::Behaviour {
    ENGINE_COMPONENT(Mask)

public:
    bool showMaskGraphic = true;
};

}  // namespace ui
