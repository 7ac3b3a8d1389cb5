#pragma once

// Base of everything that lives in a scene, and the weak handle Ref<T> to it. A Ref reads as null once
// its object has been destroyed, so anything kept across frames or captured by a callback holds a Ref.
// Main thread only.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>

namespace engine {

class Object;

namespace detail {

// While Instantiate copies an object tree, every Ref copied on that thread is noted here; once the whole
// copy exists, the noted Refs that point into the original tree are pointed at its copy. A Ref that is
// destroyed before then (a temporary of a copy constructor) is forgotten again.
class CloneSession {
public:
    using Fixer = void (*)(void* ref, const CloneSession& session);

    CloneSession();
    ~CloneSession();
    CloneSession(const CloneSession&) = delete;
    CloneSession& operator=(const CloneSession&) = delete;

    static CloneSession* Active() { return active_; }
    void Note(void* ref, Fixer fix) { refs_[ref] = fix; }
    void Forget(void* ref) { refs_.erase(ref); }
    void Map(const Object& original, Object& copy) { copies_[&original] = &copy; }
    Object* CopyOf(const Object* original) const;
    // Points every noted Ref into the original tree at the copy, then stops noting.
    void RemapAndEnd();

private:
    static thread_local CloneSession* active_;
    CloneSession* previous_;
    bool ended_ = false;
    std::unordered_map<void*, Fixer> refs_;
    std::unordered_map<const Object*, Object*> copies_;
};

}  // namespace detail

class Object {
public:
    Object();
    virtual ~Object();
    Object& operator=(const Object&) = delete;

    virtual const std::string& name() const = 0;
    int64_t GetInstanceID() const { return id_; }
    bool IsDestroyed() const { return !*cell_; }

    // Shared cell that the handles read; cleared when the object dies.
    const std::shared_ptr<Object*>& cell() const { return cell_; }

protected:
    // A copy is a new object: its own cell and id.
    Object(const Object&) : Object() {}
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

    Ref(const Ref& other) : cell_(other.cell_), ptr_(other.ptr_) { NoteForClone(); }
    Ref(Ref&& other) noexcept : cell_(std::move(other.cell_)), ptr_(std::exchange(other.ptr_, nullptr)) {
        NoteForClone();
    }
    Ref& operator=(const Ref& other) {
        cell_ = other.cell_;
        ptr_ = other.ptr_;
        NoteForClone();
        return *this;
    }
    Ref& operator=(Ref&& other) noexcept {
        cell_ = std::move(other.cell_);
        ptr_ = std::exchange(other.ptr_, nullptr);
        NoteForClone();
        return *this;
    }
    ~Ref() {
        if (auto* session = detail::CloneSession::Active()) session->Forget(this);
    }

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
    void NoteForClone() {
        if (auto* session = detail::CloneSession::Active(); session && ptr_) session->Note(this, &Ref::Remap);
    }
    // The copy has the original's exact type (Instantiate checks), so T sits at the same offset in both;
    // working by offset keeps this free of T's definition, which a copied Ref need not see.
    static void Remap(void* self, const detail::CloneSession& session) {
        auto& ref = *static_cast<Ref*>(self);
        if (!ref.cell_ || !*ref.cell_) return;
        Object* original = *ref.cell_;
        Object* copy = session.CopyOf(original);
        if (!copy) return;
        std::ptrdiff_t offset = reinterpret_cast<char*>(ref.ptr_) - reinterpret_cast<char*>(original);
        ref.cell_ = copy->cell();
        ref.ptr_ = reinterpret_cast<T*>(reinterpret_cast<char*>(copy) + offset);
    }

    std::shared_ptr<Object*> cell_;
    T* ptr_ = nullptr;
};

}  // namespace engine
