#pragma once

// Components and behaviours. A component lives on one GameObject, which owns it. A behaviour adds the
// enabled flag and the lifecycle callbacks that the scene calls: Awake once (all of a scene's objects before
// any Start), OnEnable/OnDisable, Start before the first Update, Update, FixedUpdate, LateUpdate,
// OnApplicationPause, OnApplicationQuit and OnDestroy. Main thread only.

#include "engine/Object.h"
#include "engine/Routine.h"

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

// Gives a component its short class name, by which views are registered and switched, and the copy
// that Instantiate makes of it, from the class's copy constructor. Put it first in the class body.
#define ENGINE_COMPONENT(ClassName)                                        \
public:                                                                    \
    static constexpr std::string_view StaticTypeName() {                   \
        return #ClassName;                                                 \
    }                                                                      \
    std::string_view TypeName() const override {                           \
        return StaticTypeName();                                           \
    }                                                                      \
    std::unique_ptr<::engine::Component> CloneComponent() const override { \
        return ::engine::detail::CloneOf<ClassName>(*this);                \
    }                                                                      \
                                                                           \
private:

namespace engine {

class GameObject;
class Transform;
class Scene;

class Component : public Object {
public:
    virtual std::string_view TypeName() const = 0;
    // A copy with the same fields on no object yet, or null for a class that cannot be copied.
    virtual std::unique_ptr<Component> CloneComponent() const { return nullptr; }

    GameObject& gameObject() const { return *gameObject_; }
    Transform& transform() const;
    const std::string& name() const override;
    bool IsBehaviour() const { return isBehaviour_; }

    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;

    // The object name and type, as logs print a component.
    std::string ToString() const;

protected:
    Component() = default;
    // A copy belongs to no object until Instantiate attaches it.
    Component(const Component& other) : Object(other), isBehaviour_(other.isBehaviour_) {}
    bool isBehaviour_ = false;
    GameObject* gameObject_ = nullptr;

private:
    friend class GameObject;
    friend class Scene;
};

// Id of a started routine, for StopCoroutine.
struct Coroutine {
    int64_t id = 0;
    explicit operator bool() const { return id != 0; }
};

class Behaviour : public Component {
public:
    bool enabled() const { return enabled_; }
    void SetEnabled(bool value);
    bool isActiveAndEnabled() const;

    // Routines: run at once up to their first wait; end with the object's deactivation or destruction.
    Coroutine StartCoroutine(Routine routine);
    void StopCoroutine(Coroutine routine);
    void StopAllCoroutines();

    // Timed calls by method name, resolved through ResolveMethod.
    void Invoke(std::string_view method, double delay);
    void InvokeRepeating(std::string_view method, double delay, double rate);
    void CancelInvoke();
    void CancelInvoke(std::string_view method);
    bool IsInvoking() const;
    bool IsInvoking(std::string_view method) const;

    // Each class that is called by name fills a MethodTable once and answers from it.
    virtual std::function<void()> ResolveMethod(std::string_view name);

    // Lifecycle, called by the scene.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    // The frame callbacks. A class without its own is left out of the scene's walk after the first
    // call reaches these: an override never calls them (they do nothing).
    virtual void Update() { framelessCalls_ |= kNoUpdate; }
    virtual void FixedUpdate() { framelessCalls_ |= kNoFixedUpdate; }
    virtual void LateUpdate() { framelessCalls_ |= kNoLateUpdate; }
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool paused) { (void)paused; }
    virtual void OnApplicationQuit() {}
    // A child was added, removed, activated or deactivated (also while asleep, as layout needs it).
    virtual void OnTransformChildrenChanged() {}

protected:
    Behaviour() { isBehaviour_ = true; }
    // A copy keeps the enabled flag and wakes as a new behaviour does.
    Behaviour(const Behaviour& other) : Component(other), enabled_(other.enabled_) {}

private:
    friend class Scene;
    friend class GameObject;
    bool enabled_ = true;
    bool awoken_ = false;
    bool enableCalled_ = false;  // OnEnable ran and OnDisable has not yet
    bool started_ = false;
    bool startQueued_ = false;
    static constexpr uint8_t kNoFixedUpdate = 1, kNoUpdate = 2, kNoLateUpdate = 4;
    uint8_t framelessCalls_ = 0;  // the frame callbacks found to be the empty ones above
    uint8_t framesListed_ = 0;    // the scene's frame lists it is on, by the same bits
    uint64_t sequence_ = 0;       // its place in the scene's creation order
};

namespace detail {
template <class T>
std::unique_ptr<Component> CloneOf(const T& original) {
    if constexpr (std::is_copy_constructible_v<T> && !std::is_abstract_v<T>)
        return std::unique_ptr<Component>(new T(original));
    else
        return nullptr;
}
}  // namespace detail

// A member that a copy of its component (Instantiate) starts without, such as a command object made at
// Start: it copies as a fresh, empty one and otherwise is the T it wraps.
template <class T>
class NotCopied : public T {
public:
    using T::T;
    using T::operator=;
    NotCopied() = default;
    NotCopied(const NotCopied&) : T() {}
    NotCopied(NotCopied&&) = default;
    NotCopied& operator=(const NotCopied&) { return *this; }
    NotCopied& operator=(NotCopied&&) = default;
};

// Method names of a class, filled once: `static const MethodTable<Hub> table{{"Tick", &Hub::Tick}};`
template <class T>
class MethodTable {
public:
    MethodTable(std::initializer_list<std::pair<std::string_view, void (T::*)()>> methods) : methods_(methods) {}

    std::function<void()> Bind(T* self, std::string_view name) const {
        for (const auto& entry : methods_)
            if (entry.first == name) return [self, m = entry.second] { (self->*m)(); };
        return {};
    }

private:
    std::vector<std::pair<std::string_view, void (T::*)()>> methods_;
};

}  // namespace engine
