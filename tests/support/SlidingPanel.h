#pragma once

// A panel or button animation for tests: it slides `offset` units down out of view and back over
// `seconds`, fading its canvas group, and stays active when out.

#include "core/AnimationAndSound.h"
#include "engine/GameObject.h"
#include "ui/CanvasGroup.h"

namespace zelto::test {

inline AnimationAndSound* SlidingPanel(engine::GameObject& go, bool onScreen, float offset = 200,
                                       float seconds = 0.2f) {
    auto* anim = go.AddComponent<AnimationAndSound>();
    anim->Animate = true;
    anim->OnScreenStart = onScreen;
    anim->canvasCGItem = go.AddComponent<ui::CanvasGroup>();
    anim->deactivateOnOut = false;
    anim->OffScreenOffset = {0, -offset, 0};
    anim->MoveInTime = anim->MoveOutTime = seconds;
    anim->FadeInTime = anim->FadeOutTime = seconds;
    return anim;
}

}  // namespace zelto::test
