/*
 * Drives the selection circle's scale and the fade of its corner marks through tweens. The loading
 * pulse runs from Start until AnimatePlace replaces it with a single settling tween, whose
 * completion calls ShowCorners. Scale tweens are targeted at the circle and fades at their own
 * corner, so either kind can be killed without the other. ShowCorners records the transparencies
 * that EnableCorners and OnDisable later write back.
 */
#include "placement/SelectionCircleBehaviour.h"

#include "engine/Easing.h"
#include "engine/Mesh.h"
#include "engine/Tween.h"

namespace zelto {

// Callers outside the code find these methods by string, so a key has to stay as it is even if its
// method is renamed.
std::function<void()> SelectionCircleBehaviour::ResolveMethod(std::string_view name) {
    static const engine::MethodTable<SelectionCircleBehaviour> table{
        {"AnimatePlace", &SelectionCircleBehaviour::AnimatePlace},
        {"ShowCorners", &SelectionCircleBehaviour::ShowCorners},
        {"EnableCorners", &SelectionCircleBehaviour::EnableCorners},
        {"DisableCorners", &SelectionCircleBehaviour::DisableCorners}};
    return table.Bind(this, name);
}

// Only the signs of x and y matter, and zero counts as positive: (-0.1, 0.3) goes to (-0.25, 0.25,
// 0). The result keeps the signs, so applying it again changes nothing.
glm::vec3 SelectionCircleBehaviour::Home(const engine::GameObject& corner) {
    glm::vec3 p = corner.transform().localPosition();
    return {p.x < 0 ? -kCornerHome : kCornerHome, p.y < 0 ? -kCornerHome : kCornerHome, 0};
}

// Each copy of the container template has its own corner materials, so fading one circle leaves the others.
float SelectionCircleBehaviour::Alpha(engine::GameObject& corner) {
    auto* renderer = corner.GetComponent<engine::MeshRenderer>();
    auto material = renderer ? renderer->material() : nullptr;
    return material ? material->color().a : 1.f;
}

void SelectionCircleBehaviour::SetAlpha(engine::GameObject& corner, float alpha) {
    auto* renderer = corner.GetComponent<engine::MeshRenderer>();
    auto material = renderer ? renderer->material() : nullptr;
    if (!material) return;
    glm::vec4 colour = material->color();
    colour.a = alpha;
    material->SetMainColor(colour);
}

void SelectionCircleBehaviour::AnimateLoading() {
    ResetCorners();
    // A pulse still running would compete with the new one for the same scale.
    engine::Tweens::Kill(gameObject());
    engine::Ref<engine::Transform> t = &transform();
    const glm::vec3 from = transform().localScale();
    engine::Tweens::Vector3(
        [t](glm::vec3 s) {
            if (t) t->SetLocalScale(s);
        },
        from, {1, 1, from.z}, 0.8)
        .SetDelay(0.25)
        .SetEase(engine::Ease::InOutQuint)
        .SetLoops(-1, engine::LoopType::Yoyo)
        .SetTarget(gameObject());
}

void SelectionCircleBehaviour::ResetCorners() {
    for (auto& ref : _corners) {
        auto* corner = ref.get();
        if (!corner) continue;
        // Killing tweens on the circle does not reach the fades, which are targeted at the
        // corners.
        engine::Tweens::Kill(*corner);
        corner->transform().SetLocalPosition(Home(*corner));
        corner->SetActive(false);
    }
}

void SelectionCircleBehaviour::AnimatePlace() {
    engine::Tweens::Kill(gameObject());
    engine::Ref<engine::Transform> t = &transform();
    engine::Ref<SelectionCircleBehaviour> self(this);
    // Starting from the scale at which the pulse was cut avoids a visible jump.
    const glm::vec3 from = transform().localScale();
    engine::Tweens::Vector3(
        [t](glm::vec3 s) {
            if (t) t->SetLocalScale(s);
        },
        from, {1, 1, from.z}, 0.5)
        .SetDelay(0.5)
        .SetEase(engine::Ease::InOutBack)
        .OnComplete([self] {
            if (self) self->ShowCorners();
        })
        .SetTarget(gameObject());
}

void SelectionCircleBehaviour::ShowCorners() {
    for (size_t i = 0; i < _corners.size(); ++i) {
        auto* corner = _corners[i].get();
        if (!corner) continue;
        // The transparency has to be read before SetAlpha zeroes it below, as it is both the end
        // value of the fade and the value recorded for later.
        const float alpha = Alpha(*corner);
        _initialCornersAlpha[i] = alpha;
        corner->SetActive(true);
        engine::Ref<engine::GameObject> c(corner);
        SetAlpha(*corner, 0);
        engine::Tweens::Float(
            [c](float a) {
                if (c) SetAlpha(*c, a);
            },
            0.f, alpha, 0.4)
            .SetDelay(0.1 * static_cast<double>(i))
            .SetEase(engine::Ease::InExpo)
            .SetTarget(*corner);
    }
}

void SelectionCircleBehaviour::DisableCorners() {
    for (auto& ref : _corners)
        if (ref) ref->SetActive(false);
}

void SelectionCircleBehaviour::EnableCorners() {
    for (size_t i = 0; i < _corners.size(); ++i) {
        auto* corner = _corners[i].get();
        if (!corner) continue;
        // A fade cut short leaves the material somewhere between 0 and its full value, so the
        // recorded one is written first.
        SetAlpha(*corner, _initialCornersAlpha[i]);
        corner->SetActive(true);
    }
}

// Restoring the full transparency matters for the next ShowCorners, which takes whatever the
// material holds as its target.
void SelectionCircleBehaviour::OnDisable() {
    for (size_t i = 0; i < _corners.size(); ++i) {
        auto* corner = _corners[i].get();
        if (!corner) continue;
        corner->transform().SetLocalPosition(Home(*corner));
        SetAlpha(*corner, _initialCornersAlpha[i]);
    }
}

}  // namespace zelto
