/*
 * Compares the rectangle's size with lastSize_ in LateUpdate and reapplies both limits when it
 * differs; the setters apply theirs at once. Each path goes through LookUp, which returns false
 * unless both the rectangle and the layout element were found.
 */
#include "core/ContentSizeFitterMaxSize.h"

#include "engine/GameObject.h"

namespace zelto {

bool ContentSizeFitterMaxSize::LookUp() {
    // The search runs once even if it fails, so a layout element added later is not picked up.
    if (!lookedUp_) {
        rect_ = dynamic_cast<ui::RectTransform*>(&transform());
        element_ = GetComponent<ui::LayoutElement>();
        lookedUp_ = true;
    }
    return rect_ && element_;
}

void ContentSizeFitterMaxSize::SetMaxWidth(int maxWidth) {
    _maxWidth = maxWidth;
    SetMaxWidth();
}

void ContentSizeFitterMaxSize::SetMaxHeight(int maxHeight) {
    _maxHeight = maxHeight;
    SetMaxHeight();
}

void ContentSizeFitterMaxSize::SetMaxWidth() {
    if (!LookUp()) return;
    // The test is strict: with a limit of 300, a width of 340 pins 300, while exactly 300 gives
    // -1.
    const bool over = _maxWidth >= 0 && rect_->rect().width > static_cast<float>(_maxWidth);
    element_->preferredWidth = over ? static_cast<float>(_maxWidth) : -1.f;
}

void ContentSizeFitterMaxSize::SetMaxHeight() {
    if (!LookUp()) return;
    const bool over = _maxHeight >= 0 && rect_->rect().height > static_cast<float>(_maxHeight);
    element_->preferredHeight = over ? static_cast<float>(_maxHeight) : -1.f;
}

// Keeps _maxWidth, so the next size change can pin the width again.
void ContentSizeFitterMaxSize::ResetWidth() {
    if (LookUp()) element_->preferredWidth = -1;
}

void ContentSizeFitterMaxSize::ResetHeight() {
    if (LookUp()) element_->preferredHeight = -1;
}

void ContentSizeFitterMaxSize::ResetSize() {
    ResetWidth();
    ResetHeight();
}

void ContentSizeFitterMaxSize::OnRectTransformDimensionsChange() {
    SetMaxWidth();
    SetMaxHeight();
}

void ContentSizeFitterMaxSize::LateUpdate() {
    if (!LookUp()) return;
    const glm::vec2 size = rect_->rect().size();
    if (size == lastSize_) return;
    lastSize_ = size;
    OnRectTransformDimensionsChange();
}

}  // namespace zelto
