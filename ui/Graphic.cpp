#include "ui/Graphic.h"

#include "engine/GameObject.h"
#include "ui/Canvas.h"
#include "ui/CanvasGroup.h"
#include "ui/RectTransform.h"

namespace ui {

RectTransform* Graphic::rectTransform() const {
    return dynamic_cast<RectTransform*>(&transform());
}

Canvas* Graphic::canvas() const {
    return gameObject().GetComponentInParent<Canvas>();
}

bool Graphic::IsRaycastable() const {
    if (!raycastTarget || !isActiveAndEnabled() || !rectTransform()) return false;
    // Every canvas above the graphic must be shown.
    for (const engine::Transform* t = &transform(); t; t = t->parent())
        for (const auto& c : t->gameObject().components())
            if (auto* canvas = dynamic_cast<const Canvas*>(c.get()); canvas && !canvas->enabled()) return false;
    return canvas() && CanvasGroup::BlocksRaycasts(gameObject());
}

bool Graphic::Raycast(glm::vec2 screenPoint) const {
    return IsRaycastable() && rectTransform()->ContainsScreenPoint(screenPoint);
}

}  // namespace ui
