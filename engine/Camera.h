#pragma once

// A perspective camera over the whole screen, with the matrices the app reads. Camera space follows the
// convention the app's code expects of camera-to-world matrices: x right, y up and the view along -z,
// while the camera's transform looks along its +z (forward), as every object does here.
//
// Cameras are rendered by hand (`Render`, `RenderWithShader`) into their target texture. The player loop
// also gives every enabled camera its per-frame notifications (before and after it renders) after the
// frame's LateUpdate; the headless screen itself is only drawn when a picture of it is asked for.

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/PixelRect.h"
#include "engine/Texture2D.h"

#include <glm/glm.hpp>

#include <memory>
#include <optional>
#include <span>
#include <string_view>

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

class MeshRenderer;
class RenderTexture;
class Scene;
class Shader;

enum class CameraClearFlags { Skybox, SolidColor, Depth, Nothing };

class Camera : public Behaviour {
    ENGINE_COMPONENT(Camera)

public:
    float fieldOfView = 60;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    uint32_t cullingMask = ~0u;                              // bit (1 << layer) per drawn layer
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;  // the headless sky is the background colour
    Color32 backgroundColor{49, 77, 121, 5};
    float depth = 0;  // cameras render in this order
    bool allowMSAA = true;
    bool allowHDR = true;
    // Where Render draws; none = the screen, which the headless engine does not draw by itself.
    std::shared_ptr<RenderTexture> targetTexture;
    // When set, clears and draws only these pixels of the target: a read-back of a few pixels need not
    // fill the rest.
    std::optional<PixelRect> scissor;

    // Before and after this camera renders, by hand or in the player loop's per-frame pass.
    Event<void(Camera&)> OnPreRender;
    Event<void(Camera&)> OnPostRender;
    // The same for every camera.
    static Event<void(Camera&)>& onPreRender();
    static Event<void(Camera&)>& onPostRender();
    // The camera rendering now (between its notifications), or null outside a render.
    static Camera* current() { return current_; }

    // Takes over every setting of the other camera (pose included), not its notifications.
    void CopyFrom(const Camera& other);
    // Clears the target as clearFlags say and draws the layers of cullingMask into it; nothing without
    // a target texture or with an empty one.
    void Render();
    // The same with every object drawn by `shader` (when `replacementTag` is empty; otherwise only
    // objects whose shader declares that tag as a property).
    void RenderWithShader(const std::shared_ptr<const Shader>& shader, std::string_view replacementTag);
    // The same drawing only the listed renderers (those of them the culling mask and their state let
    // through), in list order: a render of a few objects need not look at the rest of the scene.
    void RenderWithShader(const std::shared_ptr<const Shader>& shader, std::string_view replacementTag,
                          std::span<MeshRenderer* const> renderers);
    // The player loop's per-frame pass: each enabled camera of the scene by depth, notified before and
    // after it renders; cameras with a target also draw into it.
    static void RenderFrame(Scene& scene);

    int pixelWidth() const;
    int pixelHeight() const;
    float aspect() const;

    glm::mat4 cameraToWorldMatrix() const;
    glm::mat4 worldToCameraMatrix() const;
    glm::mat4 projectionMatrix() const;

    // Pixels from the bottom-left corner; z is the distance in front of the camera.
    glm::vec3 WorldToScreenPoint(const glm::vec3& world) const;
    Ray ScreenPointToRay(const glm::vec2& screen) const;

private:
    // Null `renderers`: every renderer of the scene.
    void RenderListed(const std::shared_ptr<const Shader>& shader, std::string_view replacementTag,
                      const std::span<MeshRenderer* const>* renderers);

    static inline Camera* current_ = nullptr;
};

}  // namespace engine
