#include "core/Buttons.h"

#include "core/AnimationAndSound.h"
#include "core/PressHandler.h"

namespace zelto {

void Buttons::Start() {
    _floatAnim.clear();
    for (auto& button : _floating) {
        AnimationAndSound* anim = button ? button->GetComponentInChildren<AnimationAndSound>() : nullptr;
        _floatAnim.emplace_back(anim);
    }
}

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
        if (anim) anim->AnimateOutDirect(0);
    for (auto& anim : _nonFloating)
        if (anim) anim->AnimateOutDirect(0);
}

PressHandler* Buttons::GetButtonByPressHandler(BUTTONENUM functionality) const {
    for (auto* handler : GetComponentsInChildren<PressHandler>(true))
        if (handler->_group == functionality) return handler;
    return nullptr;
}

}  // namespace zelto
