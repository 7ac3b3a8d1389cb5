#pragma once

// Copies of object trees, the way templates and bundle trees are used. Every component is copied with its
// fields (its class's copy constructor); the copy's Refs and by-name event listeners that point into the
// original tree point at the copy, those pointing outside stay; runtime listeners are not copied. Raw
// pointers in a component are copied as they are, which is why kept references are Refs. The copy is built
// asleep and then wakes as a new object does (Awake and OnEnable if it is active, Start before its first
// Update); its root is named after the original with "(Clone)". A template is an asset (Assets.h), usually
// inactive, so its copy starts inactive too until the caller activates it; without a parent the copy joins
// the scene the asset serves. Main thread only.

#include "engine/Assets.h"
#include "engine/Scene.h"

#include <type_traits>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

// Under `parent` with the original's local pose, or keeping its world pose.
inline GameObject& Instantiate(const GameObject& original, Transform* parent = nullptr,
                               bool worldPositionStays = false) {
    Scene& scene = parent ? parent->gameObject().scene() : Assets::CopyTarget(original.scene());
    return scene.CopyTree(original, parent, worldPositionStays).root;
}

// At a world position and rotation, under `parent` when given.
inline GameObject& Instantiate(const GameObject& original, const glm::vec3& position, const glm::quat& rotation,
                               Transform* parent = nullptr) {
    GameObject& copy = Instantiate(original, parent, false);
    copy.transform().SetPosition(position);
    copy.transform().SetRotation(rotation);
    return copy;
}

// Copies the component's whole object tree and answers the copy's counterpart of that component (null
// when its class cannot be copied, which is logged).
template <class T>
requires(std::is_base_of_v<Component, T> &&
         !std::is_base_of_v<Transform, T>) T* Instantiate(const T& original, Transform* parent = nullptr,
                                                          bool worldPositionStays = false) {
    Scene& scene = parent ? parent->gameObject().scene() : Assets::CopyTarget(original.gameObject().scene());
    auto copied = scene.CopyTree(original.gameObject(), parent, worldPositionStays, &original);
    return static_cast<T*>(copied.counterpart);
}

}  // namespace engine
