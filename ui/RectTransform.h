#pragma once

// The transform of every UI item: a rectangle placed in its parent's rectangle by anchors, a pivot, an
// anchored position and a size delta, with the layout math of the UI toolkit so that screen rectangles
// (and so hit tests) come out as a finger would find them. The anchored position is the primary value:
// moving the item with the plain transform calls (tweens do) is taken over as a new anchored position
// at the next read, and changing anchors or the parent's size moves the item as the toolkit does.
// Screen space is pixels from the bottom-left corner. Main thread only.

#include "engine/Transform.h"

#include <glm/glm.hpp>

#include <array>
#include <cstdint>

namespace ui {

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;

    glm::vec2 min() const { return {x, y}; }
    glm::vec2 max() const { return {x + width, y + height}; }
    glm::vec2 center() const { return {x + width / 2, y + height / 2}; }
    glm::vec2 size() const { return {width, height}; }
    bool Contains(glm::vec2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
};

// While one lives, nothing changes the UI: a hit test of every graphic at one point works out each item's
// rectangle and raycast state once, instead of once for every graphic below it (a finger held down tests
// every frame). Passes do not nest: an inner one joins the outer. Main thread.
class HitTestPass {
public:
    HitTestPass();
    ~HitTestPass();
    HitTestPass(const HitTestPass&) = delete;
    HitTestPass& operator=(const HitTestPass&) = delete;
    // The pass under way, or 0.
    static uint32_t Current();

private:
    bool owner_;
};

class RectTransform final : public engine::Transform {
    ENGINE_COMPONENT(RectTransform)

public:
    glm::vec2 anchorMin() const { return anchorMin_; }
    glm::vec2 anchorMax() const { return anchorMax_; }
    glm::vec2 pivot() const { return pivot_; }
    glm::vec2 sizeDelta() const { return sizeDelta_; }
    glm::vec2 anchoredPosition() const;

    void SetAnchorMin(glm::vec2 v);
    void SetAnchorMax(glm::vec2 v);
    void SetAnchors(glm::vec2 min, glm::vec2 max);
    void SetPivot(glm::vec2 v);
    void SetSizeDelta(glm::vec2 v);
    void SetAnchoredPosition(glm::vec2 v);

    // The rectangle in the item's own space, relative to its pivot.
    Rect rect() const;
    // Bottom-left, top-left, top-right, bottom-right, in world space (screen pixels under an overlay canvas).
    std::array<glm::vec3, 4> GetWorldCorners() const;
    // The screen rectangle that holds the world corners.
    Rect GetScreenRect() const;
    // Whether a screen point lies inside the rectangle, turned and scaled as the item is.
    bool ContainsScreenPoint(glm::vec2 screenPoint) const;

    RectTransform* parentRect() const;
    // The transform as a rect transform; null for a plain one.
    static RectTransform* AsRect(engine::Transform* t);

private:
    // The parent's rectangle in the parent's own space.
    Rect ParentRect() const;
    // The rectangle under a parent of that rectangle.
    Rect RectIn(const Rect& parent) const;
    glm::vec2 AnchorReference(const Rect& parent) const;
    // Takes over a move made through the plain transform, or re-places the item from its anchored position.
    void Reconcile() const;
    void ReconcileIn(const Rect& parent) const;
    // Puts the item where its anchored position says.
    void Place() const;
    void PlaceIn(const Rect& parent) const;
    // Brings the items from the top one down to this one up to date; returns this item's rectangle.
    Rect ReconcileChain() const;

    glm::vec2 anchorMin_{0.5f}, anchorMax_{0.5f}, pivot_{0.5f}, sizeDelta_{100.f, 100.f};
    mutable glm::vec2 anchoredPosition_{0.f};
    mutable glm::vec3 placedAt_{0.f};  // the local position this item last gave itself

    // What the hit-test pass of that number worked out.
    friend class Graphic;
    mutable uint32_t rectPass_ = 0;
    mutable Rect passRect_;
    mutable uint32_t statePass_ = 0;
    mutable uint8_t raycastState_ = 0;
};

}  // namespace ui
