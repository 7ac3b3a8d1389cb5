/*
 * Keeps an object's active state and takes in its components. Whether an object is active depends
 * on its own flag and on those of its ancestors; the answer is worked out on demand, cached in
 * each object, and forgotten for the subtree when a flag changes. SetActive compares the answers
 * before and after, and tells the scene only of a real change.
 */
#include "engine/GameObject.h"

#include "engine/Scene.h"

namespace engine {

GameObject::GameObject(Scene& scene, std::string name) : scene_(&scene), name_(std::move(name)) {}

bool GameObject::activeInHierarchy() const {
    if (activity_ != Activity::Unknown) return activity_ == Activity::Active;
    // Not cached, since a parent may yet come with the transform.
    if (!transform_) return true;  // still being put together
    const Transform* parent = transform_->parent();
    bool active = activeSelf_ && (!parent || parent->gameObject().activeInHierarchy());
    activity_ = active ? Activity::Active : Activity::Inactive;
    return active;
}

void GameObject::ForgetActivity() {
    // Below an object whose answer is not known, none is.
    if (activity_ == Activity::Unknown) return;
    activity_ = Activity::Unknown;
    if (transform_)
        for (Transform* child : transform_->children()) child->gameObject().ForgetActivity();
}

void GameObject::SetActiveFlag(bool active) {
    activeSelf_ = active;
    ForgetActivity();
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    bool wasActive = activeInHierarchy();
    SetActiveFlag(active);
    bool nowActive = activeInHierarchy();
    // A Ref, because the scene's callbacks may destroy the parent before it is notified.
    Ref<Transform> parent = transform_->parent();
    if (wasActive != nowActive) {
        if (nowActive)
            scene_->OnActivated(*this);
        else
            scene_->OnDeactivated(*this);
    }
    if (parent) parent->NotifyChildrenChanged();
}

void GameObject::Attach(std::unique_ptr<Component> component) {
    component->gameObject_ = this;
    Component& c = *component;
    // The first Transform attached stays the object's; components_ owns it.
    if (!transform_)
        if (auto* t = dynamic_cast<Transform*>(&c)) transform_ = t;
    components_.push_back(std::move(component));
    scene_->OnComponentAdded(c);
}

}  // namespace engine
