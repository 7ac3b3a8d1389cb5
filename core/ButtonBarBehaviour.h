#pragma once

// Spreads a row of buttons across the screen width when it starts: the outer two sit a fraction of the
// width in from the edges, the others evenly between them. Positions are screen pixels, y kept.

#include "engine/Component.h"
#include "engine/Object.h"

#include <vector>

namespace ui {
class RectTransform;
}

namespace zelto {

class ButtonBarBehaviour : public engine::Behaviour {
    ENGINE_COMPONENT(ButtonBarBehaviour)

public:
    // Scene settings.
    float _outerButtonsOffset = 0.05f;  // fraction of the screen width
    std::vector<engine::Ref<ui::RectTransform>> _buttons;

    void Start() override;
};

}  // namespace zelto
