#pragma once

// What the event system hands to a widget about one finger, and the interfaces a component implements to
// receive pointer events. The data of a finger lives from its touch-down to its release.

#include "engine/GameObject.h"
#include "engine/Object.h"

#include <glm/glm.hpp>

namespace ui {

struct PointerEventData {
    int pointerId = 0;
    glm::vec2 position{0.f};
    glm::vec2 delta{0.f};
    glm::vec2 pressPosition{0.f};
    double clickTime = 0;
    int clickCount = 0;
    bool eligibleForClick = false;
    bool dragging = false;
    bool useDragThreshold = true;

    engine::Ref<engine::GameObject> pointerEnter;     // the object under the finger
    engine::Ref<engine::GameObject> pointerPress;     // the object that took the press
    engine::Ref<engine::GameObject> rawPointerPress;  // the object hit at the press
    engine::Ref<engine::GameObject> pointerDrag;      // the object that takes drags
    engine::Ref<engine::GameObject> pointerCurrentRaycast;
};

class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& eventData) = 0;
};
class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& eventData) = 0;
};
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& eventData) = 0;
};
class IPointerEnterHandler {
public:
    virtual ~IPointerEnterHandler() = default;
    virtual void OnPointerEnter(PointerEventData& eventData) = 0;
};
class IPointerExitHandler {
public:
    virtual ~IPointerExitHandler() = default;
    virtual void OnPointerExit(PointerEventData& eventData) = 0;
};
class IInitializePotentialDragHandler {
public:
    virtual ~IInitializePotentialDragHandler() = default;
    virtual void OnInitializePotentialDrag(PointerEventData& eventData) = 0;
};
class IBeginDragHandler {
public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& eventData) = 0;
};
class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& eventData) = 0;
};
class IEndDragHandler {
public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& eventData) = 0;
};

}  // namespace ui
