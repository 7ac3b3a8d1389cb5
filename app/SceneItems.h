#pragma once

// The small steps every part of the scene assembly repeats: a view under its machine, a singleton on an
// object of its own, and UI items on a parent.

#include "core/AnimationAndSound.h"
#include "engine/Assets.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "ui/CanvasGroup.h"
#include "ui/Image.h"
#include "ui/RectTransform.h"

#include <glm/glm.hpp>

#include <string>

namespace zelto::app {

// A view of a machine, on an object named after its class (views are switched by that name).
template <class V>
V* AddView(engine::Scene& scene, engine::GameObject& machine) {
    return scene.CreateGameObject(std::string(V::StaticTypeName()), &machine.transform()).AddComponent<V>();
}

template <class C>
C* AddSingleton(engine::Scene& scene) {
    return scene.CreateGameObject(std::string(C::StaticTypeName())).AddComponent<C>();
}

inline ui::RectTransform& AddItem(engine::Scene& scene, const std::string& name, engine::Transform& parent) {
    auto& go = scene.CreateGameObject<ui::RectTransform>(name, &parent);
    return static_cast<ui::RectTransform&>(go.transform());
}

// A holder of a part's UI templates among the scene's assets: outside the scene, copied by Instantiate.
inline ui::RectTransform& TemplateHolder(engine::Scene& scene, const std::string& name) {
    auto& go = engine::Assets::Of(scene).CreateGameObject<ui::RectTransform>(name);
    return static_cast<ui::RectTransform&>(go.transform());
}

// An item anchored at one point of its parent.
inline ui::RectTransform& Item(engine::Scene& scene, const std::string& name, engine::Transform& parent,
                               glm::vec2 anchor, glm::vec2 position, glm::vec2 size) {
    auto& rt = AddItem(scene, name, parent);
    rt.SetAnchors(anchor, anchor);
    rt.SetAnchoredPosition(position);
    rt.SetSizeDelta(size);
    return rt;
}

// An item that covers its parent.
inline ui::RectTransform& FullScreen(engine::Scene& scene, const std::string& name, engine::Transform& parent) {
    auto& rt = AddItem(scene, name, parent);
    rt.SetAnchors({0, 0}, {1, 1});
    rt.SetSizeDelta({0, 0});
    return rt;
}

// A full-screen black layer of that opacity, faded by a canvas group that starts clear.
inline ui::CanvasGroup* FadedDimming(engine::Scene& scene, const std::string& name, engine::Transform& parent,
                                     float opacity) {
    auto& layer = FullScreen(scene, name, parent);
    layer.gameObject().AddComponent<ui::Image>()->color = {0, 0, 0, opacity};
    auto* look = layer.gameObject().AddComponent<ui::CanvasGroup>();
    look->alpha = 0;
    return look;
}

// A panel's slide up from below the screen with its canvas group's fade, 0.3 s each way.
inline AnimationAndSound* SlidesUp(engine::GameObject& go, engine::Ease ease = engine::Ease::OutQuad) {
    auto* look = go.AddComponent<ui::CanvasGroup>();
    auto* anim = go.AddComponent<AnimationAndSound>();
    anim->Animate = anim->ActivateCanvas = true;
    anim->canvasCGItem = look;
    anim->OffScreenOffset = {0, -1400, 0};
    anim->MoveInTime = anim->MoveOutTime = 0.3f;
    anim->MoveInEastype = anim->MoveOutEastype = ease;
    return anim;
}

}  // namespace zelto::app
