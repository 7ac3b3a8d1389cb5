#pragma once

// A scene object: a name, an active flag, a Transform and the components it owns. Created and owned by
// its Scene; destroyed at the end of the frame in which Destroy was called.

#include "engine/Component.h"
#include "engine/Transform.h"

#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace engine {

class Scene;

class GameObject final : public Object {
public:
    const std::string& name() const override { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    Transform& transform() const { return *transform_; }
    Scene& scene() const { return *scene_; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const;
    void SetActive(bool active);

    std::string tag = "Untagged";
    int layer = 0;

    template <class T, class... A>
    T* AddComponent(A&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto component = std::make_unique<T>(std::forward<A>(args)...);
        T* raw = component.get();
        Attach(std::move(component));
        return raw;
    }

    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = As<T>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = As<T>(c.get())) out.push_back(t);
        return out;
    }
    // This object and its descendants in hierarchy order; inactive objects only when asked.
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        GetComponentsInChildren(includeInactive, out);
        return out;
    }
    // The same into a list the caller keeps (cleared first), so that one asked often need not allocate.
    template <class T>
    void GetComponentsInChildren(bool includeInactive, std::vector<T*>& out) const {
        out.clear();
        Walk(includeInactive, [&](const GameObject& go) {
            for (auto& c : go.components_)
                if (auto* t = As<T>(c.get())) out.push_back(t);
            return true;
        });
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        T* found = nullptr;
        Walk(includeInactive, [&](const GameObject& go) {
            found = go.GetComponent<T>();
            return found == nullptr;
        });
        return found;
    }
    template <class T>
    T* GetComponentInParent() const {
        for (Transform* t = transform_; t; t = t->parent())
            if (auto* c = t->gameObject().GetComponent<T>()) return c;
        return nullptr;
    }

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

private:
    friend class Scene;
    friend class Transform;
    GameObject(Scene& scene, std::string name);

    void Attach(std::unique_ptr<Component> component);
    // A final class is matched by its exact type, which is quicker than a cast that searches bases.
    template <class T>
    static T* As(Component* c) {
        if constexpr (std::is_final_v<T>)
            return typeid(*c) == typeid(T) ? static_cast<T*>(c) : nullptr;
        else
            return dynamic_cast<T*>(c);
    }
    // Visits this object and its descendants depth first until the visitor returns false.
    template <class F>
    bool Walk(bool includeInactive, F&& visit) const {
        if (!includeInactive && !activeInHierarchy()) return true;
        if (!visit(*this)) return false;
        for (Transform* child : transform_->children())
            if (!child->gameObject().Walk(includeInactive, visit)) return false;
        return true;
    }

    // Sets the flag alone, as a copy under construction does.
    void SetActiveFlag(bool active);
    // Forgets this object's activeInHierarchy and its descendants', as its own flag or parent changes.
    void ForgetActivity();

    Scene* scene_;
    std::string name_;
    bool activeSelf_ = true;
    bool destroyQueued_ = false;
    // activeInHierarchy as last worked out: a finger held down asks it of every graphic, every frame.
    // An object's is known only while its parent's is.
    enum class Activity : uint8_t { Unknown, Active, Inactive };
    mutable Activity activity_ = Activity::Unknown;
    Transform* transform_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
};

template <class T>
T* Component::GetComponent() const {
    return gameObject().GetComponent<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return gameObject().GetComponentInChildren<T>(includeInactive);
}
template <class T>
std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const {
    return gameObject().GetComponentsInChildren<T>(includeInactive);
}

}  // namespace engine
