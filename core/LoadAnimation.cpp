#include "core/LoadAnimation.h"

#include "core/UITween.h"
#include "engine/GameObject.h"
#include "ui/RectTransform.h"

namespace zelto {

void LoadAnimation::OnEnable() {
    if (_autoStart) StartAnimation();
}

void LoadAnimation::OnDisable() {
    StopAnimation();
}

void LoadAnimation::StartAnimation() {
    if (_rt) LeanUI::ScalePingPong(_rt->gameObject(), _targetScale, _duration, _easeType);
}

void LoadAnimation::StopAnimation() {
    if (_rt) LeanUI::Cancel(_rt->gameObject());
}

}  // namespace zelto
