/*
 * Scales the object to zero over _animIn and then deactivates it, and lets its methods be found by
 * name.
 */
#include "core/AnimateCaptureProgressButton.h"

#include "core/UITween.h"
#include "engine/GameObject.h"

namespace zelto {

void AnimateCaptureProgressButton::CPBAnimateOut() {
    engine::Ref<AnimateCaptureProgressButton> self(this);
    // The tween may end after the component is gone, so the callback tests self first.
    UITween::ScaleTo(gameObject(), glm::vec3(0.f), UITween::Settings(_animIn).Done([self] {
        if (self) self->DisableObject();
    }));
}

void AnimateCaptureProgressButton::DisableObject() {
    gameObject().SetActive(false);
}

std::function<void()> AnimateCaptureProgressButton::ResolveMethod(std::string_view name) {
    static const engine::MethodTable<AnimateCaptureProgressButton> table{
        {"CPBAnimateOut", &AnimateCaptureProgressButton::CPBAnimateOut},
        {"CPBAnimateIn", &AnimateCaptureProgressButton::CPBAnimateIn},
        {"DisableObject", &AnimateCaptureProgressButton::DisableObject},
    };
    // Names that are not in the table go on to the base class.
    if (auto f = table.Bind(this, name)) return f;
    return Behaviour::ResolveMethod(name);
}

}  // namespace zelto
