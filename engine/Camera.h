#pragma once

// A perspective camera over the whole screen, with the matrices the app reads. Camera space follows the
// convention the app's code expects of camera-to-world matrices: x right, y up and the view along -z,
// while the camera's transform looks along its +z (forward), as every object does here.

#include "engine/Component.h"

#include <glm/glm.hpp>

namespace engine {

struct Ray {
    glm::vec3 origin{0.f};
    glm::vec3 direction{0.f, 0.f, 1.f};
    glm::vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

struct Plane {
    glm::vec3 normal{0.f, 1.f, 0.f};
    float distance = 0;  // from the origin along the normal, negated, as the plane equation has it

    Plane() = default;
    Plane(const glm::vec3& inNormal, const glm::vec3& inPoint);
    float GetDistanceToPoint(const glm::vec3& point) const { return glm::dot(normal, point) + distance; }
    // Where the ray meets the plane; false when it runs parallel or the plane lies behind.
    bool Raycast(const Ray& ray, float& enter) const;
};

class Camera : public Behaviour {
    ENGINE_COMPONENT(Camera)

public:
    float fieldOfView = 60;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;

    int pixelWidth() const;
    int pixelHeight() const;
    float aspect() const;

    glm::mat4 cameraToWorldMatrix() const;
    glm::mat4 worldToCameraMatrix() const;
    glm::mat4 projectionMatrix() const;

    // Pixels from the bottom-left corner; z is the distance in front of the camera.
    glm::vec3 WorldToScreenPoint(const glm::vec3& world) const;
    Ray ScreenPointToRay(const glm::vec2& screen) const;
};

}  // namespace engine
