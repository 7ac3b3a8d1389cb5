#include "engine/Physics.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Time.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

void Collider::Awake() {
    // The scene's list of colliders is brought up to date as they come, a few at a time, so that the
    // first ray cast of a session need not look through every behaviour.
    (void)gameObject().scene().BehavioursOfType<Collider>();
}

Rigidbody* Collider::attachedRigidbody() const {
    return gameObject().GetComponentInParent<Rigidbody>();
}

glm::vec3 SphereCollider::worldCenter() const {
    return transform().TransformPoint(center);
}

float SphereCollider::worldRadius() const {
    glm::vec3 s = glm::abs(transform().lossyScale());
    return radius * std::max({s.x, s.y, s.z});
}

bool SphereCollider::Raycast(const Ray& ray, float maxDistance, float& distance) const {
    const glm::vec3 d = glm::normalize(ray.direction);
    const glm::vec3 oc = ray.origin - worldCenter();
    const float r = worldRadius();
    const float b = glm::dot(oc, d);
    const float c = glm::dot(oc, oc) - r * r;
    const float disc = b * b - c;
    if (disc < 0) return false;
    float t = -b - std::sqrt(disc);
    if (t < 0) t = -b + std::sqrt(disc);  // the ray starts inside
    if (t < 0 || t > maxDistance) return false;
    distance = t;
    return true;
}

bool BoxCollider::Raycast(const Ray& ray, float maxDistance, float& distance) const {
    // In the box's own space, where it is axis-aligned.
    const glm::vec3 o = transform().InverseTransformPoint(ray.origin);
    const glm::vec3 far = transform().InverseTransformPoint(ray.origin + glm::normalize(ray.direction));
    const glm::vec3 d = far - o;
    const glm::vec3 lo = center - size * 0.5f, hi = center + size * 0.5f;
    float t0 = 0, t1 = maxDistance;
    for (int i = 0; i < 3; ++i) {
        if (std::abs(d[i]) < 1e-9f) {
            if (o[i] < lo[i] || o[i] > hi[i]) return false;
            continue;
        }
        float a = (lo[i] - o[i]) / d[i], b = (hi[i] - o[i]) / d[i];
        if (a > b) std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
        if (t0 > t1) return false;
    }
    // The local step d is one world unit along the ray only without scale; measure in world space.
    const glm::vec3 hit = transform().TransformPoint(o + d * t0);
    distance = glm::length(hit - ray.origin);
    return distance <= maxDistance;
}

glm::vec3 BoxCollider::ClosestPoint(const glm::vec3& world) const {
    const glm::vec3 local = transform().InverseTransformPoint(world);
    const glm::vec3 lo = center - size * 0.5f, hi = center + size * 0.5f;
    return transform().TransformPoint(glm::clamp(local, lo, hi));
}

void Rigidbody::AddForce(const glm::vec3& force, ForceMode mode) {
    const float m = mass > 0 ? mass : 1.f;
    switch (mode) {
        case ForceMode::Impulse:
            velocity += force / m;
            break;
        case ForceMode::VelocityChange:
            velocity += force;
            break;
        case ForceMode::Force:
            pendingForce_ += force / m;
            break;
        case ForceMode::Acceleration:
            pendingForce_ += force;
            break;
    }
}

void Rigidbody::FixedUpdate() {
    const float dt = static_cast<float>(Time::fixedDeltaTime());
    if (isKinematic) {
        pendingForce_ = glm::vec3(0.f);
        return;
    }
    velocity += pendingForce_ * dt;
    pendingForce_ = glm::vec3(0.f);
    velocity *= std::max(0.f, 1.f - drag * dt);
    transform().SetPosition(transform().position() + velocity * dt);

    // Keeps the body's spheres out of the boxes of other objects. The scene's list of boxes is read in
    // place: moving the body changes no object's place in the scene.
    const auto& boxes = gameObject().scene().ComponentsInHierarchy<BoxCollider>();
    for (auto* sphere : GetComponentsInChildren<SphereCollider>()) {
        if (!sphere->isActiveAndEnabled()) continue;
        for (const auto& [boxObject, object] : boxes) {
            auto* box = static_cast<BoxCollider*>(object);
            if (!box->isActiveAndEnabled() || box->attachedRigidbody() == this) continue;
            const glm::vec3 c = sphere->worldCenter();
            const glm::vec3 p = box->ClosestPoint(c);
            const glm::vec3 away = c - p;
            const float gap = glm::length(away);
            const float r = sphere->worldRadius();
            if (gap >= r || gap < 1e-6f) continue;
            const glm::vec3 n = away / gap;
            transform().SetPosition(transform().position() + n * (r - gap));
            velocity -= n * std::min(0.f, glm::dot(velocity, n));
        }
    }
}

