#pragma once

// Sorts the touches of one frame into a drag of one finger or a turn of two, for the manipulation
// controller that owns it and calls Calculate once a frame while a lifted product is taken hold of. The
// drag point lies on the plane through the grab point, whose normal is the product's up vector. Setting
// the object it acts on makes that object's container the hub's active one. Main thread.

#include "engine/GameObject.h"
#include "engine/Object.h"

#include <glm/glm.hpp>

namespace zelto {

class DetectTouchMovement {
public:
    static constexpr float pinchTurnRatio = 3.14f;
    static constexpr float minTurnAngle = 0.5f;  // degrees
    static constexpr float kDragDelay = 0.5f;    // seconds held or moved before a finger drags

    engine::Transform* ActiveObject() const { return _activeObject.get(); }
    void SetActiveObject(engine::Transform* object);
    float TurnAngle() const { return _turnAngle; }
    float TurnAngleDelta() const { return _turnAngleDelta; }
    const glm::vec3& WorldPosition() const { return _worldPosition; }
    const glm::vec3& CollisionPlanePosition() const { return _collisionPlanePosition; }
    void SetCollisionPlanePosition(const glm::vec3& p) { _collisionPlanePosition = p; }
    float TimeDrag() const { return timeDrag; }

    // 0 nothing, 1 drag, 2 turn.
    int Calculate();
    // The direction of pos2 - pos1 in degrees counter-clockwise from the screen's x axis, 0 to below 360.
    static float Angle(glm::vec2 pos1, glm::vec2 pos2);

private:
    engine::Ref<engine::Transform> _activeObject;
    float _turnAngle = 0;
    float _turnAngleDelta = 0;
    glm::vec3 _worldPosition{0.f};
    glm::vec3 _collisionPlanePosition{0.f};
    float timeDrag = 0;
};

}  // namespace zelto
