/*
 * Renders cameras into their textures and converts between world points, screen pixels and rays.
 * Each render by hand ends in RenderListed, which puts the clear and the drawing between the pre
 * and post notifications. RenderFrame does this for a scene's active cameras in depth order, and
 * only notifies for those without a target. The conversions build on view and projection matrices
 * computed afresh on each call, so changes to the transform or fields show at once. The rendering
 * camera is kept in one static pointer.
 */
#include "engine/Camera.h"

#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/Rasterizer.h"
#include "engine/RenderTexture.h"
#include "engine/Scene.h"
#include "engine/Shader.h"
#include "engine/Transform.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

namespace engine {

// The stored distance is the negated offset along the unit normal: normal (0, 2, 0) through (0, 3,
// 0) gives (0, 1, 0) and -3. The normal must not be zero, as it cannot be normalized.
Plane::Plane(const glm::vec3& inNormal, const glm::vec3& inPoint)
    : normal(glm::normalize(inNormal)), distance(-glm::dot(glm::normalize(inNormal), inPoint)) {}

bool Plane::Raycast(const Ray& ray, float& enter) const {
    float along = glm::dot(ray.direction, normal);
    float from = -glm::dot(ray.origin, normal) - distance;
    if (std::abs(along) < 1e-6f) {
        enter = 0;
        return false;
    }
    // From (0, 5, 0) straight down to the plane y = 3, from is -2 and along is -1, so enter is 2.
    // A plane behind the ray leaves a negative enter and returns false. The result counts in
    // lengths of ray.direction.
    enter = from / along;
    return enter > 0;
}

int Camera::pixelWidth() const {
    return targetTexture ? targetTexture->width() : Screen::width;
}
int Camera::pixelHeight() const {
    return targetTexture ? targetTexture->height() : Screen::height;
}
float Camera::aspect() const {
    int w = pixelWidth(), h = pixelHeight();
    // A target without height gives 1 rather than a division by zero.
    return h > 0 ? static_cast<float>(w) / static_cast<float>(h) : 1.f;
}

Event<void(Camera&)>& Camera::onPreRender() {
    static Event<void(Camera&)> event;
    return event;
}

Event<void(Camera&)>& Camera::onPostRender() {
    static Event<void(Camera&)> event;
    return event;
}

void Camera::CopyFrom(const Camera& other) {
    if (&other == this) return;
    fieldOfView = other.fieldOfView;
    nearClipPlane = other.nearClipPlane;
    farClipPlane = other.farClipPlane;
    cullingMask = other.cullingMask;
    clearFlags = other.clearFlags;
    backgroundColor = other.backgroundColor;
    depth = other.depth;
    allowMSAA = other.allowMSAA;
    allowHDR = other.allowHDR;
    // The texture is shared, not duplicated: both cameras then draw into the same target.
    targetTexture = other.targetTexture;
    scissor = other.scissor;
    transform().SetPosition(other.transform().position());
    transform().SetRotation(other.transform().rotation());
}

namespace {

void ClearTarget(const Camera& camera, RenderTexture& target) {
    switch (camera.clearFlags) {
        case CameraClearFlags::Skybox:
        case CameraClearFlags::SolidColor:
            // The scissor limits the clear just as it limits the drawing, so pixels outside it
            // keep their earlier contents.
            if (camera.scissor)
                target.Clear(camera.backgroundColor, *camera.scissor);
            else
                target.Clear(camera.backgroundColor);
            break;
        case CameraClearFlags::Depth:
            if (camera.scissor)
                target.ClearDepth(*camera.scissor);
            else
                std::fill(target.depth().begin(), target.depth().end(), 1.f);
            break;
        case CameraClearFlags::Nothing:
            break;
    }
}

}  // namespace

void Camera::Render() {
    RenderWithShader(nullptr, {});
}

void Camera::RenderWithShader(const std::shared_ptr<const Shader>& shader, std::string_view replacementTag) {
    RenderListed(shader, replacementTag, nullptr);
}

void Camera::RenderWithShader(const std::shared_ptr<const Shader>& shader, std::string_view replacementTag,
                              std::span<MeshRenderer* const> renderers) {
    RenderListed(shader, replacementTag, &renderers);
}

void Camera::RenderListed(const std::shared_ptr<const Shader>& shader, std::string_view replacementTag,
                          const std::span<MeshRenderer* const>* renderers) {
    // A handler may render another camera inside this render, so the previous one is remembered
    // and put back at the end. The notifications are raised even when there is no usable target.
    Camera* outer = current_;
    current_ = this;
    OnPreRender(*this);
    onPreRender()(*this);
    // Held for the whole render: a notification may drop the camera's target.
    std::shared_ptr<RenderTexture> target = targetTexture;
    if (target && target->width() > 0 && target->height() > 0) {
        ClearTarget(*this, *target);
        RenderSettings settings;
        settings.cullingMask = cullingMask;
        settings.replacementShader = shader;
        settings.replacementTag = std::string(replacementTag);
        settings.scissor = scissor;
        // The null pointer means the whole scene, which an empty list does not: that one clears
        // the target and draws no renderer.
        if (renderers)
            engine::Render(*this, *target, *renderers, settings);
        else
            engine::Render(*this, *target, settings);
    }
    OnPostRender(*this);
    onPostRender()(*this);
    current_ = outer;
}

void Camera::RenderFrame(Scene& scene) {
    // Every frame: from the scene's behaviours rather than a walk over every object, then in depth order,
    // cameras of one depth in hierarchy order.
    auto cameras = scene.ActiveBehavioursOfType<Camera>();
    std::ranges::stable_sort(cameras, [&](const Camera* a, const Camera* b) {
        if (a->depth != b->depth) return a->depth < b->depth;
        return scene.HierarchyBefore(a->gameObject(), b->gameObject());
    });
    // A camera destroyed or disabled by an earlier camera's notification is skipped.
    std::vector<Ref<Camera>> refs(cameras.begin(), cameras.end());
    for (auto& camera : refs) {
        if (!camera || !camera->isActiveAndEnabled()) continue;
        if (camera->targetTexture) {
            camera->Render();
            continue;
        }
        // No target, so only the notifications run. The reference is tested again before each one,
        // since any handler may destroy the camera.
        camera->OnPreRender(*camera);
        if (camera) onPreRender()(*camera);
        if (camera) camera->OnPostRender(*camera);
        if (camera) onPostRender()(*camera);
    }
}

glm::mat4 Camera::cameraToWorldMatrix() const {
    // Position and rotation only; the view looks along -z of camera space.
    glm::mat4 pose = glm::translate(glm::mat4(1), transform().position()) * glm::mat4_cast(transform().rotation());
    // The flip is applied before the pose: a point at z = -5 in camera space becomes +5 along the
    // transform's forward axis.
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
    // A point level with the camera has w near zero; a tiny value stands in to avoid dividing by
    // zero.
    float w = std::abs(clip.w) < 1e-9f ? 1e-9f : clip.w;
    glm::vec2 ndc(clip.x / w, clip.y / w);
    // Maps -1..1 to pixels: x = 0 on a width of 800 gives 400. Points behind the camera get a
    // negative z and mirrored x and y, so check z before using them.
    return {(ndc.x + 1) * 0.5f * pixelWidth(), (ndc.y + 1) * 0.5f * pixelHeight(), -view.z};
}

Ray Camera::ScreenPointToRay(const glm::vec2& screen) const {
    // The reverse of the mapping in WorldToScreenPoint: pixel 600 of 800 gives 0.5.
    glm::vec2 ndc(screen.x / pixelWidth() * 2 - 1, screen.y / pixelHeight() * 2 - 1);
    glm::mat4 inverse = glm::inverse(projectionMatrix() * worldToCameraMatrix());
    // Takes the pixel back to world space at both ends of the depth range. The ray therefore
    // starts on the near plane, not at the camera's position.
    glm::vec4 nearPoint = inverse * glm::vec4(ndc, -1, 1);
    glm::vec4 farPoint = inverse * glm::vec4(ndc, 1, 1);
    glm::vec3 a = glm::vec3(nearPoint) / nearPoint.w;
    glm::vec3 b = glm::vec3(farPoint) / farPoint.w;
    return Ray{a, glm::normalize(b - a)};
}

}  // namespace engine
