/*
 * Start works out from the strip's content how wide the edge zones are and how fast a held arrow
 * scrolls. Update moves the position while a press flag is set. OnScrolled turns the position into
 * the visibility and alpha of the arrows and fades, and clears the press flags at either end.
 */
#include "core/ScrollbarBehaviour.h"

#include "engine/GameObject.h"
#include "engine/Time.h"
#include "ui/RectTransform.h"

namespace zelto {

namespace {
void Show(const engine::Ref<ui::Image>& image, bool shown, float alpha) {
    if (!image) return;
    image->gameObject().SetActive(shown);
    // The whole colour is replaced, so a tint on the image gives way to white.
    image->color = {1, 1, 1, alpha};
}
}  // namespace

void ScrollbarBehaviour::CalculateScale() {
    if (!_scrollRect) return;
    _scrollRect->horizontalNormalizedPosition = -0.1f;
    auto* content = _scrollRect->content.get();
    const int k = content ? content->childCount() : 0;
    auto* view = _scrollRect->GetComponent<ui::RectTransform>();
    // The toolkit stand-in has no preferred size of its own: the view's width stands for it.
    const float viewWidth = view ? view->rect().width : 0;
    if (k > 0) {
        _edgetrigger = 1.f / static_cast<float>(k);
        // A multiplier of 500 on a view 1000 wide scrolls half the range per second.
        _scrollSpeed = viewWidth > 0 ? _scrollMultiplier / viewWidth : 0;
    } else {
        _edgetrigger = 0;
    }
    // Content narrower than the view has nowhere to scroll, so all four images are hidden.
    if (content && content->rect().width - viewWidth < 0) {
        for (auto* image : {&_scrollArrowLeft, &_scrollFadeLeft, &_scrollArrowRight, &_scrollFadeRight})
            if (*image) (*image)->gameObject().SetActive(false);
    }
}

void ScrollbarBehaviour::Update() {
    if (!_scrollRect) return;
    const float step = _scrollSpeed * static_cast<float>(engine::Time::deltaTime());
    if (_scrollLeft) _scrollRect->horizontalNormalizedPosition += step;
    if (_scrollRight) _scrollRect->horizontalNormalizedPosition -= step;
}

void ScrollbarBehaviour::OnScrolled() {
    if (!_scrollRect) return;
    float p = _scrollRect->horizontalNormalizedPosition;
    _scrollPosition = p;
    if (p <= _edgetrigger) {
        const bool atEnd = p <= 0;
        // Clamps the local copy, not the scroll view's own position.
        if (atEnd) p = 0, OnArrowLeave();
        // With ten children the zone is 0.1 wide, so position 0.05 gives alpha 0.5.
        const float alpha = _edgetrigger > 0 ? p / _edgetrigger : 0;
        Show(_scrollArrowLeft, !atEnd, alpha);
        Show(_scrollFadeLeft, !atEnd, alpha);
    }
    if (p >= 1 - _edgetrigger) {
        const bool atEnd = p >= 1;
        if (atEnd) p = 1, OnArrowLeave();
        const float alpha = _edgetrigger > 0 ? (1 - p) / _edgetrigger : 0;
        Show(_scrollFadeRight, !atEnd, alpha);
        Show(_scrollArrowRight, !atEnd, alpha);
    }
    if (p > _edgetrigger && p < 1 - _edgetrigger) {
        for (auto* image : {&_scrollArrowLeft, &_scrollFadeLeft, &_scrollArrowRight, &_scrollFadeRight})
            Show(*image, true, 1);
    }
}

}  // namespace zelto
