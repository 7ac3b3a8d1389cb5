/*
 * Answers what the enabled groups from an object up to its root allow together. Each query starts
 * from the permissive value and folds in the groups that ForGroups visits, so an object without
 * groups blocks raycasts, is interactable and has alpha 1.
 */
#include "ui/CanvasGroup.h"

#include "engine/GameObject.h"

namespace ui {
namespace {

// Visits the enabled groups from the object upward, stopping after one that ignores its parents.
template <class F>
void ForGroups(const engine::GameObject& go, F&& visit) {
    for (const engine::Transform* t = &go.transform(); t; t = t->parent()) {
        bool stop = false;
        for (const auto& c : t->gameObject().components()) {
            auto* group = dynamic_cast<const CanvasGroup*>(c.get());
            if (!group || !group->enabled()) continue;
            visit(*group);
            // The stop takes effect after the object's remaining components, so another group
            // beside this one still counts.
            stop = stop || group->ignoreParentGroups;
        }
        if (stop) return;
    }
}

}  // namespace

bool CanvasGroup::BlocksRaycasts(const engine::GameObject& go) {
    bool blocks = true;
    ForGroups(go, [&](const CanvasGroup& g) { blocks = blocks && g.blocksRaycasts; });
    return blocks;
}

bool CanvasGroup::Interactable(const engine::GameObject& go) {
    bool interactable = true;
    ForGroups(go, [&](const CanvasGroup& g) { interactable = interactable && g.interactable; });
    return interactable;
}

float CanvasGroup::Alpha(const engine::GameObject& go) {
    float alpha = 1;
    // Alphas multiply: 0.5 under a parent's 0.5 gives 0.25.
    ForGroups(go, [&](const CanvasGroup& g) { alpha *= g.alpha; });
    return alpha;
}

}  // namespace ui
