/*
 * Initialize spreads the snap points evenly over 0 to 1, and Update glides the scroll position
 * toward a horizontal or vertical target until it is close enough. A drag stops the glide; DragEnd
 * then picks the index, sets the targets and raises OnIndexChanged if the index differs. The
 * indicator bar is moved by Initialize and DragEnd, not by SetIndex. CalculateSize does nothing
 * until Awake has set _initialized, and a change of _items needs Initialize again, since the
 * points are built there.
 */
#include "core/ScrollRectSnap.h"

#include "engine/Time.h"
#include "ui/LayoutGroup.h"

#include <algorithm>
#include <cmath>

namespace zelto {

namespace {
// The glide covers a fraction of what is left, so it needs a tolerance to end.
bool Approximately(float a, float b) {
    return std::abs(a - b) < 1e-4f;
}
}  // namespace

void ScrollRectSnap::Awake() {
    _scroll = GetComponent<ui::ScrollRect>();
    Initialize();
    _initialized = true;
    CalculateSize();
    // Without items Initialize returns before its own raise, so this is the one that listeners
    // get.
    OnIndexChanged.Raise(_index);
}

void ScrollRectSnap::OnEnable() {
    // Coming back, the carousel slides to its first item.
    _targetHorizontal = 0;
    _lerpHorizontal = true;
}

void ScrollRectSnap::Initialize() {
    const int n = static_cast<int>(_items.size());
    // One point is kept even without items, so that looking up the nearest index stays in range.
    _points.assign(std::max(n, 1), 0.f);
    if (n == 0) return;
    _stepSize = n > 1 ? 1.f / static_cast<float>(n - 1) : 0.f;
    // Five items give a step of 0.25 and points at 0, 0.25, 0.5, 0.75 and 1; a single item sits at
    // 0.
    for (int i = 0; i < n; ++i) _points[i] = static_cast<float>(i) * _stepSize;
    SetIndex(0);
    CalculateFillSize();
    OnIndexChanged.Raise(_index);
    // Needs both the index and the width that CalculateFillSize has just set.
    SetFillPosition();
}

// An index outside the points is ignored. No event is raised here.
void ScrollRectSnap::SetIndex(int value) {
    if (value < 0 || value >= static_cast<int>(_points.size())) return;
    _index = value;
    _targetHorizontal = _points[value];
    _lerpHorizontal = true;
}

void ScrollRectSnap::Update() {
    if (!_scroll) return;
    const float rate = _snapSpeed * static_cast<float>(engine::Time::deltaTime());
    if (_lerpHorizontal) {
        float& p = _scroll->horizontalNormalizedPosition;
        // At speed 10 and a 0.02 s frame, the glide from 0 to 1 goes to 0.2, then 0.36. The clamp
        // keeps a long frame from overshooting.
        p = std::lerp(p, _targetHorizontal, std::clamp(rate, 0.f, 1.f));
        if (Approximately(p, _targetHorizontal)) _lerpHorizontal = false;
    }
    if (_lerpVertical) {
        float& p = _scroll->verticalNormalizedPosition;
        p = std::lerp(p, _targetVertical, std::clamp(rate, 0.f, 1.f));
        if (Approximately(p, _targetVertical)) _lerpVertical = false;
    }
}

void ScrollRectSnap::CalculateSize() {
    if (!_initialized) return;
    auto* rt = GetComponent<ui::RectTransform>();
    width = rt ? rt->rect().width : 0;
    for (auto* element : GetComponentsInChildren<ui::LayoutElement>(true)) {
        // The carousel's own layout element is skipped, as its rectangle is the source of the
        // width.
        if (&element->gameObject() == &gameObject()) continue;
        element->minWidth = width;
        element->preferredWidth = width;
    }
    SnapToCurrent();
}

void ScrollRectSnap::SnapToCurrent() {
    if (!_scroll) return;
    const float p = _scroll->horizontalNormalizedPosition;
    // With a step of 0.25 the margin is 0.2475: position -0.2 still goes to the nearest point,
    // while -0.3 goes to the far end if wrapping is on.
    const float c = _stepSizeTolerance * _stepSize;
    if (p < -c)
        _targetHorizontal = _wrapAround ? 1.f : 0.f;
    else if (p > 1 + c)
        _targetHorizontal = _wrapAround ? 0.f : 1.f;
    else
        _targetHorizontal = _points[FindNearest(p, _points)];
    _lerpHorizontal = true;
}

int ScrollRectSnap::FindNearest(float position, const std::vector<float>& points) {
    int nearest = 0;
    float best = INFINITY;
    for (int i = 0; i < static_cast<int>(points.size()); ++i) {
        // On a tie the lower index wins, and an empty list gives 0.
        const float d = std::abs(points[i] - position);
        if (d < best) best = d, nearest = i;
    }
    return nearest;
}

void ScrollRectSnap::OnDrag() {
    // The first drag call records the starting item; later ones leave it until DragEnd sets
    // _dragInit again.
    if (_dragInit && _scroll) {
        _dragStartNearest = FindNearest(_scroll->horizontalNormalizedPosition, _points);
        _dragInit = false;
    }
    _lerpHorizontal = false;
    _lerpVertical = false;
}

void ScrollRectSnap::DragEnd() {
    if (!_scroll) return;
    const int old = _index;
    _index = FindNearest(_scroll->horizontalNormalizedPosition, _points);
    // A flick too short to reach another point still moves by one item: a negative x speed takes
    // the next, one above 1 the previous, and the clamp holds both ends.
    if (_index == _dragStartNearest && glm::length(velocity) > _inertiaCutoffMagnitude) {
        if (velocity.x < 0)
            _index = _dragStartNearest + 1;
        else if (velocity.x > 1)
            _index = _dragStartNearest - 1;
        _index = std::clamp(_index, 0, static_cast<int>(_points.size()) - 1);
    }
    const float h = _scroll->horizontalNormalizedPosition;
    if (_scroll->horizontal && _snapHorizontal && h > 0 && h < 1) {
        _targetHorizontal = _points[_index];
        _lerpHorizontal = true;
    }
    const float v = _scroll->verticalNormalizedPosition;
    if (_scroll->vertical && _snapVertical && v > 0 && v < 1) {
        _targetVertical = _points[_index];
        _lerpVertical = true;
    }
    if (_index != old) OnIndexChanged.Raise(_index);
    _dragInit = true;
    SetFillPosition();
}

void ScrollRectSnap::CalculateFillSize() {
    if (!fill) return;
    auto* parent = fill->parentRect();
    const float parentWidth = parent ? parent->rect().width : 0;
    fillWidth = _items.empty() ? 0 : parentWidth / static_cast<float>(_items.size());
    // A non-zero _fillWidthIfZero replaces the computed width, whatever that came to. Otherwise a
    // 300-wide parent with 4 items gives 75, and index 2 puts the bar at 150.
    if (_fillWidthIfZero != 0) fillWidth = _fillWidthIfZero;
    fill->SetSizeDelta({fillWidth, fill->sizeDelta().y});
}

void ScrollRectSnap::SetFillPosition() {
    if (!fill) return;
    fill->SetAnchoredPosition({fillWidth * static_cast<float>(_index), fill->anchoredPosition().y});
}

void ScrollRectSnap::Move(int i) {
    if (_items.empty()) return;
    auto* first = _items.front().get();
    auto* last = _items.back().get();
    if (!first || !last) return;
    const int lastIndex = static_cast<int>(_items.size()) - 1;
    const float y = first->transform().localPosition().y;
    // On the last item, the first is moved one width to its right; at index 0, the last goes one
    // width to the left of the first. Either end then has a neighbour.
    if (i != 0 && i == lastIndex) {
        const glm::vec3 p = last->transform().localPosition();
        first->transform().SetLocalPosition({p.x + width, y, p.z});
    } else if (i == 0) {
        const glm::vec3 p = first->transform().localPosition();
        last->transform().SetLocalPosition({p.x - width, y, p.z});
    }
}

}  // namespace zelto
