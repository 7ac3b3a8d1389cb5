/*
 * Plays a looping hint animation on top of what a variant supplies. Enabling runs the variant's
 * OnShown, then starts a coroutine that fades the image in and walks LoopTargets, handing
 * waypoints to StepTo. Both fades drive the image's alpha through one kind of value tween, so a
 * new fade first stops the one still running.
 */
#include "ar/ScanningAnimSequence.h"

#include "core/UITween.h"
#include "engine/GameObject.h"
#include "ui/Image.h"

namespace zelto {

void ScanningAnimSequence::OnEnable() {
    OnShown();
    StartCoroutine(PlaySequence());
}

engine::Routine ScanningAnimSequence::PlaySequence() {
    started = true;
    CurrentTarget = 0;
    FadeIn();
    co_await engine::WaitForSeconds(timeBeforeLoop);
    for (;;) {
        for (int target : LoopTargets()) {
            co_await engine::WaitForSeconds(timeOnTarget);
            StepTo(target);
        }
    }
}

void ScanningAnimSequence::StepTo(int target) {
    if (!started) return;
    // Stored before the tweens start, so StartStepTweens already sees the new waypoint in
    // CurrentTarget.
    CurrentTarget = target;
    StartStepTweens();
}

void ScanningAnimSequence::ButtonAlphaUpdate(float alpha) {
    if (_buttonImage) _buttonImage->color.a = alpha;
}

void ScanningAnimSequence::FadeIn() {
    engine::Ref<ScanningAnimSequence> self(this);
    UITween::Stop(gameObject(), UITween::Kind::Value);
    UITween::ValueTo(
        gameObject(), 0, 1,
        [self](float a) {
            if (self) self->ButtonAlphaUpdate(a);
        },
        UITween::Settings(FadeInTime, 0, engine::Ease::Linear));
}

void ScanningAnimSequence::FadeOut() {
    engine::Ref<ScanningAnimSequence> self(this);
    // Starting from the present alpha means a fade-out that interrupts a fade-in at 0.4 goes on
    // from 0.4 instead of jumping to 1.
    float from = _buttonImage ? _buttonImage->color.a : 1.f;
    UITween::Stop(gameObject(), UITween::Kind::Value);
    UITween::ValueTo(
        gameObject(), from, 0,
        [self](float a) {
            if (self) self->ButtonAlphaUpdate(a);
        },
        UITween::Settings(FadeOutTime, 0, engine::Ease::Linear));
}

}  // namespace zelto
