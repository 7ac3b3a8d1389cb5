/*
 * Passes show, hide and reset requests on to the animations of two button sets. Start builds
 * _floatAnim from the objects in _floating, while _nonFloating already holds animations. Until
 * Start has run, _floatAnim is empty and the set-wide calls reach the live buttons alone.
 */
#include "core/Buttons.h"

#include "core/AnimationAndSound.h"
#include "core/PressHandler.h"

namespace zelto {
namespace {

// An inactive object counts as still, even if its animation flags are set.
bool Moving(const AnimationAndSound* anim) {
    return anim && anim->gameObject().activeSelf() && (anim->isAnimatingIn || anim->isAnimatingOut);
}

}  // namespace

void Buttons::Start() {
    _floatAnim.clear();
    for (auto& button : _floating) {
        AnimationAndSound* anim = button ? button->GetComponentInChildren<AnimationAndSound>() : nullptr;
        // A button without an animation adds an empty entry, so positions in _floatAnim match
        // those in _floating.
        _floatAnim.emplace_back(anim);
    }
}

// Both calls get the same b because their flags have opposite senses: the first negates it for
// AnimateBool, the second passes it unchanged.
void Buttons::EnableFloatingStateButtons(bool b, bool reset) {
    EnableOnlyFloatingButtons(b, reset);
    EnableOnlyLiveButtons(b, reset);
}

void Buttons::EnableOnlyFloatingButtons(bool b, bool reset) {
    for (auto& anim : _floatAnim)
        if (anim) anim->AnimateBool(!b, reset);
}

void Buttons::EnableOnlyLiveButtons(bool b, bool reset) {
    for (auto& anim : _nonFloating)
        if (anim) anim->AnimateBool(b, reset);
}

void Buttons::HideAll() {
    for (auto& anim : _floatAnim)
        if (anim) anim->AnimateOutDirect(0.f);
    for (auto& anim : _nonFloating)
        if (anim) anim->AnimateOutDirect(0.f);
}

void Buttons::ResetAll() {
    for (auto& anim : _floatAnim)
        if (anim) anim->ResetAll();
    for (auto& anim : _nonFloating)
        if (anim) anim->ResetAll();
}

// Positions outside the list are skipped, and no animation is started here.
void Buttons::ShowNF(const std::vector<int>& panels) {
    for (int i : panels)
        if (i >= 0 && i < static_cast<int>(_nonFloating.size()) && _nonFloating[i])
            _nonFloating[i]->gameObject().SetActive(true);
}

void Buttons::HideOnRecord() {
    for (auto& button : _hideOnRecord)
        if (auto* anim = button ? button->GetComponentInChildren<AnimationAndSound>() : nullptr) anim->AnimateOut();
}

bool Buttons::AreButtonsAnimating() const {
    for (auto& anim : _floatAnim)
        if (Moving(anim.get())) return true;
    for (auto& anim : _nonFloating)
        if (Moving(anim.get())) return true;
    return false;
}

PressHandler* Buttons::GetButtonByPressHandler(BUTTONENUM functionality) const {
    for (auto* handler : GetComponentsInChildren<PressHandler>(true))
        if (handler->_group == functionality) return handler;
    return nullptr;
}

}  // namespace zelto
