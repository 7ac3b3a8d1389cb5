#include "engine/Camera.h"

#include "engine/Application.h"
#include "engine/Transform.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

namespace engine {

Plane::Plane(const glm::vec3& inNormal, const glm::vec3& inPoint)
    : normal(glm::normalize(inNormal)), distance(-glm::dot(glm::normalize(inNormal), inPoint)) {}

bool Plane::Raycast(const Ray& ray, float& enter) const {
    float along = glm::dot(ray.direction, normal);
    float from = -glm::dot(ray.origin, normal) - distance;
    if (std::abs(along) < 1e-6f) {
        enter = 0;
        return false;
    }
    enter = from / along;
    return enter > 0;
}

int Camera::pixelWidth() const {
    return Screen::width;
}
int Camera::pixelHeight() const {
    return Screen::height;
}
float Camera::aspect() const {
    return Screen::height > 0 ? static_cast<float>(Screen::width) / static_cast<float>(Screen::height) : 1.f;
}

glm::mat4 Camera::cameraToWorldMatrix() const {
    // Position and rotation only; the view looks along -z of camera space.
    glm::mat4 pose = glm::translate(glm::mat4(1), transform().position()) * glm::mat4_cast(transform().rotation());
    return pose * glm::scale(glm::mat4(1), glm::vec3(1, 1, -1));
}

glm::mat4 Camera::worldToCameraMatrix() const {
    return glm::inverse(cameraToWorldMatrix());
}

glm::mat4 Camera::projectionMatrix() const {
    return glm::perspective(glm::radians(fieldOfView), aspect(), nearClipPlane, farClipPlane);
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world) const {
    glm::vec4 view = worldToCameraMatrix() * glm::vec4(world, 1);
    glm::vec4 clip = projectionMatrix() * view;
    float w = std::abs(clip.w) < 1e-9f ? 1e-9f : clip.w;
    glm::vec2 ndc(clip.x / w, clip.y / w);
    return {(ndc.x + 1) * 0.5f * pixelWidth(), (ndc.y + 1) * 0.5f * pixelHeight(), -view.z};
}

Ray Camera::ScreenPointToRay(const glm::vec2& screen) const {
    glm::vec2 ndc(screen.x / pixelWidth() * 2 - 1, screen.y / pixelHeight() * 2 - 1);
    glm::mat4 inverse = glm::inverse(projectionMatrix() * worldToCameraMatrix());
    glm::vec4 nearPoint = inverse * glm::vec4(ndc, -1, 1);
    glm::vec4 farPoint = inverse * glm::vec4(ndc, 1, 1);
    glm::vec3 a = glm::vec3(nearPoint) / nearPoint.w;
    glm::vec3 b = glm::vec3(farPoint) / farPoint.w;
    return Ray{a, glm::normalize(b - a)};
}

}  // namespace engine
