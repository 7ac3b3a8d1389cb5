/*
 * Turns raw touches into a drag point or a turn for the active object. Calculate goes by the touch
 * count: two fingers give a turn from the change in the line between them, one finger gives a drag
 * once timeDrag has passed the delay. The caller reads the result through the getters afterwards,
 * and sets the object and the plane position beforehand.
 */
#include "placement/DetectTouchMovement.h"

#include "core/TilkController.h"
#include "engine/Camera.h"
#include "engine/Input.h"
#include "engine/Time.h"
#include "placement/ProductObjectContainer.h"

#include <algorithm>
#include <cmath>

namespace zelto {

// Null clears the object and leaves the hub's active container as it was.
void DetectTouchMovement::SetActiveObject(engine::Transform* object) {
    _activeObject = object;
    auto* hub = TilkController::instance;
    if (!object || !hub) return;
    auto* container = object->gameObject().GetComponent<ProductObjectContainer>();
    hub->SetActiveProductObjectContainer(container);
    if (container && container->ProductObject()) hub->SetProductInfoTray(container->ProductObject()->_productID);
}

float DetectTouchMovement::Angle(glm::vec2 pos1, glm::vec2 pos2) {
    glm::vec2 v = pos2 - pos1;
    float length = glm::length(v);
    if (length <= 0) return 0;
    // acos covers only 0 to 180 degrees, so a downward direction is mirrored: (0, -1) gives 90 and
    // becomes 270.
    float angle = glm::degrees(std::acos(std::clamp(v.x / length, -1.f, 1.f)));
    return v.y < 0 ? 360.f - angle : angle;
}

int DetectTouchMovement::Calculate() {
    if (!_activeObject) return 0;
    _turnAngle = 0;
    _turnAngleDelta = 0;
    const int count = engine::Input::touchCount();
    if (count == 2) {
        engine::Touch t0 = engine::Input::GetTouch(0), t1 = engine::Input::GetTouch(1);
        if (t0.phase != engine::TouchPhase::Moved && t1.phase != engine::TouchPhase::Moved) return 2;
        float angle = Angle(t0.position, t1.position);
        float previous = Angle(t0.position - t0.deltaPosition, t1.position - t1.deltaPosition);
        // Wraps the difference so that crossing the x axis is no jump: from 355 to 5 degrees, -350
        // + 540 = 190, less 180 is a turn of 10.
        float turn = std::fmod(angle - previous + 540.f, 360.f) - 180.f;
        if (std::abs(turn) > minTurnAngle) {
            _turnAngle = angle;
            _turnAngleDelta = turn * pinchTurnRatio;
        }
        return 2;
    }
    if (count != 1) return 0;
    engine::Touch touch = engine::Input::GetTouch(0);
    if (touch.phase == engine::TouchPhase::Began) {
        timeDrag = 0;
        return 0;
    }
    if (touch.phase == engine::TouchPhase::Ended) return 0;
    if (touch.phase == engine::TouchPhase::Moved && timeDrag > kDragDelay) {
        auto* hub = TilkController::instance;
        if (engine::Camera* camera = hub ? hub->ARCamera() : nullptr) {
            engine::Ray ray = camera->ScreenPointToRay(touch.position);
            engine::Plane plane(_activeObject->up(), _collisionPlanePosition);
            float enter = 0;
            // A ray that misses the plane keeps the last drag point, and the frame still counts as
            // a drag.
            if (plane.Raycast(ray, enter)) _worldPosition = ray.GetPoint(enter);
        }
        return 1;
    }
    timeDrag += static_cast<float>(engine::Time::deltaTime());
    return 0;
}

}  // namespace zelto
