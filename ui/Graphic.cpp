#include "ui/Graphic.h"

#include "engine/GameObject.h"
#include "ui/Canvas.h"
#include "ui/CanvasGroup.h"
#include "ui/RectTransform.h"

namespace ui {

RectTransform* Graphic::rectTransform() const {
    return RectTransform::AsRect(&transform());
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
            // Both classes are final, so their names tell them apart without a cast's search of the bases.
            std::string_view type = c->TypeName();
            if (type == Canvas::StaticTypeName()) {
                if (!static_cast<const Canvas*>(c.get())->enabled()) return false;
                underCanvas = true;
                continue;
            }
            if (groupsDone || type != CanvasGroup::StaticTypeName()) continue;
            auto* group = static_cast<const CanvasGroup*>(c.get());
            if (!group->enabled()) continue;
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
