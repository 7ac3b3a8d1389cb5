#pragma once

// Layout groups, the content-size fitter and the per-item layout element. A group lays out its active
// children: a vertical group stacks them from the top, a horizontal one from the left, a grid fills rows of
// fixed cells; sizes come from the children's own rectangles. A fitter sizes its item to its preferred
// size (a layout element's, else its group's content). They lay themselves out once a frame when their
// children change (LayoutRebuilder); only what the app reads is modelled.

#include "engine/Component.h"

#include <glm/glm.hpp>

namespace ui {

struct RectOffset {
    int left = 0, right = 0, top = 0, bottom = 0;
};

class LayoutGroup : public engine::Behaviour {
public:
    RectOffset padding;
    // Places the children now; the rebuilder calls it, callers need not.
    virtual void SetLayout() = 0;
    // The size that holds the laid-out children and the padding.
    virtual glm::vec2 PreferredSize() const = 0;

    void OnEnable() override { SetDirty(); }
    void OnDisable() override { SetDirty(); }
    void OnTransformChildrenChanged() override { SetDirty(); }

protected:
    void SetDirty();
};

class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
public:
    float spacing = 0;

protected:
    glm::vec2 StackedSize(int axis) const;
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
    ENGINE_COMPONENT(VerticalLayoutGroup)

public:
    void SetLayout() override;
    glm::vec2 PreferredSize() const override { return StackedSize(1); }
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
    ENGINE_COMPONENT(HorizontalLayoutGroup)

public:
    void SetLayout() override;
    glm::vec2 PreferredSize() const override { return StackedSize(0); }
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
    glm::vec2 PreferredSize() const override;

private:
    int Columns(size_t count) const;
};

class LayoutElement : public engine::Behaviour {
    ENGINE_COMPONENT(LayoutElement)

public:
    float minWidth = -1, minHeight = -1;
    float preferredWidth = -1, preferredHeight = -1;
    bool ignoreLayout = false;

    void OnEnable() override;
    void OnDisable() override;
};

class ContentSizeFitter : public engine::Behaviour {
    ENGINE_COMPONENT(ContentSizeFitter)

public:
    enum class FitMode { Unconstrained, MinSize, PreferredSize };

    FitMode horizontalFit = FitMode::Unconstrained;
    FitMode verticalFit = FitMode::Unconstrained;

    void OnEnable() override;
    void OnDisable() override;
    void OnTransformChildrenChanged() override;
};

}  // namespace ui
