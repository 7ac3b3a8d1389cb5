#include "ui/LayoutGroup.h"

#include "engine/GameObject.h"
#include "ui/RectTransform.h"

#include <vector>

namespace ui {
namespace {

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
    child.SetAnchors({0, 1}, {0, 1});
    glm::vec2 size = child.rect().size();
    child.SetAnchoredPosition({x + size.x * child.pivot().x, -y - size.y * (1 - child.pivot().y)});
}

}  // namespace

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
    int columns = constraint == Constraint::FixedColumnCount ? std::max(1, constraintCount) : 0;
    if (columns == 0) {
        auto* rt = dynamic_cast<RectTransform*>(&transform());
        float width = rt ? rt->rect().width - padding.left - padding.right : cellSize.x;
        columns = std::max(1, static_cast<int>((width + spacing.x) / (cellSize.x + spacing.x)));
    }
    for (size_t i = 0; i < children.size(); ++i) {
        int col = static_cast<int>(i) % columns, row = static_cast<int>(i) / columns;
        children[i]->SetSizeDelta(cellSize);
        PlaceTopLeft(*children[i], padding.left + col * (cellSize.x + spacing.x),
                     padding.top + row * (cellSize.y + spacing.y));
    }
}

}  // namespace ui
