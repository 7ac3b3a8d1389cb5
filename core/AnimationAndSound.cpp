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

void AnimationAndSound::AnimateOutDirect(float) {
    CompleteOut();
}

void AnimationAndSound::AnimateInstantOut() {
    isIn_ = false;
    gameObject().SetActive(false);
}

void AnimationAndSound::AnimateBool(bool animOut, bool reset) {
    if (animOut) {
        if (reset) ResetOut();
        AnimateOut();
    } else {
        if (reset) ResetIn();
        AnimateIn();
    }
}

void AnimationAndSound::FadeIn(bool) {
    isFadedIn = true;
    isFadedOut = false;
}

void AnimationAndSound::FadeOut(bool, bool) {
    isFadedIn = false;
    isFadedOut = true;
}

void AnimationAndSound::CompleteOut() {
    AnimateInstantOut();
    if (auto done = OnCompleteAnimateOut) done();
}

}  // namespace zelto
