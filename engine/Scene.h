#pragma once

// One scene: owns its objects, calls the lifecycle of their behaviours and defers destruction to the end
// of the frame. Objects and components added while the scene walks its behaviours join the walk after.
// Main thread only.

#include "engine/GameObject.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

namespace engine {

class Scene {
public:
    explicit Scene(std::string name);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return name_; }
    bool isLoaded() const { return loaded_; }

    template <class TTransform = Transform>
    GameObject& CreateGameObject(std::string name, Transform* parent = nullptr) {
        auto& go = NewObject(std::move(name));
        go.AddComponent<TTransform>();
        if (parent) go.transform().SetParent(parent, false);
        return go;
    }

    // Root objects in creation order, and every object in hierarchy order.
    std::vector<GameObject*> GetRootGameObjects() const;
    std::vector<GameObject*> AllObjectsInHierarchyOrder() const;
    // Whether a comes before b in that order, found from their own places without walking the scene.
    bool HierarchyBefore(const GameObject& a, const GameObject& b) const;
    // The objects' places in that order, each its root's index among the roots, then each child index on
    // the way down: places compare as the objects come (lexicographically), for a caller ordering many.
    std::vector<std::vector<size_t>> HierarchyPlaces(std::span<const GameObject* const> objects) const;
    // The behaviours of type T on active objects, in creation order (components of one object in their
    // order): the list FindObjectsOfType gives, in another order, without walking every object. The
    // scene keeps each type's list until a behaviour is added, for callers that ask every frame.
    template <class T>
    std::vector<T*> ActiveBehavioursOfType() const {
        std::vector<T*> out;
        for (const auto& [ref, object] : BehavioursOfType<T>())
            if (Behaviour* b = ref.get(); b && b->gameObject().activeInHierarchy())
                out.push_back(static_cast<T*>(object));
        return out;
    }
    // The same list unfiltered and without a copy: every behaviour of type T, inactive ones too, each beside
    // it as a T*; a destroyed one reads as null until the lists are compacted at some frame's end. Valid
    // until a behaviour is added or the lists are compacted, whatever moves between parents meanwhile.
    template <class T>
    const std::vector<std::pair<Ref<Behaviour>, void*>>& BehavioursOfType() const {
        return Typed(typeid(T), [](Behaviour* b) -> void* { return dynamic_cast<T*>(b); }).items;
    }
    // Every object's components of type T, inactive ones too, in hierarchy order, each beside its object
    // (the second of a pair is the T*): the list FindObjectsOfType filters, without a copy. Valid until
    // the scene's objects, their parents, order or components change.
    template <class T>
    const std::vector<std::pair<GameObject*, void*>>& ComponentsInHierarchy() const {
        return InHierarchy(typeid(T), &CastTo<T>);
    }
    // The first active object of that name.
    GameObject* Find(std::string_view name) const;
    // In hierarchy order, from a list of each type's components that the scene keeps until its objects,
    // their parents, order or components change: a caller that asks every frame pays for what it gets.
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const {
        for (const auto& [go, object] : InHierarchy(typeid(T), &CastTo<T>))
            if (includeInactive || go->activeInHierarchy()) return static_cast<T*>(object);
        return nullptr;
    }
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (const auto& [go, object] : InHierarchy(typeid(T), &CastTo<T>))
            if (includeInactive || go->activeInHierarchy()) out.push_back(static_cast<T*>(object));
        return out;
    }

    // A copy of an object tree, every component with it; see Instantiate.h. `counterpartOf`, a component
    // of the tree, names the one whose copy the answer also carries.
    struct CopiedTree {
        GameObject& root;
        Component* counterpart = nullptr;
    };
    CopiedTree CopyTree(const GameObject& original, Transform* parent, bool worldPositionStays,
                        const Component* counterpartOf = nullptr);

    // Wakes every object of the scene (Awake and OnEnable, in hierarchy order); Start follows on the first frame.
    void Load(double now);

    // Player loop phases.
    void RunStarts();
    void RunFixedUpdate();
    void RunUpdate();
    void RunLateUpdate();
    void RunPause(bool paused);
    void RunQuit();
    void ProcessDestroys();

    void Destroy(GameObject& go);
    void Destroy(Component& component);

    // Every behaviour of the scene in creation order (a destroyed one reads as null until the lists are
    // compacted), and how many were ever added: a caller may keep a filtered copy until that count moves.
    const std::vector<Ref<Behaviour>>& Behaviours() const { return behaviours_; }
    uint64_t BehavioursAdded() const { return behavioursAdded_; }

    // Called by objects and transforms when an object, its parent, its place among its siblings or its
    // components change.
    void OnStructureChanged() { ++structureVersion_; }
    // Called by objects and behaviours as their state changes.
    void OnComponentAdded(Component& component);
    void OnActivated(GameObject& go);
    void OnDeactivated(GameObject& go);
    void OnBehaviourEnabled(Behaviour& b, bool enabled);

