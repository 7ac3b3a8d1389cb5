#pragma once

// Rigid bodies, sphere and box colliders and ray casts, as far as the app moves and picks things with
// them. A body integrates its velocity at each fixed step with linear damping; a body's sphere collider
// is kept out of the scene's static boxes by pushing it back along the shortest way. Ray casts test the
// active colliders of the running scene. Main thread only.

#include "engine/Camera.h"
#include "engine/Component.h"

#include <glm/glm.hpp>

#include <vector>

namespace engine {

class Rigidbody;

class Collider : public Behaviour {
public:
    void Awake() override;
    // The body on this object or the nearest one above it, or null.
    Rigidbody* attachedRigidbody() const;
    // The distance along the ray to the collider's surface, when the ray meets it within maxDistance.
    virtual bool Raycast(const Ray& ray, float maxDistance, float& distance) const = 0;
};

class SphereCollider : public Collider {
    ENGINE_COMPONENT(SphereCollider)

public:
    glm::vec3 center{0.f};
    float radius = 0.5f;

    glm::vec3 worldCenter() const;
    float worldRadius() const;
    bool Raycast(const Ray& ray, float maxDistance, float& distance) const override;
};

class BoxCollider : public Collider {
    ENGINE_COMPONENT(BoxCollider)

public:
    glm::vec3 center{0.f};
    glm::vec3 size{1.f};

    bool Raycast(const Ray& ray, float maxDistance, float& distance) const override;
    // The point of the box nearest to a world point (the point itself when inside).
    glm::vec3 ClosestPoint(const glm::vec3& world) const;
};

enum class ForceMode { Force, Impulse, VelocityChange, Acceleration };

class Rigidbody : public Behaviour {
    ENGINE_COMPONENT(Rigidbody)

public:
    float mass = 1;
    float drag = 0;  // linear damping per second
    bool isKinematic = false;
    glm::vec3 velocity{0.f};

    void AddForce(const glm::vec3& force, ForceMode mode = ForceMode::Force);
    void FixedUpdate() override;

private:
    glm::vec3 pendingForce_{0.f};
};

struct RaycastHit {
    Collider* collider = nullptr;
    glm::vec3 point{0.f};
    float distance = 0;
};

class Physics {
public:
    static constexpr float kFarthest = 1e30f;
    // Fills `hits` (up to its size) with the colliders along the ray, nearest first; returns the count.
    static int RaycastNonAlloc(const Ray& ray, std::vector<RaycastHit>& hits, float maxDistance = kFarthest);
};

}  // namespace engine
