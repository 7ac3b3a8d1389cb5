#pragma once

// Moves, fades and scales panels, drawers, cards and buttons in and out, with public state flags. This
// first form shows and hides at once and only keeps the fade flags; the motion comes with the
// panel-animation work. It plays no sound: callers play panel sounds through the SoundManager.

#include "engine/Component.h"

#include <functional>

namespace zelto {

class AnimationAndSound : public engine::Behaviour {
    ENGINE_COMPONENT(AnimationAndSound)

public:
    // Called once an animation out has ended.
    std::function<void()> OnCompleteAnimateOut;

    // Fade flags, as the fades leave them.
    bool isFadedIn = false;
    bool isFadedOut = false;

    bool IsIn() const { return isIn_; }

    void AnimateIn() { AnimateInstantIn(); }
    void AnimateIn(bool initIfNotAlready);
    void AnimateInstantIn();
    void AnimateOut();
    void AnimateOutOtherSide();
    void AnimateOutDirect(float delay);
    void AnimateInstantOut();
    // Out when `animOut`, else in; `reset` first clears the flags of that direction.
    void AnimateBool(bool animOut, bool reset);
    void FadeIn(bool instant);
    void FadeOut(bool full, bool instant);
    void ResetIn() {}
    void ResetOut() {}
    void ResetAll() {}

private:
    void CompleteOut();
    bool isIn_ = false;
};

}  // namespace zelto