private:
    friend class Transform;
    GameObject& NewObject(std::string name);
    GameObject& CopyObject(const GameObject& original, Transform* copyParent, detail::CloneSession& session);
    void Wake(Behaviour& b);
    void Enable(Behaviour& b);
    void Disable(Behaviour& b);
    void Teardown(GameObject& go);
    // Detaches go and its tree, numbering each object in the order it is detached.
    void DetachTree(GameObject& go, std::unordered_map<const GameObject*, size_t>& gone);
    void RemoveObjects(const std::unordered_map<const GameObject*, size_t>& gone);
    template <class F>
    void ForEachBehaviour(size_t list, F&& f);
    void CompactFrameLists();
    static uint8_t MissingFlag(size_t list);  // the flag a list's callback sets when a class has none

    std::string name_;
    bool loaded_ = false;
    bool tearingDown_ = false;
    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<GameObject*> roots_;
    std::vector<Ref<Behaviour>> behaviours_;  // creation order
    // Each behaviour's own class, in step with behaviours_: a list by type passes over the behaviours of
    // other classes without reading them.
    std::vector<const std::type_info*> behaviourClasses_;
    uint64_t behavioursAdded_ = 0;
    uint64_t behavioursCompacted_ = 0;
    struct TypedList {
        uint64_t compacted = 0;  // the behaviour list's compaction it was built after
        size_t scanned = 0;      // the behaviours cast so far: those after it were added since
        std::vector<std::pair<Ref<Behaviour>, void*>> items;      // the behaviour, and it as the type asked for
        std::unordered_map<const std::type_info*, bool> classes;  // whether a class met so far is of the type
    };
    const TypedList& Typed(std::type_index type, void* (*cast)(Behaviour*)) const;
    mutable std::unordered_map<std::type_index, TypedList> typed_;
    template <class T>
    static void* CastTo(Component* c) {
        return dynamic_cast<T*>(c);
    }
    using HierarchyItems = std::vector<std::pair<GameObject*, void*>>;  // the object, the component as asked
    const HierarchyItems& InHierarchy(std::type_index type, void* (*cast)(Component*)) const;
    const std::vector<GameObject*>& HierarchyOrder() const;
    uint64_t structureVersion_ = 0;
    mutable uint64_t hierarchyVersion_ = ~uint64_t{0};
    mutable std::vector<GameObject*> hierarchy_;
    struct HierarchyList {
        uint64_t version = ~uint64_t{0};
        HierarchyItems items;
        // Whether a component of that class is of the listed type: a rebuild casts only the components
        // that are, not every component of the scene.
        std::unordered_map<const std::type_info*, bool> isOfType;
    };
    mutable std::unordered_map<std::type_index, HierarchyList> inHierarchy_;
    // Per frame callback (FixedUpdate, Update, LateUpdate), the enabled behaviours in creation order that
    // may have their own: one joins when it is enabled, and leaves after it is disabled or its class is
    // found without that callback, so a frame walks what it calls.
    struct FrameEntry {
        Ref<Behaviour> behaviour;
        uint64_t sequence = 0;
    };
    std::vector<FrameEntry> frameLists_[3];
    // A walk under way: the index it is at, where it ends, and the first sequence it does not call (a
    // behaviour enabled meanwhile joins it when it was created before the walk began and lies ahead).
    struct FrameWalk {
        size_t list = 0, at = 0, end = 0;
        uint64_t limit = 0;
    };
    std::vector<FrameWalk*> frameWalks_;
    uint64_t nextSequence_ = 0;
    void ListForFrames(Behaviour& b);
    bool frameListsStale_ = false;
    size_t destroyedUncompacted_ = 0;  // behaviours destroyed since the lists were compacted
    static constexpr size_t kMinCompaction = 64;
    int walking_ = 0;  // frame walks under way; the lists are not compacted during one
    std::vector<Ref<Behaviour>> pendingStart_;
    std::vector<Ref<GameObject>> destroyObjects_;
    std::vector<Ref<Component>> destroyComponents_;
};

}  // namespace engine
