/*
 * Works out where UI items sit and how big they are, keeping each plain transform in step with its
 * anchored position. The setters and the position and corner reads first run ReconcileChain, which
 * walks up to the top item and settles each one on the way down. A setter then changes its value
 * and places the item again. rect() only computes and settles nothing.
 */
#include "ui/RectTransform.h"

#include "engine/GameObject.h"
#include "ui/Canvas.h"
#include "ui/LayoutRebuilder.h"

#include <algorithm>
#include <array>
#include <vector>

namespace ui {

namespace {

thread_local uint32_t currentPass = 0, lastPass = 0;

}  // namespace

// Only the outermost pass owns the number; an inner one finds it set and leaves it standing.
// Counting up makes rectangles stored by the previous pass stale without clearing them.
HitTestPass::HitTestPass() : owner_(currentPass == 0) {
    if (!owner_) return;
    currentPass = ++lastPass;
    if (currentPass == 0) currentPass = ++lastPass;  // 0 means no pass
}

HitTestPass::~HitTestPass() {
    if (owner_) currentPass = 0;
}

uint32_t HitTestPass::Current() {
    return currentPass;
}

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
    // With no parent rectangle the anchors' share is 0, so the size delta is the whole size.
    return RectIn(ParentRect());
}

// A parent 400 wide, anchors 0 to 1 and a size delta of -20 give a width of 380; pivot 0.5 puts
// the left edge at -190.
Rect RectTransform::RectIn(const Rect& parent) const {
    glm::vec2 size = parent.size() * (anchorMax_ - anchorMin_) + sizeDelta_;
    return {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
}

// The pivot picks the point between the anchors: anchors 0.25 and 0.75 with pivot 0, in a parent
// from -200 to 200, give -100.
glm::vec2 RectTransform::AnchorReference(const Rect& parent) const {
    glm::vec2 anchor = anchorMin_ + (anchorMax_ - anchorMin_) * pivot_;
    return parent.min() + anchor * parent.size();
}

void RectTransform::Reconcile() const {
    if (!parentRect()) return;  // a root item is placed by its canvas
    ReconcileIn(ParentRect());
}

void RectTransform::ReconcileIn(const Rect& parent) const {
    // A position other than the one last placed came from a plain transform call, so it becomes
    // the new anchored position. Otherwise the old one stands, and a resized parent moves the
    // item.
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
    // Without this record the next read would take this placement for an outside move.
    placedAt_ = placed;
}

Rect RectTransform::ReconcileChain() const {
    // From the top item down, each rectangle worked out once from its parent's: a finger held down asks
    // this of every graphic every frame. Within a hit-test pass the walk up ends at an item already done.
    uint32_t pass = HitTestPass::Current();
    if (pass && rectPass_ == pass) return passRect_;
    constexpr size_t kShallow = 32;
    std::array<const RectTransform*, kShallow> shallow{};
    std::vector<const RectTransform*> deeper;
    size_t depth = 0;
    const RectTransform* done = nullptr;  // the nearest item above that this pass has done
    for (const RectTransform* t = this; t; t = t->parentRect(), ++depth) {
        if (pass && t->rectPass_ == pass) {
            done = t;
            break;
        }
        if (depth < kShallow) {
            shallow[depth] = t;
        } else {
            deeper.push_back(t);
        }
    }
    auto at = [&](size_t i) { return i < kShallow ? shallow[i] : deeper[i - kShallow]; };
    auto finish = [&](const RectTransform* t, const Rect& r) {
        // Outside a pass this stamps 0, which the checks on `pass` never accept.
        t->rectPass_ = pass;
        t->passRect_ = r;
    };
    Rect parent;
    size_t below = depth;  // the items still to reconcile under `parent`
    if (done) {
        parent = done->passRect_;
    } else {
        const RectTransform* top = at(--below);
        if (auto* canvas = Canvas::Of(top->gameObject())) canvas->SyncToScreen();
        parent = top->rect();  // a top item is placed by its canvas, or not at all
        finish(top, parent);
    }
    // Parents go first, as each item is placed in the rectangle just worked out: from a top at
    // index 2, this does 1, then 0.
    while (below-- > 0) {
        const RectTransform* t = at(below);
        t->ReconcileIn(parent);
        parent = t->RectIn(parent);
        finish(t, parent);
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
    // Takes in a pending plain move while the old anchors still hold; the new ones would turn it
    // into a different anchored position.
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
    // The size does not depend on the pivot, so no layout is marked.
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
    // In the item's own space a turned item is tested by its true outline, not the box around it.
    glm::vec3 local = InverseTransformPoint(glm::vec3(screenPoint, 0));
    return own.Contains(glm::vec2(local));
}

}  // namespace ui
