#include "engine/GameObject.h"

#include "engine/Scene.h"

namespace engine {

GameObject::GameObject(Scene& scene, std::string name) : scene_(&scene), name_(std::move(name)) {}

bool GameObject::activeInHierarchy() const {
    for (const Transform* t = transform_; t; t = t->parent())
        if (!t->gameObject().activeSelf_) return false;
    return true;
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    bool wasActive = activeInHierarchy();
    activeSelf_ = active;
    bool nowActive = activeInHierarchy();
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
    if (!transform_)
        if (auto* t = dynamic_cast<Transform*>(&c)) transform_ = t;
    components_.push_back(std::move(component));
    scene_->OnComponentAdded(c);
}

}  // namespace engine
