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
    // One walk up, as a finger held down asks every frame for every graphic: every canvas above the
    // graphic must be shown, there must be one, and the enabled groups up to one that ignores its parents
    // must all block.
    bool underCanvas = false, groupsDone = false;
    for (const engine::Transform* t = &transform(); t; t = t->parent()) {
        bool stop = false;
        for (const auto& c : t->gameObject().components()) {
            if (auto* canvas = dynamic_cast<const Canvas*>(c.get())) {
                if (!canvas->enabled()) return false;
                underCanvas = true;
                continue;
            }
            if (groupsDone) continue;
            auto* group = dynamic_cast<const CanvasGroup*>(c.get());
            if (!group || !group->enabled()) continue;
            if (!group->blocksRaycasts) return false;
            stop = stop || group->ignoreParentGroups;
        }
        groupsDone = groupsDone || stop;
    }
    return underCanvas;
}

bool Graphic::Raycast(glm::vec2 screenPoint) const {
    return IsRaycastable() && rectTransform()->ContainsScreenPoint(screenPoint);
}

}  // namespace ui