int Physics::RaycastNonAlloc(const Ray& ray, std::vector<RaycastHit>& hits, float maxDistance) {
    if (!Engine::Running() || hits.empty() || glm::length(ray.direction) < 1e-9f) return 0;
    const Scene& scene = Engine::Current().scene();
    std::vector<RaycastHit> found;
    // A caller that takes one hit gets the nearest: only the hits at the nearest distance so far are kept,
    // not one for every collider on the ray (a pile of products under a press puts hundreds on it).
    const bool nearestOnly = hits.size() == 1;
    float nearest = std::numeric_limits<float>::infinity();
    // The scene's colliders in creation order, read in place: a ray cast changes nothing, and the list
    // outlives objects moving between parents, which a press does to the product it drags.
    const auto& colliders = scene.BehavioursOfType<Collider>();
    // Their matrices worked out together first: after products were placed or moved nothing has asked for
    // them, and a room's products each stand under an anchor of their own.
    std::vector<const Transform*> transforms;
    transforms.reserve(colliders.size());
    for (const auto& [ref, object] : colliders)
        if (ref && static_cast<Collider*>(object)->isActiveAndEnabled())
            transforms.push_back(&static_cast<Collider*>(object)->transform());
    Transform::WorkOutWorld(transforms, true);
    for (const auto& [ref, object] : colliders) {
        if (!ref) continue;
        auto* collider = static_cast<Collider*>(object);
        if (!collider->isActiveAndEnabled()) continue;
        float distance = 0;
        if (!collider->Raycast(ray, maxDistance, distance)) continue;
        if (nearestOnly) {
            if (!(distance <= nearest)) continue;
            if (distance < nearest) nearest = distance, found.clear();
        }
        found.push_back({collider, ray.origin + glm::normalize(ray.direction) * distance, distance});
    }
    // Only hits as near as the last one the caller takes can be among those it gets: the rest are left
    // before ordering (all of that last distance stay, as hierarchy order decides among them).
    if (found.size() > hits.size()) {
        std::vector<float> distances(found.size());
        std::transform(found.begin(), found.end(), distances.begin(), [](const auto& h) { return h.distance; });
        const auto last = distances.begin() + static_cast<std::ptrdiff_t>(hits.size() - 1);
        std::nth_element(distances.begin(), last, distances.end());
        std::erase_if(found, [limit = *last](const auto& h) { return h.distance > limit; });
    }
    // Nearest first, and hits at one distance in hierarchy order (an object's own colliders in their
    // order), as a walk over the scene would meet them. Copies of one product standing in one place all
    // tie: the places of every tied hit are found in one go, not at each comparison.
    std::stable_sort(found.begin(), found.end(), [](auto& a, auto& b) { return a.distance < b.distance; });
    std::vector<std::pair<size_t, size_t>> runs;
    std::vector<const GameObject*> objects;
    for (size_t first = 0, end = 0; first < found.size(); first = end) {
        for (end = first + 1; end < found.size() && found[end].distance == found[first].distance;) ++end;
        if (end - first < 2) continue;
        runs.emplace_back(first, end);
        for (size_t i = first; i < end; ++i) objects.push_back(&found[i].collider->gameObject());
    }
    if (!runs.empty()) {
        const auto places = scene.HierarchyPlaces(objects);
        std::vector<std::pair<const std::vector<size_t>*, RaycastHit>> run;
        size_t next = 0;
        for (auto [first, end] : runs) {
            run.clear();
            for (size_t i = first; i < end; ++i) run.emplace_back(&places[next++], found[i]);
            std::stable_sort(run.begin(), run.end(), [](auto& a, auto& b) { return *a.first < *b.first; });
            for (size_t i = first; i < end; ++i) found[i] = run[i - first].second;
        }
    }
    const size_t n = std::min(found.size(), hits.size());
    std::copy_n(found.begin(), n, hits.begin());
    return static_cast<int>(n);
}

}  // namespace engine
