#pragma once

// One expandable section of the product detail view: a header with an arrow over a text block that
// slides open and closed by animating the layout's bottom padding. Main thread only.

#include "engine/Component.h"
#include "engine/GameObject.h"

namespace ui {
class CanvasGroup;
class Mask;
class RectTransform;
class VerticalLayoutGroup;
}  // namespace ui

namespace zelto {

class ProductInfoExpandBehaviour : public engine::Behaviour {
    ENGINE_COMPONENT(ProductInfoExpandBehaviour)

public:
    bool _toggle = false;
    // Scene settings.
    engine::Ref<ui::RectTransform> _arrowIcon;  // may be absent
    engine::Ref<ui::RectTransform> holderBackground;
    engine::Ref<ui::VerticalLayoutGroup> vertLayoutBackground;
    engine::Ref<ui::CanvasGroup> cgText;
    engine::Ref<ui::Mask> mask;
    float _minPadding = 25;
    float _totalTime = 0.6f;

    void Start() override;
    void OnToggle();
    void OnShow(bool show);
    void ResetArrowRotation();
    void Show();
    void Hide();
};

}  // namespace zelto
