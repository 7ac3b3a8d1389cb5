#pragma once

// Left and right arrows with edge fades for a horizontal strip: scrolls it while an arrow is held and
// fades each arrow in over the strip's first and last item. Arrow presses and the strip's value change
// are bound in the scene. Main thread only.

#include "engine/Component.h"
#include "engine/Object.h"
#include "ui/Image.h"
#include "ui/ScrollRect.h"

namespace zelto {

class ScrollbarBehaviour : public engine::Behaviour {
    ENGINE_COMPONENT(ScrollbarBehaviour)

public:
    engine::Ref<ui::ScrollRect> _scrollRect;
    float _scrollMultiplier = 1;
    engine::Ref<ui::Image> _scrollArrowLeft, _scrollFadeLeft, _scrollArrowRight, _scrollFadeRight;
    float _scrollSpeed = 0;
    float _scrollPosition = 0;
    float _edgetrigger = 0;
    bool _scrollLeft = false, _scrollRight = false;

    void OnScrolled();
    void OnArrowLeftPress() { _scrollLeft = true; }
    void OnArrowRightPress() { _scrollRight = true; }
    void OnArrowLeave() { _scrollLeft = _scrollRight = false; }
    void CalculateScale();

    void Start() override { CalculateScale(); }
    void Update() override;
};

}  // namespace zelto
