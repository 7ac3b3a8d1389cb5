#pragma once

// Base of everything that lives in a scene, and the weak handle Ref<T> to it. A Ref reads as null once
// its object has been destroyed, so anything kept across frames or captured by a callback holds a Ref.
// Main thread only.

#include <cstdint>
#include <memory>
#include <string>

namespace engine {

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    virtual const std::string& name() const = 0;
    int64_t GetInstanceID() const { return id_; }
    bool IsDestroyed() const { return !*cell_; }

    // Shared cell that the handles read; cleared when the object dies.
    const std::shared_ptr<Object*>& cell() const { return cell_; }

protected:
    void MarkDead() { *cell_ = nullptr; }

private:
    std::shared_ptr<Object*> cell_;
    int64_t id_;
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) {
        if (object) {
            cell_ = static_cast<const Object*>(object)->cell();
            ptr_ = object;
        }
    }
    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other) : Ref(other.get()) {}

    T* get() const { return cell_ && *cell_ ? ptr_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& other) const { return get() == other.get(); }
    bool operator==(const T* other) const { return get() == other; }
    void reset() {
        cell_.reset();
        ptr_ = nullptr;
    }

private:
    std::shared_ptr<Object*> cell_;
    T* ptr_ = nullptr;
};

}  // namespace engine
