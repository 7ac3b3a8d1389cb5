#include "ui/RectTransform.h"

#include "engine/GameObject.h"
#include "ui/Canvas.h"
#include "ui/LayoutRebuilder.h"

#include <algorithm>
#include <array>
#include <vector>

namespace ui {

RectTransform* RectTransform::AsRect(engine::Transform* t) {
    // The class is final, so its name tells it without a cast's search of the bases.
    return t && t->TypeName() == StaticTypeName() ? static_cast<RectTransform*>(t) : nullptr;
}

RectTransform* RectTransform::parentRect() const {
    return AsRect(parent());
}

Rect RectTransform::ParentRect() const {
    if (auto* p = parentRect()) return p->rect();
    return {};
}

Rect RectTransform::rect() const {
    if (auto* canvas = Canvas::Of(gameObject()); canvas && !parentRect()) {
        glm::vec2 size = canvas->size();  // a root canvas covers the screen
        return {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
    }
    return RectIn(ParentRect());
}

Rect RectTransform::RectIn(const Rect& parent) const {
    glm::vec2 size = parent.size() * (anchorMax_ - anchorMin_) + sizeDelta_;
    return {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
}

glm::vec2 RectTransform::AnchorReference(const Rect& parent) const {
    glm::vec2 anchor = anchorMin_ + (anchorMax_ - anchorMin_) * pivot_;
    return parent.min() + anchor * parent.size();
}

void RectTransform::Reconcile() const {
    if (!parentRect()) return;  // a root item is placed by its canvas
    ReconcileIn(ParentRect());
}

void RectTransform::ReconcileIn(const Rect& parent) const {
    if (localPosition() != placedAt_) anchoredPosition_ = glm::vec2(localPosition()) - AnchorReference(parent);
    PlaceIn(parent);
}

void RectTransform::Place() const {
    if (!parentRect()) return;
    PlaceIn(ParentRect());
}

void RectTransform::PlaceIn(const Rect& parent) const {
    glm::vec3 local = localPosition();
    glm::vec3 placed(AnchorReference(parent) + anchoredPosition_, local.z);
    if (placed != local) const_cast<RectTransform*>(this)->SetLocalPosition(placed);
    placedAt_ = placed;
}

Rect RectTransform::ReconcileChain() const {
    // From the top item down, each rectangle worked out once from its parent's: a finger held down asks
    // this of every graphic every frame.
    constexpr size_t kShallow = 32;
    std::array<const RectTransform*, kShallow> shallow{};
    std::vector<const RectTransform*> deeper;
    size_t depth = 0;
    for (const RectTransform* t = this; t; t = t->parentRect(), ++depth) {
        if (depth < kShallow) {
            shallow[depth] = t;
        } else {
            deeper.push_back(t);
        }
    }
    auto at = [&](size_t i) { return i < kShallow ? shallow[i] : deeper[i - kShallow]; };
    const RectTransform* top = at(depth - 1);
    if (auto* canvas = Canvas::Of(top->gameObject())) canvas->SyncToScreen();
    Rect parent = top->rect();  // a top item is placed by its canvas, or not at all
    for (size_t i = depth - 1; i-- > 0;) {
        const RectTransform* t = at(i);
        t->ReconcileIn(parent);
        parent = t->RectIn(parent);
    }
    return parent;
}

glm::vec2 RectTransform::anchoredPosition() const {
    ReconcileChain();
    return anchoredPosition_;
}

void RectTransform::SetAnchoredPosition(glm::vec2 v) {
    ReconcileChain();
    anchoredPosition_ = v;
    Place();
}

void RectTransform::SetAnchorMin(glm::vec2 v) {
    SetAnchors(v, anchorMax_);
}
void RectTransform::SetAnchorMax(glm::vec2 v) {
    SetAnchors(anchorMin_, v);
}
void RectTransform::SetAnchors(glm::vec2 min, glm::vec2 max) {
    ReconcileChain();
    bool changed = min != anchorMin_ || max != anchorMax_;
    anchorMin_ = min;
    anchorMax_ = max;
    Place();
    if (changed) LayoutRebuilder::MarkLayoutForRebuild(*this);
}
void RectTransform::SetPivot(glm::vec2 v) {
    ReconcileChain();
    pivot_ = v;
    Place();
}
void RectTransform::SetSizeDelta(glm::vec2 v) {
    ReconcileChain();
    bool changed = v != sizeDelta_;
    sizeDelta_ = v;
    Place();
    if (changed) LayoutRebuilder::MarkLayoutForRebuild(*this);
}

std::array<glm::vec3, 4> RectTransform::GetWorldCorners() const {
    Rect r = ReconcileChain();
    return {TransformPoint({r.x, r.y, 0}), TransformPoint({r.x, r.y + r.height, 0}),
            TransformPoint({r.x + r.width, r.y + r.height, 0}), TransformPoint({r.x + r.width, r.y, 0})};
}

Rect RectTransform::GetScreenRect() const {
    auto corners = GetWorldCorners();
    glm::vec2 lo(corners[0]), hi(corners[0]);
    for (auto& c : corners) {
        lo = glm::min(lo, glm::vec2(c));
        hi = glm::max(hi, glm::vec2(c));
    }
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

bool RectTransform::ContainsScreenPoint(glm::vec2 screenPoint) const {
    Rect own = ReconcileChain();
    glm::vec3 local = InverseTransformPoint(glm::vec3(screenPoint, 0));
    return own.Contains(glm::vec2(local));
}

}  // namespace ui
