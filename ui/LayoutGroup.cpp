/*
 * Measures and places the children of layout groups, and marks a rectangle for rebuild when
 * something its layout depends on changes. StackedSize and PreferredSize measure, the SetLayout
 * methods place, and both take their children from LaidOutChildren, so the two agree on who
 * counts. Children's sizes are read as they stand, so they must be settled before the group is
 * measured or stacked.
 */
#include "ui/LayoutGroup.h"

#include "engine/GameObject.h"
#include "ui/LayoutRebuilder.h"
#include "ui/RectTransform.h"

#include <algorithm>
#include <vector>

namespace ui {
namespace {

// Asks only for the child's own active flag, so a group under a hidden panel still finds its
// children.
std::vector<RectTransform*> LaidOutChildren(const engine::Transform& t) {
    std::vector<RectTransform*> out;
    for (auto* child : t.children()) {
        auto* rt = dynamic_cast<RectTransform*>(child);
        if (!rt || !rt->gameObject().activeSelf()) continue;
        if (auto* e = rt->gameObject().GetComponent<LayoutElement>(); e && e->ignoreLayout) continue;
        out.push_back(rt);
    }
    return out;
}

// Puts a child's top-left corner at (x, -y) from the group's top-left corner.
void PlaceTopLeft(RectTransform& child, float x, float y) {
    // Joining the anchors in one corner makes the position count from there. A 100 x 40 child with
    // a centred pivot, put at x 10, y 20, gets position (60, -40).
    child.SetAnchors({0, 1}, {0, 1});
    glm::vec2 size = child.rect().size();
    child.SetAnchoredPosition({x + size.x * child.pivot().x, -y - size.y * (1 - child.pivot().y)});
}

void MarkOwn(engine::Component& c) {
    if (auto* rt = dynamic_cast<RectTransform*>(&c.transform())) LayoutRebuilder::MarkLayoutForRebuild(*rt);
}

}  // namespace

void LayoutGroup::SetDirty() {
    MarkOwn(*this);
}

void LayoutElement::OnEnable() {
    MarkOwn(*this);
}
void LayoutElement::OnDisable() {
    MarkOwn(*this);
}

void ContentSizeFitter::OnEnable() {
    MarkOwn(*this);
}
void ContentSizeFitter::OnDisable() {
    MarkOwn(*this);
}
void ContentSizeFitter::OnTransformChildrenChanged() {
    MarkOwn(*this);
}

// `axis` is the stacking direction, 0 for x and 1 for y. Children of 100 x 40 and 80 x 60 stacked
// on y with padding 10 and spacing 5 need 120 x 125.
glm::vec2 HorizontalOrVerticalLayoutGroup::StackedSize(int axis) const {
    glm::vec2 size(padding.left + padding.right, padding.top + padding.bottom);
    auto children = LaidOutChildren(transform());
    float across = 0;
    for (auto* child : children) {
        glm::vec2 s = child->rect().size();
        size[axis] += s[axis];
        across = std::max(across, s[1 - axis]);
    }
    // The count is unsigned, so subtracting 1 from an empty list would wrap round.
    if (!children.empty()) size[axis] += spacing * static_cast<float>(children.size() - 1);
    size[1 - axis] += across;
    return size;
}

int GridLayoutGroup::Columns(size_t count) const {
    if (constraint == Constraint::FixedColumnCount) return std::max(1, constraintCount);
    if (constraint == Constraint::FixedRowCount) {
        int rows = std::max(1, constraintCount);
        // Rounds up: 7 children in 3 rows need 3 columns. At least 1 is returned throughout, as
        // callers divide by it.
        return std::max(1, static_cast<int>((count + rows - 1) / rows));
    }
    auto* rt = dynamic_cast<RectTransform*>(&transform());
    float width = rt ? rt->rect().width - padding.left - padding.right : cellSize.x;
    // The last column has no gap after it, hence the extra spacing: 320 wide with cells of 100 and
    // gaps of 10 gives 330 / 110 = 3.
    return std::max(1, static_cast<int>((width + spacing.x) / (cellSize.x + spacing.x)));
}

glm::vec2 GridLayoutGroup::PreferredSize() const {
    auto count = LaidOutChildren(transform()).size();
    int columns = Columns(count);
    int rows = static_cast<int>((count + columns - 1) / columns);
    // Two children in a four-column grid take the width of two.
    int shownColumns = std::min(columns, static_cast<int>(count));
    auto extent = [](int n, float cell, float gap) { return n > 0 ? n * cell + (n - 1) * gap : 0.f; };
    return {padding.left + padding.right + extent(shownColumns, cellSize.x, spacing.x),
            padding.top + padding.bottom + extent(rows, cellSize.y, spacing.y)};
}

void VerticalLayoutGroup::SetLayout() {
    float y = static_cast<float>(padding.top);
    for (auto* child : LaidOutChildren(transform())) {
        PlaceTopLeft(*child, static_cast<float>(padding.left), y);
        y += child->rect().height + spacing;
    }
}

void HorizontalLayoutGroup::SetLayout() {
    float x = static_cast<float>(padding.left);
    for (auto* child : LaidOutChildren(transform())) {
        PlaceTopLeft(*child, x, static_cast<float>(padding.top));
        x += child->rect().width + spacing;
    }
}

void GridLayoutGroup::SetLayout() {
    auto children = LaidOutChildren(transform());
    int columns = Columns(children.size());
    for (size_t i = 0; i < children.size(); ++i) {
        int col = static_cast<int>(i) % columns, row = static_cast<int>(i) / columns;
        // PlaceTopLeft works out the pivot offset from the child's size, so the cell size goes in
        // first.
        children[i]->SetSizeDelta(cellSize);
        PlaceTopLeft(*children[i], padding.left + col * (cellSize.x + spacing.x),
                     padding.top + row * (cellSize.y + spacing.y));
    }
}

}  // namespace ui
