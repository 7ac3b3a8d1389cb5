#include "ui/RectTransform.h"

#include "engine/GameObject.h"
#include "ui/Canvas.h"
#include "ui/LayoutRebuilder.h"

#include <algorithm>
#include <vector>

namespace ui {

RectTransform* RectTransform::parentRect() const {
    return dynamic_cast<RectTransform*>(parent());
}

Rect RectTransform::ParentRect() const {
    if (auto* p = parentRect()) return p->rect();
    return {};
}

Rect RectTransform::rect() const {
    glm::vec2 size;
    if (auto* canvas = gameObject().GetComponent<Canvas>(); canvas && !parentRect()) {
        size = canvas->size();  // a root canvas covers the screen
    } else {
        size = ParentRect().size() * (anchorMax_ - anchorMin_) + sizeDelta_;
    }
    return {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
}

glm::vec2 RectTransform::AnchorReference() const {
    Rect p = ParentRect();
    glm::vec2 anchor = anchorMin_ + (anchorMax_ - anchorMin_) * pivot_;
    return p.min() + anchor * p.size();
}

void RectTransform::Reconcile() const {
    if (!parentRect()) return;  // a root item is placed by its canvas
    if (localPosition() != placedAt_) anchoredPosition_ = glm::vec2(localPosition()) - AnchorReference();
    Place();
}

void RectTransform::Place() const {
    if (!parentRect()) return;
    glm::vec3 local = localPosition();
    glm::vec3 placed(AnchorReference() + anchoredPosition_, local.z);
    if (placed != local) const_cast<RectTransform*>(this)->SetLocalPosition(placed);
    placedAt_ = placed;
}

void RectTransform::ReconcileChain() const {
    std::vector<const RectTransform*> chain;
    for (const RectTransform* t = this; t; t = t->parentRect()) chain.push_back(t);
    if (auto* canvas = chain.back()->gameObject().GetComponent<Canvas>()) canvas->SyncToScreen();
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) (*it)->Reconcile();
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
    ReconcileChain();
    Rect r = rect();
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
    ReconcileChain();
    glm::vec3 local = InverseTransformPoint(glm::vec3(screenPoint, 0));
    return rect().Contains(glm::vec2(local));
}

}  // namespace ui
