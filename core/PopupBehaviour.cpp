/*
 * Drives the notice with two clocks that Update advances: t_ runs from 0 to 1 within a fade, and
 * _startTime counts the seconds since ShowPopup. ShowPopup resets both, so a notice already on
 * screen starts again from transparent.
 */
#include "core/PopupBehaviour.h"

#include "engine/GameObject.h"
#include "engine/Time.h"

namespace zelto {

void PopupBehaviour::Awake() {
    cachedImg = GetComponentInChildren<ui::Image>(true);
    cahcedText = GetComponentInChildren<ui::Text>(true);
}

void PopupBehaviour::ShowPopup() {
    gameObject().SetActive(true);
    _startTime = 0;
    if (cachedImg) cachedImg->color = {1, 1, 1, 0};
    if (cahcedText) cahcedText->color = {0, 0, 0, 0};
    fade_ = Fade::In;
    t_ = 0;
    from_ = cachedImg ? cachedImg->color.a : 0;
    fadeOutStarted_ = false;
    OnPopupShown.Raise(cahcedText ? cahcedText->text : std::string());
}

void PopupBehaviour::SetAlpha(float alpha) {
    if (cachedImg) cachedImg->color = {1, 1, 1, alpha};
    if (cahcedText) cahcedText->color = {0, 0, 0, alpha};
}

void PopupBehaviour::Update() {
    float dt = static_cast<float>(engine::Time::deltaTime());
    if (fade_ != Fade::None) {
        // Scaled so that 1 is a finished fade: a frame of 0.1 s adds 0.2, and five such frames
        // complete the 0.5 s.
        t_ += dt / 0.5f;
        float to = fade_ == Fade::In ? 1.f : 0.f;
        if (t_ < 1) {
            SetAlpha(from_ + (to - from_) * t_);
        } else {
            bool hide = fade_ == Fade::Out;
            fade_ = Fade::None;
            if (hide) {
                gameObject().SetActive(false);
                return;
            }
        }
    }
    _startTime += dt;
    // The flag lets the fade-out start once per showing; without it t_ would be reset every frame
    // and the notice would never hide.
    if (_startTime >= _showPopup && !fadeOutStarted_) {
        fadeOutStarted_ = true;
        fade_ = Fade::Out;
        t_ = 0;
        from_ = cachedImg ? cachedImg->color.a : 0;
    }
}

}  // namespace zelto
