#pragma once

// A scroll view. The headless toolkit keeps what the app reads and writes: whether it is on, its content
// and its normalised positions (0 at the bottom or left, 1 at the top or right). Setting a position
// through SetNormalizedPosition or a drag through ScrollBy moves the content and raises onValueChanged,
// as the toolkit's scroll view does; writing the fields directly (as code that restores a position does)
// raises nothing. The plain scroll view takes no drags itself; NestedScrollRect does.

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Object.h"
#include "ui/PointerEventData.h"

#include <glm/glm.hpp>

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

    // Raised with both positions whenever they change through the calls below.
    engine::Event<void(glm::vec2)> onValueChanged;

    // Moves to the positions (kept within 0 to 1 unless the movement is unrestricted) and places the
    // content: its left edge `x * (content width - view width)` left of the view's, its top edge
    // `(1 - y) * (content height - view height)` above the view's.
    void SetNormalizedPosition(glm::vec2 position);
    // A finger's move by `delta` screen pixels over the view, on the axes it scrolls: the content
    // follows the finger.
    void ScrollBy(glm::vec2 delta);
};

// A scroll view inside another one (a row that slides sideways inside a list): drags along its own axis
// move it, drags mostly along the other axis are handed to its parent scroller, so a vertical drag on a
// sideways row scrolls the list.
class NestedScrollRect : public ScrollRect, public IBeginDragHandler, public IDragHandler, public IEndDragHandler {
    ENGINE_COMPONENT(NestedScrollRect)

public:
    engine::Ref<ScrollRect> parentScroller;

    void OnBeginDrag(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;
    void OnEndDrag(PointerEventData& eventData) override;

private:
    bool handedOver_ = false;
};

}  // namespace ui
