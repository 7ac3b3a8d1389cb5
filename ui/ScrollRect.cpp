/*
 * Turns normalised scroll positions into content placement and finger moves into normalised
 * positions. Drags reach ScrollBy, which divides by the scrollable range and passes the result to
 * SetNormalizedPosition, where the content is moved and the event raised. A nested view picks the
 * receiver once, as the drag begins.
 */
#include "ui/ScrollRect.h"

#include "engine/GameObject.h"
#include "ui/RectTransform.h"

#include <algorithm>
#include <cmath>

namespace ui {
namespace {

// How far the content can move on each axis: its size beyond the view's, never below 0.
glm::vec2 Range(const ScrollRect& scroll) {
    auto* view = dynamic_cast<const RectTransform*>(&scroll.gameObject().transform());
    if (!view || !scroll.content) return glm::vec2(0.f);
    glm::vec2 extra = scroll.content->rect().size() - view->rect().size();
    return glm::max(extra, glm::vec2(0.f));
}

}  // namespace

void ScrollRect::SetNormalizedPosition(glm::vec2 position) {
    if (movementType != MovementType::Unrestricted) position = glm::clamp(position, glm::vec2(0.f), glm::vec2(1.f));
    glm::vec2 before(horizontalNormalizedPosition, verticalNormalizedPosition);
    horizontalNormalizedPosition = position.x;
    verticalNormalizedPosition = position.y;
    if (content) {
        glm::vec2 range = Range(*this);
        glm::vec2 at = content->anchoredPosition();
        if (horizontal) at.x = -position.x * range.x;
        // With content 1000 high in a view of 400, the range is 600, so position 0.25 lifts the
        // content by 450.
        if (vertical) at.y = (1 - position.y) * range.y;
        content->SetAnchoredPosition(at);
    }
    // Raised last, so listeners find the fields and content already updated.
    if (position != before) onValueChanged.Raise(position);
}

void ScrollRect::ScrollBy(glm::vec2 delta) {
    glm::vec2 range = Range(*this);
    glm::vec2 position(horizontalNormalizedPosition, verticalNormalizedPosition);
    // An axis with no range is skipped, which avoids dividing by zero.
    if (horizontal && range.x > 0) position.x -= delta.x / range.x;
    if (vertical && range.y > 0) position.y -= delta.y / range.y;
    SetNormalizedPosition(position);
}

void NestedScrollRect::OnBeginDrag(PointerEventData& eventData) {
    glm::vec2 moved = eventData.position - eventData.pressPosition;
    // A tie counts as vertical.
    bool mostlySideways = std::abs(moved.x) > std::abs(moved.y);
    handedOver_ =
        parentScroller && ((horizontal && !vertical && !mostlySideways) || (vertical && !horizontal && mostlySideways));
}

void NestedScrollRect::OnDrag(PointerEventData& eventData) {
    if (handedOver_) {
        // If the parent has gone mid-drag, the move is dropped.
        if (parentScroller) parentScroller->ScrollBy(eventData.delta);
        return;
    }
    ScrollBy(eventData.delta);
}

void NestedScrollRect::OnEndDrag(PointerEventData&) {
    handedOver_ = false;
}

}  // namespace ui
