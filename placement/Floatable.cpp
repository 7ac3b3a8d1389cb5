/*
 * Bobs a scene object up and down above its parent until PlaceOnGround sets onGround_, which
 * silences Update and leaves the local height to a tween.
 */
#include "placement/Floatable.h"

#include "engine/Easing.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/Tween.h"

#include <cmath>

namespace zelto {

std::function<void()> Floatable::ResolveMethod(std::string_view name) {
    static const engine::MethodTable<Floatable> table{{"PlaceOnGround", &Floatable::PlaceOnGround}};
    return table.Bind(this, name);
}

void Floatable::Update() {
    if (onGround_) return;
    float t = static_cast<float>(engine::Time::time());
    // With the default values the height swings between 0.07 and 0.17, and x and z are pinned to
    // 0.
    transform().SetLocalPosition({0, floatHeight + std::sin(t * oscillationSpeed) * oscillationRange, 0});
}

void Floatable::PlaceOnGround() {
    // Set before the tween starts, or Update would overwrite the falling height.
    onGround_ = true;
    engine::Tweens::Kill(gameObject());
    engine::Ref<engine::Transform> t = &transform();
    engine::Tweens::Float(
        [t](float y) {
            if (!t) return;
            glm::vec3 p = t->localPosition();
            t->SetLocalPosition({p.x, y, p.z});
        },
        transform().localPosition().y, 0.f, dropTime)
        .SetEase(engine::Ease::OutBounce)
        .SetTarget(gameObject());
}

}  // namespace zelto
