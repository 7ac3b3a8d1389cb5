#include "ui/Graphic.h"

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "ui/Canvas.h"
#include "ui/CanvasGroup.h"
#include "ui/RectTransform.h"

#include <unordered_map>

namespace ui {

namespace {

// Scenes live on the thread that runs them, and so do their lists.
thread_local std::unordered_map<const engine::Scene*, std::vector<Graphic*>> enabledGraphics;

}  // namespace

const std::vector<Graphic*>& Graphic::EnabledIn(const engine::Scene& scene) {
    static const std::vector<Graphic*> none;
    auto it = enabledGraphics.find(&scene);
    return it == enabledGraphics.end() ? none : it->second;
}

void Graphic::OnEnable() {
    if (listing_.listed) return;
    auto& list = enabledGraphics[&gameObject().scene()];
    listing_.at = list.size();
    listing_.listed = true;
    list.push_back(this);
}

void Graphic::OnDisable() {
    if (!listing_.listed) return;
    auto it = enabledGraphics.find(&gameObject().scene());
    auto& list = it->second;
    Graphic* last = list.back();
    list[listing_.at] = last;
    last->listing_.at = listing_.at;
    list.pop_back();
    listing_.listed = false;
    if (list.empty()) enabledGraphics.erase(it);  // a scene that goes leaves nothing behind
}

RectTransform* Graphic::rectTransform() const {
    return RectTransform::AsRect(&transform());
}

Canvas* Graphic::canvas() const {
    for (const engine::Transform* t = &transform(); t; t = t->parent())
        if (Canvas* c = Canvas::Of(t->gameObject())) return c;
    return nullptr;
}

namespace {

// What the items at and above a transform say about a graphic below them.
enum RaycastState : uint8_t {
    kCanvasesShown = 1,  // no disabled canvas
    kUnderCanvas = 2,    // a canvas at all
    kGroupsBlock = 4,    // the enabled groups up to one that ignores its parents all block
    kHittable = kCanvasesShown | kUnderCanvas | kGroupsBlock,
};

}  // namespace

uint8_t Graphic::RaycastStateOf(const engine::Transform* t) {
    if (!t) return kCanvasesShown | kGroupsBlock;  // above the top
    const RectTransform* rect = RectTransform::AsRect(const_cast<engine::Transform*>(t));
    uint32_t pass = HitTestPass::Current();
    if (rect && pass && rect->statePass_ == pass) return rect->raycastState_;
    bool canvas = false, ignoresParents = false;
    uint8_t own = kCanvasesShown | kGroupsBlock;
    for (const auto& c : t->gameObject().components()) {
        // Both classes are final, so their names tell them apart without a cast's search of the bases.
        std::string_view type = c->TypeName();
        if (type == Canvas::StaticTypeName()) {
            canvas = true;
            if (!static_cast<const Canvas*>(c.get())->enabled()) own &= ~kCanvasesShown;
        } else if (type == CanvasGroup::StaticTypeName()) {
            auto* group = static_cast<const CanvasGroup*>(c.get());
            if (!group->enabled()) continue;
            if (!group->blocksRaycasts) own &= ~kGroupsBlock;
            ignoresParents = ignoresParents || group->ignoreParentGroups;
        }
    }
    uint8_t state = 0;
    // A hidden canvas hides everything below it, whatever lies above.
    if (own & kCanvasesShown) {
        uint8_t above = RaycastStateOf(t->parent());
        state = above & kCanvasesShown;
        if (canvas || (above & kUnderCanvas)) state |= kUnderCanvas;
        if ((own & kGroupsBlock) && (ignoresParents || (above & kGroupsBlock))) state |= kGroupsBlock;
    }
    if (rect && pass) {
        rect->statePass_ = pass;
        rect->raycastState_ = state;
    }
    return state;
}

bool Graphic::IsRaycastable() const {
    if (!raycastTarget || !isActiveAndEnabled() || !rectTransform()) return false;
    // Every canvas above the graphic must be shown, there must be one, and the enabled groups up to one
    // that ignores its parents must all block.
    return RaycastStateOf(&transform()) == kHittable;
}

bool Graphic::Raycast(glm::vec2 screenPoint) const {
    return IsRaycastable() && rectTransform()->ContainsScreenPoint(screenPoint);
}

}  // namespace ui
