/*
 * Stores the mask's size in Awake, then tweens a factor from 0 to 1 that ScaleRectTransform
 * applies to it.
 */
#include "core/BoundingBoxAnimation.h"

#include "core/UITween.h"
#include "engine/GameObject.h"
#include "ui/RectTransform.h"

namespace zelto {

void BoundingBoxAnimation::Awake() {
    if (!mask) return;
    _size = mask->sizeDelta();
    engine::Ref<BoundingBoxAnimation> self(this);
    UITween::ValueTo(
        gameObject(), 0, 1,
        [self](float f) {
            if (self) self->ScaleRectTransform(f);
        },
        UITween::Settings(1, 0, engine::Ease::OutElastic));
}

// Scales the stored size, not the current one, so calls don't compound; the elastic curve briefly
// passes 1 and overshoots.
void BoundingBoxAnimation::ScaleRectTransform(float f) {
    if (mask) mask->SetSizeDelta(_size * f);
}

}  // namespace zelto
