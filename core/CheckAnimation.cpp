/*
 * Chains two tweens: the completion callback of the left stroke starts the right one. Both handles
 * are kept so that OnDisable can stop them.
 */
#include "core/CheckAnimation.h"

#include "core/UITween.h"
#include "engine/GameObject.h"
#include "ui/Image.h"

namespace zelto {

void CheckAnimation::OnEnable() {
    // Emptied before the tweens start, so an earlier full tick doesn't show during _startDelay.
    if (_checkLeft) _checkLeft->fillAmount = 0;
    if (_checkRight) _checkRight->fillAmount = 0;
    engine::Ref<CheckAnimation> self(this);
    left_ = LeanUI::Value01(
        gameObject(), _durationLeft, _startDelay,
        [self](float v) {
            if (self && self->_checkLeft) self->_checkLeft->fillAmount = v;
        },
        [self] {
            if (!self) return;
            // Delays add up: _startDelay 0.2, _durationLeft 0.3 and _middleDelay 0.1 start this
            // stroke 0.6 seconds after enabling.
            self->right_ = LeanUI::Value01(
                self->gameObject(), self->_durationRight, self->_middleDelay,
                [self](float v) {
                    if (self && self->_checkRight) self->_checkRight->fillAmount = v;
                },
                nullptr);
        });
}

void CheckAnimation::OnDisable() {
    // A tick hidden mid-stroke starts from nothing when shown again.
    left_.Kill();
    right_.Kill();
}

}  // namespace zelto
