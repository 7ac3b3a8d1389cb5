#pragma once

// A scroll view. The headless toolkit keeps what the app reads and writes: whether it is on, its content
// and its normalised positions (0 at the bottom or left, 1 at the top or right).

#include "engine/Component.h"
#include "engine/Object.h"

namespace ui {

class RectTransform;

class ScrollRect : public engine::Behaviour {
    ENGINE_COMPONENT(ScrollRect)

public:
    // How the content behaves at its edges.
    enum class MovementType { Unrestricted, Elastic, Clamped };

    engine::Ref<RectTransform> content;
    MovementType movementType = MovementType::Elastic;
    bool horizontal = true;
    bool vertical = true;
    float horizontalNormalizedPosition = 0;
    float verticalNormalizedPosition = 1;
};

}  // namespace ui
