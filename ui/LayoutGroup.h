#pragma once

// Layout groups and the per-item layout element. A group lays out its active children when SetLayout is
// called (canvases call it before layout is read): a vertical group stacks them from the top, a
// horizontal one from the left, a grid fills rows of fixed cells. Sizes come from the children's own
// rectangles; only what the app reads is modelled.

#include "engine/Component.h"

#include <glm/glm.hpp>

namespace ui {

struct RectOffset {
    int left = 0, right = 0, top = 0, bottom = 0;
};

class LayoutGroup : public engine::Behaviour {
public:
    RectOffset padding;
    // Places the children; also run by Canvas::ForceUpdateCanvases.
    virtual void SetLayout() = 0;
};

class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
public:
    float spacing = 0;
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
    ENGINE_COMPONENT(VerticalLayoutGroup)

public:
    void SetLayout() override;
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
    ENGINE_COMPONENT(HorizontalLayoutGroup)

public:
    void SetLayout() override;
};

class GridLayoutGroup : public LayoutGroup {
    ENGINE_COMPONENT(GridLayoutGroup)

public:
    enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };

    glm::vec2 cellSize{100, 100};
    glm::vec2 spacing{0, 0};
    Constraint constraint = Constraint::Flexible;
    int constraintCount = 2;

    void SetLayout() override;
};

class LayoutElement : public engine::Behaviour {
    ENGINE_COMPONENT(LayoutElement)

public:
    float minWidth = -1, minHeight = -1;
    float preferredWidth = -1, preferredHeight = -1;
    bool ignoreLayout = false;
};

}  // namespace ui
