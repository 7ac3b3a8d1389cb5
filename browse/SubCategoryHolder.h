#pragma once

// One row of the category view: a sub-category's name, up to four product previews in a horizontal
// scroll view, and the item that opens the sub-category's list. Pooled by the category menu, which
// switches the row's scroll view on when it uses the row. Scrolling a row ends a swipe being followed.

#include "browse/CategoryItem.h"
#include "browse/SwipeBack.h"
#include "core/FSScrollController.h"
#include "engine/GameObject.h"
#include "ui/ScrollRect.h"
#include "ui/Text.h"

namespace zelto {

class SubCategoryHolder : public BaseScrollerPoolItem {
    ENGINE_COMPONENT(SubCategoryHolder)

public:
    // Scene settings.
    engine::Ref<ui::Text> _label;
    engine::Ref<ui::ScrollRect> _horizontalScroll;
    engine::Ref<engine::GameObject> _productsContainer;
    engine::Ref<CategoryItem> _categoryItem;
    engine::Ref<ui::ScrollRect> parentScroll;  // the category view's vertical scroll view

    void Awake() override {
        if (_horizontalScroll) _horizontalScroll->SetEnabled(false);
    }
    void OnScroller(glm::vec2) {
        if (SwipeBack::instance) SwipeBack::instance->touchPresent = false;
    }
};

}  // namespace zelto
