/*
 * Leaves both engine callbacks empty, so neither touches any state.
 */
#include "core/TweenAnimator.h"

namespace zelto {

void TweenAnimator::Start() {}

void TweenAnimator::Update() {}

}  // namespace zelto
