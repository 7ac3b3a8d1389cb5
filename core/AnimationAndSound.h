#pragma once

// Moves, fades and scales panels, drawers, cards and buttons in and out. This first form shows and hides
// at once; the motion comes with the panel-animation work.

#include "engine/Component.h"

#include <functional>

namespace zelto {

class AnimationAndSound : public engine::Behaviour {
    ENGINE_COMPONENT(AnimationAndSound)

public:
    // Called once an animation out has ended.
    std::function<void()> OnCompleteAnimateOut;

    bool IsIn() const { return isIn_; }

    void AnimateIn(bool playSound);
    void AnimateInstantIn();
    void AnimateOut();
    void AnimateOutOtherSide();
    void AnimateInstantOut();

private:
    void CompleteOut();
    bool isIn_ = false;
};

}  // namespace zelto
