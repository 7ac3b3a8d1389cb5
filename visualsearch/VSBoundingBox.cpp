/*
 * Keeps a crop rectangle and its eight handles in step while fingers drag them, and turns the
 * result into normalised corners. An edge or corner drag moves the handles off the rectangle onto
 * the canvas and shifts them; the next LayoutPass fits them, rebuilds the rectangle from them,
 * mirrors the corners if sides have crossed, and attaches them again. A body drag moves the
 * rectangle itself, with the attached handles following. The _parented flag tells the two states
 * apart. SetInitialPosition must come before any drag, as it measures the canvas and the screen
 * ratios.
 */
#include "visualsearch/VSBoundingBox.h"

#include "core/UIController.h"
#include "engagement/TealiumInitializer.h"
#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Scene.h"
#include "ui/Image.h"
#include "ui/RectTransform.h"

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

namespace zelto {
namespace {

constexpr float kHandleSize = 60;
constexpr float kMarginA = 52;  // the left and bottom edges' inner margin
constexpr float kMarginB = 50;  // the right and top edges' inner margin

// Lower bound first, then the upper: a box wider than the canvas has crossed bounds, which std::clamp
// may not be given.
float KeepBetween(float v, float lo, float hi) {
    if (v < lo) v = lo;
    if (v > hi) v = hi;
    return v;
}

}  // namespace

engine::Transform* VSBoundingBox::Canvas() const {
    return _mask ? _mask->parent() : nullptr;
}

std::vector<VSBoundingBox::Handle> VSBoundingBox::AllHandles() const {
    return {_top, _right, _bottom, _left, _ltc, _rtc, _rbc, _lbc};
}

void VSBoundingBox::Awake() {
    EnsureHandles();
}

void VSBoundingBox::EnsureHandles() {
    if (!_mask) _mask = dynamic_cast<ui::RectTransform*>(&transform());
    // A set _top means the handles exist, from the scene or an earlier call, so repeat calls add
    // nothing.
    if (!_mask || _top) return;
    auto& scene = gameObject().scene();
    // Handles sit half the padding inside the rectangle: a size of 210 puts them at 100 either
    // side of the centre, and LayoutPass adds the 10 back.
    glm::vec2 half = (_mask->sizeDelta() - glm::vec2(kPadding)) / 2.f;
    using K = VSBoxHandle::Kind;
    auto bind = [this](engine::GameObject& go, K kind) {
        auto* binding = go.AddComponent<VSBoxHandle>();
        binding->box = this;
        binding->kind = kind;
    };
    if (!gameObject().GetComponent<ui::Image>()) gameObject().AddComponent<ui::Image>()->color = {1, 1, 1, 0.15f};
    bind(gameObject(), K::Body);
    auto make = [&](const char* name, glm::vec2 at, K kind) {
        auto& go = scene.CreateGameObject<ui::RectTransform>(name, _mask.get());
        auto* rt = static_cast<ui::RectTransform*>(&go.transform());
        rt->SetSizeDelta({kHandleSize, kHandleSize});
        rt->SetAnchoredPosition(at);
        go.AddComponent<ui::Image>()->color = {1, 1, 1, 0.9f};
        bind(go, kind);
        return Handle(rt);
    };
    _top = make("Top", {0, half.y}, K::Top);
    _right = make("Right", {half.x, 0}, K::Right);
    _bottom = make("Bottom", {0, -half.y}, K::Bottom);
    _left = make("Left", {-half.x, 0}, K::Left);
    _ltc = make("LeftTop", {-half.x, half.y}, K::LeftTop);
    _rtc = make("RightTop", {half.x, half.y}, K::RightTop);
    _rbc = make("RightBottom", {half.x, -half.y}, K::RightBottom);
    _lbc = make("LeftBottom", {-half.x, -half.y}, K::LeftBottom);
    // Each side's list holds its edge and its two corners. A corner is in one horizontal and one
    // vertical list, so a corner drag moves it on both axes.
    _topList = {_top, _ltc, _rtc};
    _rightList = {_right, _rtc, _rbc};
    _bottomList = {_bottom, _lbc, _rbc};
    _leftList = {_left, _ltc, _lbc};
}

// An attached handle's position is relative to the rectangle, so the rectangle's own is added; a
// detached one is already relative to the canvas. A null handle gives the origin.
glm::vec2 VSBoundingBox::HandlePosition(const ui::RectTransform* handle) const {
    if (!handle) return {};
    glm::vec2 p = handle->anchoredPosition();
    if (_mask && handle->parent() == _mask.get()) p += _mask->anchoredPosition();
    return p;
}

// Moves the handles to the rectangle's parent without changing where they lie, so that they can
// shift while the rectangle waits for the next LayoutPass.
void VSBoundingBox::Detach() {
    if (!_parented) return;
    auto* canvas = Canvas();
    for (auto& h : AllHandles()) {
        if (!h || h->parent() != _mask.get()) continue;
        // Read before SetParent, because HandlePosition depends on the current parent.
        glm::vec2 at = HandlePosition(h.get());
        h->SetParent(canvas, false);
        h->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
        h->SetAnchoredPosition(at);
    }
    _parented = false;
}

// Reverse of Detach. It tests each handle's parent and not _parented, because Measure clears that
// flag while handles may still be attached.
void VSBoundingBox::Attach() {
    for (auto& h : AllHandles()) {
        if (!h || h->parent() == _mask.get()) continue;
        glm::vec2 at = HandlePosition(h.get());
        h->SetParent(_mask.get(), false);
        h->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
        h->SetAnchoredPosition(at - _mask->anchoredPosition());
    }
    _parented = true;
}

void VSBoundingBox::MoveHandle(const Handle& handle, glm::vec2 by) {
    if (handle) handle->SetAnchoredPosition(handle->anchoredPosition() + by);
}

void VSBoundingBox::MoveList(const std::vector<Handle>& list, glm::vec2 by) {
    for (const auto& h : list) MoveHandle(h, by);
}

void VSBoundingBox::Measure() {
    currentMousePositions.clear();
    // Makes the LayoutPass below do its work instead of returning early.
    _parented = false;
    ui::RectTransform* home = UIController::instance ? UIController::instance->HomeCanvas() : nullptr;
    if (!home) home = dynamic_cast<ui::RectTransform*>(Canvas());
    if (home) {
        _canvasWidth = home->rect().width;
        _canvasHeight = home->rect().height;
    }
    // Screen pixels per canvas unit: 1080 pixels over 540 units gives 2. The fallback of 1 keeps
    // the divisor above zero.
    _xRatio = _canvasWidth > 0 ? static_cast<float>(engine::Screen::width) / _canvasWidth : 1.f;
    _yRatio = _canvasHeight > 0 ? static_cast<float>(engine::Screen::height) / _canvasHeight : 1.f;
    LayoutPass();
}

void VSBoundingBox::SetInitialPosition(glm::vec2 p) {
    EnsureHandles();
    if (!_mask) return;
    if (_firstTime) {
        _firstTime = false;
        Measure();
    }
    // Turns screen pixels into canvas units from the centre: at width 1080 and ratio 2, x = 740
    // gives (740 - 540) / 2 = 100.
    glm::vec2 at{(p.x - static_cast<float>(engine::Screen::width / 2)) / _xRatio,
                 (p.y - static_cast<float>(engine::Screen::height / 2)) / _yRatio};
    _mask->SetAnchoredPosition(at);
    ClampBody();
    MeasureCorners();
}

void VSBoundingBox::ClampBody() {
    glm::vec2 size = _mask->sizeDelta();
    glm::vec2 at = _mask->anchoredPosition();
    // A box 200 wide on a canvas of 540 may have its centre up to 170 either side of the middle.
    // For a box wider than the canvas the upper bound wins.
    at.x = KeepBetween(at.x, (size.x - _canvasWidth) / 2, (_canvasWidth - size.x) / 2);
    at.y = KeepBetween(at.y, (size.y - _canvasHeight) / 2, (_canvasHeight - size.y) / 2);
    _mask->SetAnchoredPosition(at);
}

std::vector<glm::vec2> VSBoundingBox::CalculateCorners() const {
    glm::vec2 a = _mask ? _mask->anchoredPosition() : glm::vec2(0);
    glm::vec2 s = _mask ? _mask->sizeDelta() : glm::vec2(0);
    float cw = _canvasWidth, ch = _canvasHeight;
    // Subtracting from half the height turns y up into y down. On a 400 x 800 canvas, a 200 x 100
    // box at (50, 100) has its left at 200 + 50 - 100 = 150 and its top at 400 - 150 = 250.
    return {{cw / 2 + a.x - s.x / 2, ch / 2 - (a.y + s.y / 2)},
            {cw / 2 + a.x + s.x / 2, ch / 2 - (a.y + s.y / 2)},
            {cw / 2 + a.x + s.x / 2, ch / 2 - (a.y - s.y / 2)},
            {cw / 2 + a.x - s.x / 2, ch / 2 - (a.y - s.y / 2)}};
}

glm::vec2 VSBoundingBox::CropCorners(glm::vec2 point) const {
    if (_canvasWidth <= 0 || _canvasHeight <= 0) return {};
    // A point off the canvas is pulled to its border, so both values stay in 0..1; 150 of 400
    // gives 0.375.
    return {KeepBetween(point.x, 0, _canvasWidth) / _canvasWidth,
            KeepBetween(point.y, 0, _canvasHeight) / _canvasHeight};
}

void VSBoundingBox::MeasureCorners() {
    auto c = CalculateCorners();
    _lt = CropCorners(c[0]);
    _rt = CropCorners(c[1]);
    _rb = CropCorners(c[2]);
    _lb = CropCorners(c[3]);
}

std::vector<glm::vec2> VSBoundingBox::CornerCoordinates(RotatePosition rotation) const {
    glm::vec2 a = _lt, b = _rb;
    // In the y-down normalised frame these are the photo's own turns.
    auto turn = [](glm::vec2 p, RotatePosition r) -> glm::vec2 {
        switch (r) {
            // The turns match those of TextureScale::Rotate90Texture, so the corners stay on the
            // same part of the picture. Left takes (0.2, 0.1) to (0.1, 0.8) and (0.6, 0.4) to
            // (0.4, 0.4).
            case RotatePosition::Left:
                return {p.y, 1 - p.x};
            case RotatePosition::Right:
                return {1 - p.y, p.x};
            case RotatePosition::UpsideDown:
                return {1 - p.x, 1 - p.y};
            default:
                return p;
        }
    };
    a = turn(a, rotation);
    b = turn(b, rotation);
    // A turn can swap which corner is smaller on an axis, so both are sorted again: the example
    // above gives (0.1, 0.4) and (0.4, 0.8).
    return {{std::min(a.x, b.x), std::min(a.y, b.y)}, {std::max(a.x, b.x), std::max(a.y, b.y)}};
}

// ---- fitting ----

void VSBoundingBox::FitHorizontal(float, bool zeroMargins) {
    float half = _canvasWidth / 2;
    // Moves a side by `shift` and the top and bottom edge handles by half of it.
    auto shiftSide = [&](const std::vector<Handle>& list, float shift) {
        if (shift == 0) return;
        // With half at 270, a left edge at -300 shifts its list by 30 and the top and bottom by
        // 15, which keeps those midway between the sides.
        MoveList(list, {shift, 0});
        MoveHandle(_top, {shift / 2, 0});
        MoveHandle(_bottom, {shift / 2, 0});
    };
    auto atLeast = [&](const Handle& edge, const std::vector<Handle>& list, float bound) {
        if (edge && HandlePosition(edge.get()).x < bound) shiftSide(list, bound - HandlePosition(edge.get()).x);
    };
    auto atMost = [&](const Handle& edge, const std::vector<Handle>& list, float bound) {
        if (edge && HandlePosition(edge.get()).x > bound) shiftSide(list, bound - HandlePosition(edge.get()).x);
    };
    if (!_horizontallyFlipped) {
        atLeast(_left, _leftList, -half);
        atMost(_right, _rightList, half);
        if (zeroMargins) return;
        // The inner bounds stop the left side 52 units short of the right border, and the right
        // side 50 short of the left one.
        atMost(_left, _leftList, half - kMarginA);
        atLeast(_right, _rightList, -half + kMarginB);
    } else {
        // Once the sides have crossed, _right is the one on the left, so the two swap bounds.
        atLeast(_right, _rightList, -half);
        atMost(_left, _leftList, half);
        if (zeroMargins) return;
        atMost(_right, _rightList, half - kMarginB);
        atLeast(_left, _leftList, -half + kMarginA);
    }
}

// Same scheme as FitHorizontal on the y axis, where up is positive, so the unflipped top has the
// upper bound. The unnamed first argument has no effect in either method.
void VSBoundingBox::FitVertical(float, bool zeroMargins) {
    float half = _canvasHeight / 2;
    auto shiftSide = [&](const std::vector<Handle>& list, float shift) {
        if (shift == 0) return;
        MoveList(list, {0, shift});
        MoveHandle(_left, {0, shift / 2});
        MoveHandle(_right, {0, shift / 2});
    };
    auto atLeast = [&](const Handle& edge, const std::vector<Handle>& list, float bound) {
        if (edge && HandlePosition(edge.get()).y < bound) shiftSide(list, bound - HandlePosition(edge.get()).y);
    };
    auto atMost = [&](const Handle& edge, const std::vector<Handle>& list, float bound) {
        if (edge && HandlePosition(edge.get()).y > bound) shiftSide(list, bound - HandlePosition(edge.get()).y);
    };
    if (!_verticallyFlipped) {
        atMost(_top, _topList, half);
        atLeast(_bottom, _bottomList, -half);
        if (zeroMargins) return;
        atLeast(_top, _topList, -half + kMarginB);
        atMost(_bottom, _bottomList, half - kMarginA);
    } else {
        atMost(_bottom, _bottomList, half);
        atLeast(_top, _topList, -half);
        if (zeroMargins) return;
        atLeast(_bottom, _bottomList, -half + kMarginA);
        atMost(_top, _topList, half - kMarginB);
    }
}

void VSBoundingBox::CropEverything() {
    if (_parented) return;
    FitHorizontal(0, true);
    FitVertical(0, true);
}

void VSBoundingBox::LayoutPass() {
    if (!_mask) return;
    if (_parented) return;  // attached handles follow the rectangle; nothing to fit or refit
    // The fit uses the flip flags left by the previous pass; they are updated only after the
    // rectangle has its new size.
    FitHorizontal();
    FitVertical();
    glm::vec2 l = HandlePosition(_left.get()), r = HandlePosition(_right.get());
    glm::vec2 t = HandlePosition(_top.get()), b = HandlePosition(_bottom.get());
    // The absolute value keeps the size positive when sides have crossed: -100 and 100 in either
    // order give 210.
    _mask->SetSizeDelta({std::abs(l.x - r.x) + kPadding, std::abs(t.y - b.y) + kPadding});
    _mask->SetAnchoredPosition({(l.x + r.x) / 2, (t.y + b.y) / 2});
    auto scaleCorners = [&](int axis) {
        for (auto& h : {_ltc, _rtc, _rbc, _lbc}) {
            if (!h) continue;
            glm::vec3 s = h->localScale();
            s[axis] = -s[axis];
            h->SetLocalScale(s);
        }
    };
    // The flags record the order already shown, so corners are mirrored once per crossing and not
    // on each pass. Equal positions change nothing.
    if ((l.x > r.x && !_horizontallyFlipped) || (l.x < r.x && _horizontallyFlipped)) {
        scaleCorners(0);
        _horizontallyFlipped = !_horizontallyFlipped;
    }
    if ((t.y < b.y && !_verticallyFlipped) || (t.y > b.y && _verticallyFlipped)) {
        scaleCorners(1);
        _verticallyFlipped = !_verticallyFlipped;
    }
    // Comes after the move because Attach subtracts the rectangle's new position: a handle at 120
    // with the centre at 50 goes to 70. It also sets _parented, so later passes return early until
    // the next Detach.
    Attach();
    MeasureCorners();
}

void VSBoundingBox::LateUpdate() {
    LayoutPass();
}

// ---- dragging ----

void VSBoundingBox::BeginDrag(ui::RectTransform* handle) {
    if (!handle) return;
    if (auto* t = TealiumInitializer::Instance)
        t->TrackEvent({"image_search"}, "camera_view", "tap", "image_search_select", {}, "", false);
    glm::vec2 at = handle->GetScreenRect().center();
    float reach = (handle->rect().width + handle->rect().height) / 2;
    for (const auto& touch : engine::Input::touches()) {
        // A handle keeps the first finger found within reach; further fingers do not replace it.
        if (currentMousePositions.count(handle)) break;
        if (glm::length(at - touch.position) < reach) currentMousePositions[handle] = touch;
    }
}

void VSBoundingBox::EndDrag(ui::RectTransform* handle) {
    // A body drag leaves the handles attached, so LayoutPass skips the measuring and the stored
    // corners catch up here.
    MeasureCorners();
    if (handle) {
        if (auto* image = handle->gameObject().GetComponent<ui::Image>()) image->raycastTarget = true;
    }
    _endPosition = HandlePosition(handle);
    currentMousePositions.erase(handle);
}

// Movement of the handle's own finger since the previous call, in canvas units: 30 pixels at ratio
// 2 give 15. Each call stores the new touch, so it uses the movement up and must run once per drag
// event. An untracked handle or a missing finger gives zero.
glm::vec2 VSBoundingBox::GetMouseDelta(ui::RectTransform* handle) {
    auto it = currentMousePositions.find(handle);
    if (it == currentMousePositions.end()) return {0, 0};
    for (const auto& touch : engine::Input::touches()) {
        if (touch.fingerId != it->second.fingerId) continue;
        glm::vec2 delta = touch.position - it->second.position;
        it->second = touch;
        return {delta.x / _xRatio, delta.y / _yRatio};
    }
    return {0, 0};
}

// The dragged side moves the full distance and the two edges across it half, so they stay midway:
// moving the right side by 20 moves top and bottom by 10.
void VSBoundingBox::DragSide(ui::RectTransform* handle, const std::vector<Handle>& list, bool vertical) {
    glm::vec2 d = GetMouseDelta(handle);
    Detach();
    if (vertical) {
        MoveList(list, {0, d.y});
        MoveHandle(_left, {0, d.y / 2});
        MoveHandle(_right, {0, d.y / 2});
    } else {
        MoveList(list, {d.x, 0});
        MoveHandle(_top, {d.x / 2, 0});
        MoveHandle(_bottom, {d.x / 2, 0});
    }
}

// The dragged corner is in both lists and gets both parts of the movement. The two edges next to
// it get one part in full and half of the other.
void VSBoundingBox::DragCorner(ui::RectTransform* handle, const std::vector<Handle>& horizontal,
                               const std::vector<Handle>& vertical) {
    glm::vec2 d = GetMouseDelta(handle);
    Detach();
    MoveList(horizontal, {d.x, 0});
    MoveList(vertical, {0, d.y});
    MoveHandle(_top, {d.x / 2, 0});
    MoveHandle(_bottom, {d.x / 2, 0});
    MoveHandle(_left, {0, d.y / 2});
    MoveHandle(_right, {0, d.y / 2});
}

void VSBoundingBox::OnDragTop(ui::RectTransform* h) {
    DragSide(h, _topList, true);
}
void VSBoundingBox::OnDragBottm(ui::RectTransform* h) {
    DragSide(h, _bottomList, true);
}
void VSBoundingBox::OnDragLeft(ui::RectTransform* h) {
    DragSide(h, _leftList, false);
}
void VSBoundingBox::OnDragRight(ui::RectTransform* h) {
    DragSide(h, _rightList, false);
}
void VSBoundingBox::OnDragLTCorner(ui::RectTransform* h) {
    DragCorner(h, _leftList, _topList);
}
void VSBoundingBox::OnDragRTCorner(ui::RectTransform* h) {
    DragCorner(h, _rightList, _topList);
}
void VSBoundingBox::OnDragRBCorner(ui::RectTransform* h) {
    DragCorner(h, _rightList, _bottomList);
}
void VSBoundingBox::OnDragLBCorner(ui::RectTransform* h) {
    DragCorner(h, _leftList, _bottomList);
}

void VSBoundingBox::OnDragTotal(ui::RectTransform* handle) {
    glm::vec2 d = GetMouseDelta(handle);
    if (!_mask) return;
    // Attached handles follow as children of the rectangle. The clamp comes at once, as LayoutPass
    // does not fit attached handles.
    _mask->SetAnchoredPosition(_mask->anchoredPosition() + d);
    ClampBody();
}

// Adds half a turn about z to the present rotation; FlipCornerBack takes it off again.
void VSBoundingBox::FlipCorner(ui::RectTransform* handle) {
    if (handle)
        handle->SetLocalRotation(handle->localRotation() * glm::angleAxis(glm::pi<float>(), glm::vec3(0, 0, 1)));
}

void VSBoundingBox::FlipCornerBack(ui::RectTransform* handle) {
    if (handle)
        handle->SetLocalRotation(handle->localRotation() * glm::angleAxis(-glm::pi<float>(), glm::vec3(0, 0, 1)));
}

// ---- handle bindings ----

ui::RectTransform* VSBoxHandle::Self() {
    // The box files the finger under this pointer, so begin, drag and end must all pass the same
    // one.
    return dynamic_cast<ui::RectTransform*>(&transform());
}

void VSBoxHandle::OnBeginDrag(ui::PointerEventData&) {
    if (box) box->BeginDrag(Self());
}

void VSBoxHandle::OnDrag(ui::PointerEventData&) {
    if (!box) return;
    auto* h = Self();
    // The kind stays with the handle after a flip: a left handle dragged past the right one still
    // moves _leftList.
    switch (kind) {
        case Kind::Body:
            box->OnDragTotal(h);
            break;
        case Kind::Top:
            box->OnDragTop(h);
            break;
        case Kind::Right:
            box->OnDragRight(h);
            break;
        case Kind::Bottom:
            box->OnDragBottm(h);
            break;
        case Kind::Left:
            box->OnDragLeft(h);
            break;
        case Kind::LeftTop:
            box->OnDragLTCorner(h);
            break;
        case Kind::RightTop:
            box->OnDragRTCorner(h);
            break;
        case Kind::RightBottom:
            box->OnDragRBCorner(h);
            break;
        case Kind::LeftBottom:
            box->OnDragLBCorner(h);
            break;
    }
}

void VSBoxHandle::OnEndDrag(ui::PointerEventData&) {
    if (box) box->EndDrag(Self());
}

}  // namespace zelto
