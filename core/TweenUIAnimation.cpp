/*
 * Runs move, scale and alpha tweens on one object, started by enabling, a click, another object's
 * animate-out or a direct call. OnEnable stores the resting pose and connects the trigger;
 * DoAnimations then starts the chosen tweens, all sharing one completion callback. Each report
 * goes through OnCompleteAnimations, which counts it and decides whether to release isAnimating
 * and tell the listeners. OnDisable resets alpha, counter and flag and restores the stored pose,
 * so the next enabling starts afresh.
 */
#include "core/TweenUIAnimation.h"

#include "core/AnimationAndSound.h"
#include "core/UITween.h"
#include "engine/GameObject.h"
#include "ui/Button.h"
#include "ui/CanvasGroup.h"
#include "ui/RectTransform.h"

#include <utility>

namespace zelto {
namespace {

// A looping tween reports at the end of every pass, a single one at its end.
UITween::Settings SettingsFor(float time, float delay, engine::Ease ease, TweenUIAnimation::LoopType loop,
                              std::function<void()> done) {
    UITween::Settings s(time, delay, ease);
    switch (loop) {
        case TweenUIAnimation::LoopType::None:
            return s.Done(std::move(done));
        case TweenUIAnimation::LoopType::Loop:
            return s.Loop(-1, engine::LoopType::Restart).Step(std::move(done));
        case TweenUIAnimation::LoopType::PingPong:
            return s.Loop(-1, engine::LoopType::Yoyo).Step(std::move(done));
    }
    // Reached only with a value outside the enum; the tween then runs once and reports nothing.
    return s;
}

}  // namespace

// GetComponent returns the first match, so of several such components on one object only one saves
// and restores the pose.
bool TweenUIAnimation::IsFirstOnObject() const {
    return GetComponent<TweenUIAnimation>() == this;
}

void TweenUIAnimation::OnEnable() {
    // The pose must be saved before the switch below: ON_ENABLE starts at once, and a MOVE_FROM
    // tween shifts the object immediately.
    if (MoveAnimation && IsFirstOnObject()) {
        savedInitialPos = transform().localPosition();
        savedInitialScale = transform().localScale();
    }
    engine::Ref<TweenUIAnimation> self(this);
    switch (AnimationsActivatedOn) {
        case ActivationType::ON_AAS_ANIMATE_OUT:
            refAAS = ActivatedOnObject ? ActivatedOnObject->GetComponent<AnimationAndSound>()
                                       : GetComponent<AnimationAndSound>();
            if (refAAS)
                aasConnection_ = refAAS->OnStartingAnimateOut.Subscribe([self] {
                    if (self) self->DoAnimations();
                });
            break;
        case ActivationType::ON_BUTTON_CLICK:
            if (ActivatedOnObject) {
                if (auto* button = ActivatedOnObject->GetComponent<ui::Button>()) {
                    // Replacing the connection drops the earlier listener, so it is never there twice.
                    clickConnection_ = button->onClick.Subscribe([self] {
                        if (self) self->DoAnimations();
                    });
                }
            }
            break;
        case ActivationType::ON_ENABLE:
            DoAnimations();
            break;
        case ActivationType::CALLED_EXTERNALLY:
            break;
    }
}

void TweenUIAnimation::OnDisable() {
    ResetAnimations();
}

void TweenUIAnimation::OnPointerUp(ui::PointerEventData&) {
    // Covers the click mode with no target object, where OnEnable has no button to subscribe to
    // and the press on this object itself counts.
    if (AnimationsActivatedOn == ActivationType::ON_BUTTON_CLICK && !ActivatedOnObject) DoAnimations();
}

void TweenUIAnimation::DoAnimations() {
    // Disconnecting makes a subscribed trigger fire once per enabling; OnEnable connects it again.
    if (refAAS) aasConnection_.Disconnect();
    if (ActivatedOnObject && ActivatedOnObject->GetComponent<ui::Button>()) clickConnection_.Disconnect();
    DoAnimations(nullptr);
}

void TweenUIAnimation::DoAnimations(std::function<void()> onCompleteCallback) {
    if (isAnimating) return;
    // Blocks a second start while tweens run. With all three animations off it stays false, no
    // tween starts and the callback is not called.
    isAnimating = MoveAnimation || ScaleAnimation || AlphaAnimation;

    engine::Ref<TweenUIAnimation> self(this);
    auto action = [self, onCompleteCallback = std::move(onCompleteCallback)] {
        if (!self) return;
        self->isAnimating = false;
        if (onCompleteCallback) onCompleteCallback();
        // Checked again because the callback just run may have destroyed this component.
        if (self && self->OnCompleteAction) self->OnCompleteAction();
    };
    auto done = [self, action] {
        if (self) self->OnCompleteAnimations(action);
    };

    if (MoveAnimation) StartMove(done);
    if (ScaleAnimation) StartScale(done);
    if (AlphaAnimation) StartAlpha(done);
}

void TweenUIAnimation::StartMove(const std::function<void()>& done) {
    auto* rect = dynamic_cast<ui::RectTransform*>(&transform());
    if (OverrideMoveToAnchors && rect) {
        // Changing anchors can shift the element, so its world position is read before and put
        // back after.
        glm::vec3 world = rect->position();
        rect->SetAnchors(AnchorMin, AnchorMax);
        rect->SetPosition(world);
    }
    auto& t = transform();
    glm::vec3 current = MoveInLocalSpace ? t.localPosition() : t.position();
    glm::vec3 point{MoveToPosition.x, MoveToPosition.y, current.z};
    glm::vec3 to = point;
    // MOVE_FROM swaps the ends: an object at x 0 with a target x of 100 jumps to 100 and travels
    // back to 0. The z value is kept in both modes.
    if (MoveAnimationType == MoveType::MOVE_FROM) {
        MoveInLocalSpace ? t.SetLocalPosition(point) : t.SetPosition(point);
        to = current;
    }
    UITween::MoveTo(gameObject(), to, SettingsFor(Time, Delay, MoveEaseType, MoveLoopType, done), MoveInLocalSpace);
}

void TweenUIAnimation::StartScale(const std::function<void()>& done) {
    glm::vec3 to{ScaleTo.x, ScaleTo.y, transform().localScale().z};
    UITween::ScaleTo(gameObject(), to, SettingsFor(Time, Delay, ScaleEaseType, ScaleLoopType, done));
}

void TweenUIAnimation::StartAlpha(const std::function<void()>& done) {
    // Without a CanvasGroup the value tween still runs and reports its end; only the fade is not
    // drawn. Setting AlphaFrom here makes it hold through the delay.
    cv = GetComponent<ui::CanvasGroup>();
    if (cv) cv->alpha = AlphaFrom;
    engine::Ref<TweenUIAnimation> self(this);
    UITween::ValueTo(
        gameObject(), AlphaFrom, AlphaTo,
        [self](float alpha) {
            if (self) self->setAlpha(alpha);
        },
        SettingsFor(Time, Delay, AlphaEaseType, AlphaLoopType, done));
}

void TweenUIAnimation::setAlpha(float newAlpha) {
    if (cv) cv->alpha = newAlpha;
}

void TweenUIAnimation::OnCompleteAnimations(const std::function<void()>& cb) {
    // Every tween reports here, so move and scale together count twice per pass. From -1 with a
    // limit of 2, the counter reads 0, 1, 2, then 3, so the fourth report switches the object off.
    // Until then a set object withholds the callback; without one, each report passes it on.
    ++currentNumLoops;
    if (currentNumLoops > DisableAfterNumLoops) {
        if (DisableAfterNumLoopsObject) DisableAfterNumLoopsObject->SetActive(false);
        if (cb) cb();
    } else if (!DisableAfterNumLoopsObject) {
        if (cb) cb();
    }
}

void TweenUIAnimation::ResetAnimations() {
    if (cv) cv->alpha = 1;
    // Starting at -1 makes the first report bring the counter to 0.
    currentNumLoops = -1;
    isAnimating = false;
    if (MoveAnimation && IsFirstOnObject()) {
        transform().SetLocalPosition(savedInitialPos);
        transform().SetLocalScale(savedInitialScale);
    }
}

}  // namespace zelto
