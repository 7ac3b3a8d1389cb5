/*
 * Slides the capture button by tweens and sets its animation flags to match, so it counts as
 * animating out until the last slide has finished.
 */
#include "core/LandscapeView.h"

#include "core/AnimationAndSound.h"
#include "core/UIController.h"
#include "engine/Tween.h"
#include "ui/RectTransform.h"

namespace zelto {
namespace {

engine::Tween SlideLocal(engine::Transform& item, glm::vec3 to) {
    // The setter runs on later frames, so it holds a checked reference; the tween's target lets
    // Kill find it by game object.
    engine::Ref<engine::Transform> moved(&item);
    return engine::Tweens::Vector3(
               [moved](glm::vec3 p) {
                   if (moved) moved->SetLocalPosition(p);
               },
               item.localPosition(), to, LandscapeView::kSlideTime)
        .SetEase(engine::Ease::Linear)
        .SetTarget(item.gameObject());
}

}  // namespace

void LandscapeView::Enter(State* oldState, const std::string& otherFSMState) {
    State::Enter(oldState, otherFSMState);
    ui::RectTransform* item = UIController::GetUIItem("Capture Button");
    auto* anim = item ? item->gameObject().GetComponent<AnimationAndSound>() : nullptr;
    if (!anim || !anim->Animate) return;

    // Running tweens on the button are stopped first, or they would compete with the slide for its
    // position.
    engine::Tweens::Kill(item->gameObject());
    engine::Ref<AnimationAndSound> button(anim);
    // Worked out now, so the callbacks need not hold oldState.
    bool backToScreen = oldState && oldState->gameObject().name() == "LandscapeHelperView";
    SlideLocal(*item, {0, item->localPosition().y, 0})
        .OnStart([button] {
            if (!button) return;
            button->isAnimatingOut = true;
            button->animatedIn = button->isAnimatingIn = button->animatedOut = false;
        })
        .OnComplete([button, backToScreen] {
            if (!button) return;
            if (!backToScreen) {
                button->IsDoneAnimatingOut();
                return;
            }
            // The second slide starts only when the first ends, so this route takes 1 second
            // instead of 0.5, and the finish is reported after both.
            SlideLocal(button->transform(), {0, button->OnScreenPosition.y, 0}).OnComplete([button] {
                if (button) button->IsDoneAnimatingOut();
            });
        });
}

}  // namespace zelto
