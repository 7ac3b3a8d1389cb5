#include "core/AnimationAndSound.h"

#include "engine/GameObject.h"

namespace zelto {

void AnimationAndSound::AnimateIn(bool) {
    AnimateInstantIn();
}

void AnimationAndSound::AnimateInstantIn() {
    isIn_ = true;
    gameObject().SetActive(true);
}

void AnimationAndSound::AnimateOut() {
    CompleteOut();
}

void AnimationAndSound::AnimateOutOtherSide() {
    CompleteOut();
}

void AnimationAndSound::AnimateInstantOut() {
    isIn_ = false;
    gameObject().SetActive(false);
}

void AnimationAndSound::CompleteOut() {
    AnimateInstantOut();
    if (auto done = OnCompleteAnimateOut) done();
}

}  // namespace zelto
