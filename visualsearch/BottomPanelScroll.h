#pragma once

// The detail page's bottom card in the card form, and the outer and inner scrolling of the scrollable
// form: the inner list scrolls only once the outer page has reached its end, and hands back to the outer
// page when it is pulled past its top. Positions are normalised: 1 the top of a view's content, 0 its
// end. The four handlers are bound to the scroll views' changes in the scene. Main thread only.

#include "engine/Component.h"
#include "engine/Object.h"

namespace ui {
class ScrollRect;
}

namespace zelto {

class AnimationAndSound;

class BottomPanelScroll : public engine::Behaviour {
    ENGINE_COMPONENT(BottomPanelScroll)

public:
    static constexpr double kTweenSeconds = 0.4;

    bool isOpen = false;
    engine::Ref<ui::ScrollRect> _scrollMain;
    engine::Ref<ui::ScrollRect> _scrollSub;
    engine::Ref<AnimationAndSound> _aas;
    bool _canScroll = true;
    float _normalizedMain = 0;
    float _normalizedSub = 0;
    float lastY = 0;
    float _savedCardSize = 500;  // kept, not read

    void Start() override { Setup(0, 0, false, 0, true, true); }

    void Setup(float heightScroller, float heightSmallCard, bool IsIphoneX, float buttonHeight, bool canScroll,
               bool showAtStart);
    void Show();
    void Hide();
    void SetCardOpenStatus();
    void OnChangev1(float outer);
    void OnChangev2(float inner);

private:
    bool Scrollable() const;
    void TweenMain(float from, float to);
};

}  // namespace zelto
