/*
 * Hands vertical scrolling between an outer and an inner scroll view by switching the inner one's
 * vertical flag. Setup sets the starting positions, Show and Hide move the outer view through a
 * shared tween, and the two change handlers pass control by isOpen, which OnChangev1 sets once the
 * outer view reaches its end.
 */
#include "visualsearch/BottomPanelScroll.h"

#include "core/AnimationAndSound.h"
#include "engine/Easing.h"
#include "engine/Tween.h"
#include "ui/ScrollRect.h"
#include "visualsearch/VisualSearch.h"

namespace zelto {

void BottomPanelScroll::Setup(float, float heightSmallCard, bool IsIphoneX, float, bool canScroll, bool) {
    _canScroll = canScroll;
    if (_scrollMain) {
        _scrollMain->SetEnabled(canScroll);
        _scrollMain->verticalNormalizedPosition = canScroll ? 0.1f : 1.f;
    }
    if (_scrollSub) {
        _scrollSub->verticalNormalizedPosition = 1;
        _scrollSub->vertical = false;
    }
    isOpen = false;
    _savedCardSize = heightSmallCard + (IsIphoneX ? 204.f : 0.f);
}

bool BottomPanelScroll::Scrollable() const {
    return VisualSearch::Instance && VisualSearch::Instance->IsScrollable();
}

// Kills this component's running tween first, so an earlier one stops writing the outer position.
// The callbacks run later, hence their test of self.
void BottomPanelScroll::TweenMain(float from, float to) {
    engine::Tweens::Kill(*this);
    engine::Ref<BottomPanelScroll> self = this;
    engine::Tweens::Float(
        [self](float y) {
            if (self && self->_scrollMain) self->_scrollMain->verticalNormalizedPosition = y;
        },
        from, to, kTweenSeconds)
        .SetEase(engine::Ease::OutExpo)
        .SetTarget(*this)
        .OnComplete([self] {
            if (self) self->isOpen = false;
        });
}

void BottomPanelScroll::Show() {
    bool scrollable = Scrollable();
    if (_scrollMain) _scrollMain->vertical = scrollable;
    if (_scrollSub) _scrollSub->vertical = !scrollable;
    if (scrollable) {
        TweenMain(1.f, 0.9f);
        if (_aas) _aas->AnimateIn();
        return;
    }
    // Without scrolling, the outer view jumps to its end and the inner list, enabled above, starts
    // at its top.
    if (_scrollMain) _scrollMain->verticalNormalizedPosition = 0;
    if (_scrollSub) _scrollSub->verticalNormalizedPosition = 1;
}

void BottomPanelScroll::Hide() {
    if (_aas) _aas->AnimateOut();
    TweenMain(_scrollMain ? _scrollMain->verticalNormalizedPosition : 1.f, 1.f);
    isOpen = false;
}

void BottomPanelScroll::OnChangev1(float outer) {
    _normalizedMain = outer;
    if (!_canScroll || !Scrollable()) return;
    // Only a downward move while closed counts: from 0.05 to 0.02 the inner list stays locked at
    // its top, and from 0.02 to 0 it unlocks.
    if (!isOpen && outer < lastY && _scrollSub) {
        bool unlock = outer <= 0;
        _scrollSub->vertical = unlock;
        _scrollSub->verticalNormalizedPosition = 1;
        if (unlock) isOpen = true;
    }
    lastY = outer;
}

void BottomPanelScroll::OnChangev2(float inner) {
    _normalizedSub = inner;
    if (!_canScroll || !Scrollable() || !_scrollSub) return;
    if (!isOpen) {
        _scrollSub->verticalNormalizedPosition = 1;
        _scrollSub->vertical = false;
        return;
    }
    // The slack lets 1.0005 count as inside the list; 1.01 locks it and clears isOpen, so the
    // outer view must reach its end again.
    bool on = inner <= 1.001f;
    if (_scrollSub->vertical && !on) {
        _scrollSub->vertical = false;
        _scrollSub->verticalNormalizedPosition = 1;
        isOpen = false;
        return;
    }
    _scrollSub->vertical = on;
}

// Brings the inner view in line with isOpen, which it leaves unchanged.
void BottomPanelScroll::SetCardOpenStatus() {
    if (!_scrollMain || !_scrollSub) return;
    float outer = _scrollMain->verticalNormalizedPosition;
    if (outer > 0 && !isOpen) {
        _scrollSub->vertical = false;
        _scrollSub->verticalNormalizedPosition = 1;
    } else if (outer <= 0 && isOpen) {
        _scrollSub->vertical = true;
    }
}

}  // namespace zelto
