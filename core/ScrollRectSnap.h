#pragma once

// Turns a horizontal scroll view into a carousel that comes to rest on one of its items: equally spaced
// snap points, a glide to the nearest one after a drag (or on by one after a flick), the current index,
// and a small indicator bar under the carousel. The product detail image slider owns one; the drag
// callbacks are bound to the scroll view's drag events in the scene. Main thread only.

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "ui/RectTransform.h"
#include "ui/ScrollRect.h"

#include <glm/glm.hpp>

#include <vector>

namespace zelto {

using OnIndexChangedEvent = engine::Event<void(int)>;

class ScrollRectSnap : public engine::Behaviour {
    ENGINE_COMPONENT(ScrollRectSnap)

public:
    engine::Ref<ui::ScrollRect> _scroll;
    std::vector<engine::Ref<engine::GameObject>> _items;
    std::vector<float> _points;
    float _stepSize = 0;
    float _snapSpeed = 10;
    float _inertiaCutoffMagnitude = 0;
    float _stepSizeTolerance = 0.99f;
    bool _wrapAround = false;
    bool _snapHorizontal = true, _snapVertical = true;
    bool _lerpHorizontal = false, _lerpVertical = false;
    float _targetHorizontal = 0, _targetVertical = 0;
    bool _dragInit = true;
    int _dragStartNearest = 0;
    bool _initialized = false;
    float width = 0;
    float fillWidth = 0, _fillWidthIfZero = 0;
    // The indicator bar: the visual-search controller's fill rectangle, set when the scene is assembled.
    engine::Ref<ui::RectTransform> fill;
    // The scroll view's speed at the end of a drag; the toolkit stand-in keeps no velocity of its own.
    glm::vec2 velocity{0.f};
    OnIndexChangedEvent OnIndexChanged;

    int Index() const { return _index; }
    void SetIndex(int value);

    void Initialize();
    void CalculateSize();
    void OnDrag();
    void DragEnd();
    static int FindNearest(float position, const std::vector<float>& points);
    void CalculateFillSize();
    void SetFillPosition();
    void Move(int i);

    void Awake() override;
    void OnEnable() override;
    void Update() override;

private:
    void SnapToCurrent();

    int _index = 0;
};

}  // namespace zelto
