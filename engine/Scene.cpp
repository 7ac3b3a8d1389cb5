#include "engine/Scene.h"

#include "engine/Assets.h"
#include "engine/Engine.h"
#include "engine/FrameProfiler.h"
#include "engine/Guarded.h"
#include "engine/Log.h"
#include "engine/Time.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <functional>
#include <iterator>
#include <typeinfo>
#include <utility>

namespace engine {
namespace {

// A behaviour's callback; what it throws is logged and stops only that call, as an engine does.
template <class F>
void Guarded(Behaviour& b, const char* what, F&& f) {
    GuardedCall([&] { return std::string(what) + " of " + b.ToString(); }, &b, std::forward<F>(f));
}

FrameCallTimer frameCallTimer = nullptr;

// A frame callback, timed when a profiler asks for it.
template <class F>
void FrameCall(Behaviour& b, const char* what, F&& f) {
    if (!frameCallTimer) return Guarded(b, what, std::forward<F>(f));
    NestedCallTiming timing(&b);
    Guarded(b, what, std::forward<F>(f));
}

// Seconds spent in timed calls made inside the timed call running now; it reports its own time less them.
double nestedSeconds = 0;

void CollectBehaviours(GameObject& go, std::vector<Behaviour*>& out) {
    for (auto& c : go.components())
        if (c->IsBehaviour()) out.push_back(static_cast<Behaviour*>(c.get()));
    for (Transform* child : go.transform().children()) CollectBehaviours(child->gameObject(), out);
}

}  // namespace

void SetFrameCallTimer(FrameCallTimer timer) {
    frameCallTimer = timer;
}

FrameCallTimer CurrentFrameCallTimer() {
    return frameCallTimer;
}

NestedCallTiming::NestedCallTiming(const Behaviour* behaviour)
    : behaviour_(frameCallTimer ? behaviour : nullptr), outerNested_(nestedSeconds) {
    if (!behaviour_) return;
    nestedSeconds = 0;
    start_ = std::chrono::steady_clock::now();
}

NestedCallTiming::NestedCallTiming(double& total)
    : behaviour_(nullptr), total_(frameCallTimer ? &total : nullptr), outerNested_(nestedSeconds) {
    if (!total_) return;
    nestedSeconds = 0;
    start_ = std::chrono::steady_clock::now();
}

NestedCallTiming::~NestedCallTiming() {
    if (!behaviour_ && !total_) return;
    double total = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    if (total_) {
        *total_ += total - nestedSeconds;
    } else if (frameCallTimer) {
        frameCallTimer(*behaviour_, total - nestedSeconds);
    }
    nestedSeconds = outerNested_ + total;
}

Scene::Scene(std::string name) : name_(std::move(name)) {}

Scene::~Scene() {
    tearingDown_ = true;
    for (auto* go : AllObjectsInHierarchyOrder()) {
        std::vector<Behaviour*> list;
        for (auto& c : go->components())
            if (c->IsBehaviour()) list.push_back(static_cast<Behaviour*>(c.get()));
        for (auto* b : list) Disable(*b);
    }
    for (auto* go : AllObjectsInHierarchyOrder())
        for (auto& c : go->components())
            if (c->IsBehaviour()) {
                auto* b = static_cast<Behaviour*>(c.get());
                if (b->awoken_) Guarded(*b, "OnDestroy", [&] { b->OnDestroy(); });
            }
    OnStructureChanged();
    objects_.clear();
    Assets::Release(*this);
}

GameObject& Scene::NewObject(std::string name) {
    auto go = std::unique_ptr<GameObject>(new GameObject(*this, std::move(name)));
    GameObject& ref = *go;
    objects_.push_back(std::move(go));
    roots_.push_back(&ref);
    OnStructureChanged();
    return ref;
}

std::vector<GameObject*> Scene::GetRootGameObjects() const {
    return roots_;
}

std::vector<GameObject*> Scene::AllObjectsInHierarchyOrder() const {
    return HierarchyOrder();
}

const std::vector<GameObject*>& Scene::HierarchyOrder() const {
    if (hierarchyVersion_ == structureVersion_) return hierarchy_;
    hierarchy_.clear();
    hierarchy_.reserve(objects_.size());
    auto visit = [&](auto&& self, GameObject* go) -> void {
        hierarchy_.push_back(go);
        for (Transform* child : go->transform().children()) self(self, &child->gameObject());
    };
    for (auto* root : roots_) visit(visit, root);
    hierarchyVersion_ = structureVersion_;
    return hierarchy_;
}

const Scene::HierarchyItems& Scene::InHierarchy(std::type_index type, void* (*cast)(Component*)) const {
    HierarchyList& list = inHierarchy_[type];
    if (list.version == structureVersion_) return list.items;
    list.items.clear();
    for (GameObject* go : HierarchyOrder())
        for (auto& c : go->components()) {
            Component* component = c.get();
            if (!component) continue;
            auto [known, added] = list.isOfType.try_emplace(&typeid(*component));
            if (added) known->second = cast(component) != nullptr;
            if (known->second) list.items.emplace_back(go, cast(component));
        }
    list.version = structureVersion_;
    return list.items;
}

const Scene::TypedList& Scene::Typed(std::type_index type, void* (*cast)(Behaviour*)) const {
    auto [it, added] = typed_.try_emplace(type);
    TypedList& typed = it->second;
    if (added || typed.compacted != behavioursCompacted_) {
        typed.items.clear();
        typed.scanned = 0;
        typed.compacted = behavioursCompacted_;
    }
    // Between compactions behaviours are only added at the end, so only those added since are cast (a
    // frame that adds one need not cast every behaviour of the scene again). Only behaviours of a class
    // that is of the type, or not met before, are read: the first ask after hundreds of products were
    // placed passes over thousands of behaviours that are not.
    if (typed.scanned < behaviours_.size()) {
        for (size_t i = typed.scanned; i < behaviours_.size(); ++i) {
            const std::type_info* type = behaviourClasses_[i];
            auto known = typed.classes.find(type);
            if (known != typed.classes.end() && !known->second) continue;
            const auto& ref = behaviours_[i];
            Behaviour* b = ref.get();
            if (!b) continue;
            void* object = cast(b);
            if (known == typed.classes.end()) typed.classes.emplace(type, object != nullptr);
            if (object) typed.items.emplace_back(ref, object);
        }
        typed.scanned = behaviours_.size();
        // Bookkeeping, like the behaviour list: never pointed at the copies of a tree being copied.
        if (auto* session = detail::CloneSession::Active())
            for (auto& item : typed.items) session->Forget(&item.first);
    }
    return typed;
}

namespace {

// The object's place, with the sibling index of each step taken from `indexOf`.
template <class IndexOf>
std::vector<size_t> PlaceOf(const GameObject& go, IndexOf&& indexOf) {
    std::vector<size_t> place;
    place.reserve(8);
    const Transform* t = &go.transform();
    for (const Transform* parent = t->parent(); parent; t = parent, parent = t->parent())
        place.push_back(indexOf(parent, t));
    place.push_back(indexOf(nullptr, t));
    std::reverse(place.begin(), place.end());
    return place;
}

}  // namespace

std::vector<std::vector<size_t>> Scene::HierarchyPlaces(std::span<const GameObject* const> objects) const {
    // A long list (the roots for none) met often is indexed once, as its children sorted by address: copies
    // of one product, each under its own anchor among the roots, would otherwise search it once each. A
    // short list, or a long one met only a few times (two cameras compared every frame), is searched.
    constexpr size_t kShortList = 16, kSearchesBeforeIndex = 4;
    struct Index {
        size_t searches = 0;
        std::vector<std::pair<const Transform*, size_t>> sorted;
    };
    std::unordered_map<const Transform*, Index> indices;
    auto indexOf = [&](const Transform* parent, const Transform* child) {
        const size_t count = parent ? parent->children().size() : roots_.size();
        auto at = [&](size_t i) -> const Transform* {
            return parent ? parent->children()[i] : &roots_[i]->transform();
        };
        if (count > kShortList) {
            Index& index = indices[parent];
            auto& sorted = index.sorted;
            if (sorted.empty() && ++index.searches > kSearchesBeforeIndex) {
                sorted.reserve(count);
                for (size_t i = 0; i < count; ++i) sorted.emplace_back(at(i), i);
                std::sort(sorted.begin(), sorted.end(),
                          [](auto& a, auto& b) { return std::less<>()(a.first, b.first); });
            }
            if (!sorted.empty()) {
                auto found = std::lower_bound(sorted.begin(), sorted.end(), child, [](auto& entry, const Transform* t) {
                    return std::less<>()(entry.first, t);
                });
                return found == sorted.end() || found->first != child ? count : found->second;
            }
        }
        size_t i = 0;
        while (i < count && at(i) != child) ++i;
        return i;
    };
    std::vector<std::vector<size_t>> places;
    places.reserve(objects.size());
    for (const GameObject* go : objects) places.push_back(PlaceOf(*go, indexOf));
    return places;
}

bool Scene::HierarchyBefore(const GameObject& a, const GameObject& b) const {
    if (&a == &b) return false;
    // Hierarchy order visits a parent before its children, so a place that is a prefix of another comes first.
    const GameObject* const both[] = {&a, &b};
    const auto places = HierarchyPlaces(both);
    return places[0] < places[1];
}

GameObject* Scene::Find(std::string_view name) const {
    for (auto* go : HierarchyOrder())
        if (go->name() == name && go->activeInHierarchy() && !go->destroyQueued_) return go;
    return nullptr;
}

Scene::CopiedTree Scene::CopyTree(const GameObject& original, Transform* parent, bool worldPositionStays,
                                  const Component* counterpartOf) {
    Component* counterpart = nullptr;
    GameObject* root = nullptr;
    {
        detail::CloneSession session;
        root = &CopyObject(original, nullptr, session);
        if (counterpartOf) counterpart = dynamic_cast<Component*>(session.CopyOf(counterpartOf));
        session.RemapAndEnd();
    }
    root->SetName(original.name() + "(Clone)");
    Transform& t = root->transform();
    if (worldPositionStays) {
        t.SetLocalPosition(original.transform().position());
        t.SetLocalRotation(original.transform().rotation());
        t.SetLocalScale(original.transform().lossyScale());
    }
    if (parent) t.SetParent(parent, worldPositionStays);
    // Built inactive so that nothing woke half-copied; now it wakes as a new object does.
    if (original.activeSelf_) root->SetActive(true);
    return {*root, counterpart};
}

GameObject& Scene::CopyObject(const GameObject& original, Transform* copyParent, detail::CloneSession& session) {
    GameObject& go = NewObject(original.name());
    // Inactive while its components attach, since it is a root until it gets its parent below; a child
    // takes its own flag back once it hangs under the (inactive) copy.
    go.SetActiveFlag(false);
    go.tag = original.tag;
    go.layer = original.layer;
    session.Map(original, go);
    for (auto& c : original.components_) {
        std::unique_ptr<Component> copy = c->CloneComponent();
        const Component& source = *c;
        const Component* made = copy.get();
        if (!made || typeid(*made) != typeid(source)) {
            PlatformLog::Error("Instantiate cannot copy " + c->ToString() + "; the copy goes without it", c.get());
            continue;
        }
        session.Map(*c, *copy);
        go.Attach(std::move(copy));
    }
    if (!go.transform_) go.AddComponent<Transform>();
    if (copyParent) {
        go.transform().SetParent(copyParent, false);
        go.SetActiveFlag(original.activeSelf_);
    }
    for (Transform* child : original.transform().children()) CopyObject(child->gameObject(), &go.transform(), session);
    return go;
}

void Scene::Load(double now) {
    if (loaded_) return;
    loaded_ = true;
    Time::state().sceneLoadTime = now;
    std::vector<Behaviour*> all;
    for (auto* root : roots_) CollectBehaviours(*root, all);
    std::vector<Ref<Behaviour>> refs(all.begin(), all.end());
    for (auto& ref : refs) {
        Behaviour* b = ref.get();
        if (!b || b->awoken_ || !b->gameObject().activeInHierarchy()) continue;
        Wake(*b);
        if (b->enabled_ && b->gameObject().activeInHierarchy()) Enable(*b);
    }
}

void Scene::Wake(Behaviour& b) {
    b.awoken_ = true;
    Guarded(b, "Awake", [&] { b.Awake(); });
}

void Scene::ListForFrames(Behaviour& b) {
    for (size_t list = 0; list < std::size(frameLists_); ++list) {
        const uint8_t bit = MissingFlag(list);
        if ((b.framesListed_ & bit) || (b.framelessCalls_ & bit)) continue;
        b.framesListed_ |= bit;
        auto& entries = frameLists_[list];
        auto at = std::upper_bound(entries.begin(), entries.end(), b.sequence_,
                                   [](uint64_t sequence, const FrameEntry& e) { return sequence < e.sequence; });
        const auto place = static_cast<size_t>(at - entries.begin());
        entries.insert(at, FrameEntry{Ref<Behaviour>(&b), b.sequence_});
        // Bookkeeping, not a field of a copied tree (see Append).
        if (auto* session = detail::CloneSession::Active())
            for (auto& e : entries) session->Forget(&e.behaviour);
        for (FrameWalk* walk : frameWalks_) {
            if (walk->list != list) continue;
            if (place <= walk->at) {
                ++walk->at;
                ++walk->end;
            } else if (b.sequence_ < walk->limit) {
                ++walk->end;
            }
        }
    }
}

void Scene::Enable(Behaviour& b) {
    if (b.enableCalled_) return;
    b.enableCalled_ = true;
    ListForFrames(b);
    if (!b.started_ && !b.startQueued_) {
        b.startQueued_ = true;
        pendingStart_.emplace_back(&b);
    }
    Guarded(b, "OnEnable", [&] { b.OnEnable(); });
}

void Scene::Disable(Behaviour& b) {
    if (!b.enableCalled_) return;
    b.enableCalled_ = false;
    if (b.framesListed_) frameListsStale_ = true;
    Guarded(b, "OnDisable", [&] { b.OnDisable(); });
}

namespace {

// The lists are the scene's bookkeeping, not fields of a copied tree: when one grows during a copy, its
// moved entries must not be remapped to the copy (which would list a copy twice and drop its original).
void Append(std::vector<Ref<Behaviour>>& list, Behaviour& b) {
    const auto* before = list.data();
    list.emplace_back(&b);
    if (auto* session = detail::CloneSession::Active(); session && list.data() != before)
        for (auto& entry : list) session->Forget(&entry);
}

}  // namespace

void Scene::OnComponentAdded(Component& component) {
    OnStructureChanged();
    if (!component.IsBehaviour()) return;
    auto& b = static_cast<Behaviour&>(component);
    Append(behaviours_, b);
    behaviourClasses_.push_back(&typeid(b));
    b.sequence_ = ++nextSequence_;
    ++behavioursAdded_;
    if (!loaded_ || !b.gameObject().activeInHierarchy()) return;
    Wake(b);
    if (b.enabled_ && b.gameObject().activeInHierarchy()) Enable(b);
}

void Scene::OnActivated(GameObject& go) {
    if (!loaded_) return;
    std::vector<Behaviour*> list;
    CollectBehaviours(go, list);
    std::vector<Ref<Behaviour>> refs(list.begin(), list.end());
    for (auto& ref : refs) {
        Behaviour* b = ref.get();
        if (!b || !b->gameObject().activeInHierarchy()) continue;
        if (!b->awoken_) Wake(*b);
        if (b->enabled_ && b->gameObject().activeInHierarchy()) Enable(*b);
    }
}

void Scene::OnDeactivated(GameObject& go) {
    std::vector<Behaviour*> list;
    CollectBehaviours(go, list);
    std::vector<Ref<Behaviour>> refs(list.begin(), list.end());
    for (auto& ref : refs) {
        if (!ref) continue;
        if (Engine::Running()) Engine::Current().StopRoutines(*ref);
        Disable(*ref);
    }
}

void Scene::OnBehaviourEnabled(Behaviour& b, bool enabled) {
    if (!loaded_ || !b.awoken_ || !b.gameObject().activeInHierarchy()) return;
    if (enabled)
        Enable(b);
    else
        Disable(b);
}

void Scene::RunStarts() {
    while (!pendingStart_.empty()) {
        auto batch = std::move(pendingStart_);
        pendingStart_.clear();
        for (auto& ref : batch) {
            Behaviour* b = ref.get();
            if (!b) continue;
            b->startQueued_ = false;
            if (b->started_ || !b->isActiveAndEnabled()) continue;  // queued again when next enabled
            b->started_ = true;
            Guarded(*b, "Start", [&] { b->Start(); });
        }
    }
}

uint8_t Scene::MissingFlag(size_t list) {
    return list == 0 ? Behaviour::kNoFixedUpdate : list == 1 ? Behaviour::kNoUpdate : Behaviour::kNoLateUpdate;
}

template <class F>
void Scene::ForEachBehaviour(size_t list, F&& f) {
    // By index rather than over a copy: a copy of every Ref costs more than the frame's own calls. A
    // behaviour enabled meanwhile is put in its place and the walk's index and end follow it; the lists
    // are only compacted outside a walk, so the indexes hold.
    const uint8_t missing = MissingFlag(list);
    auto& walked = frameLists_[list];
    FrameWalk walk{list, 0, walked.size(), nextSequence_ + 1};
    frameWalks_.push_back(&walk);
    ++walking_;
    {
        struct Done {
            int& walking;
            std::vector<FrameWalk*>& walks;
            ~Done() {
                --walking;
                walks.pop_back();
            }
        } done{walking_, frameWalks_};
        for (; walk.at < walk.end; ++walk.at) {
            Behaviour* b = walked[walk.at].behaviour.get();
            if (!b || (b->framelessCalls_ & missing)) continue;
            if (b->started_ && b->enableCalled_ && b->enabled_) {
                f(*b);
                // Destruction waits for the frame's end, so the behaviour is still there.
                if (b->framelessCalls_ & missing) frameListsStale_ = true;
            }
        }
    }
    if (walking_ == 0 && frameListsStale_) CompactFrameLists();
}

void Scene::CompactFrameLists() {
    for (size_t list = 0; list < std::size(frameLists_); ++list) {
        const uint8_t bit = MissingFlag(list);
        std::erase_if(frameLists_[list], [&](FrameEntry& e) {
            Behaviour* b = e.behaviour.get();
            if (b && !(b->framelessCalls_ & bit) && b->enableCalled_) return false;
            if (b) b->framesListed_ &= static_cast<uint8_t>(~bit);
            return true;
        });
    }
    frameListsStale_ = false;
}

void Scene::RunFixedUpdate() {
    ForEachBehaviour(0, [](Behaviour& b) { FrameCall(b, "FixedUpdate", [&] { b.FixedUpdate(); }); });
}

void Scene::RunUpdate() {
    ForEachBehaviour(1, [](Behaviour& b) { FrameCall(b, "Update", [&] { b.Update(); }); });
}

void Scene::RunLateUpdate() {
    ForEachBehaviour(2, [](Behaviour& b) { FrameCall(b, "LateUpdate", [&] { b.LateUpdate(); }); });
}

void Scene::RunPause(bool paused) {
    auto snapshot = behaviours_;
    for (auto& ref : snapshot)
        if (Behaviour* b = ref.get(); b && b->awoken_ && b->gameObject().activeInHierarchy())
            Guarded(*b, "OnApplicationPause", [&] { b->OnApplicationPause(paused); });
}

void Scene::RunQuit() {
    auto snapshot = behaviours_;
    for (auto& ref : snapshot)
        if (Behaviour* b = ref.get(); b && b->awoken_ && b->gameObject().activeInHierarchy())
            Guarded(*b, "OnApplicationQuit", [&] { b->OnApplicationQuit(); });
}

void Scene::Destroy(GameObject& go) {
    if (go.destroyQueued_) return;
    go.destroyQueued_ = true;
    destroyObjects_.emplace_back(&go);
}

void Scene::Destroy(Component& component) {
    if (dynamic_cast<Transform*>(&component) == &component.transform()) {
        PlatformLog::Error("Destroying the Transform is not allowed; destroy the object instead.");
        return;
    }
    destroyComponents_.emplace_back(&component);
}

void Scene::Teardown(GameObject& go) {
    // Children first, so that no child outlives its parent's OnDestroy.
    auto children = go.transform().children();
    for (Transform* child : children) Teardown(child->gameObject());
    for (auto& c : go.components()) {
        if (!c->IsBehaviour()) continue;
        auto& b = static_cast<Behaviour&>(*c);
        ++destroyedUncompacted_;  // its entries read as null once the object goes
        if (Engine::Running()) {
            Engine::Current().StopRoutines(b);
            Engine::Current().CancelInvokes(b, {});
        }
        Disable(b);
        if (std::exchange(b.awoken_, false)) Guarded(b, "OnDestroy", [&] { b.OnDestroy(); });
    }
}

void Scene::DetachTree(GameObject& go, std::unordered_map<const GameObject*, size_t>& gone) {
    auto children = go.transform().children();
    for (Transform* child : children) DetachTree(child->gameObject(), gone);
    go.transform().Detach();
    gone.emplace(&go, gone.size());
}

void Scene::RemoveObjects(const std::unordered_map<const GameObject*, size_t>& gone) {
    if (gone.empty()) return;
    // One pass for the whole batch, from the end of the scene's objects back to the earliest of them: what
    // goes is most often what was made last (a tooltip, a row), while a room holds thousands made before.
    std::vector<std::unique_ptr<GameObject>> removed(gone.size());
    size_t found = 0, first = objects_.size();
    for (size_t i = objects_.size(); i-- > 0 && found < gone.size();) {
        if (auto it = gone.find(objects_[i].get()); it != gone.end()) {
            removed[it->second] = std::move(objects_[i]);
            ++found;
            first = i;
        }
    }
    const auto from = objects_.begin() + static_cast<std::ptrdiff_t>(first);
    objects_.erase(std::remove_if(from, objects_.end(), [](auto& p) { return !p; }), objects_.end());
    // Deleted in the order they were detached, children before their parents.
    for (auto& go : removed) go.reset();
    OnStructureChanged();
}

void Scene::ProcessDestroys() {
    while (!destroyComponents_.empty() || !destroyObjects_.empty()) {
        auto components = std::move(destroyComponents_);
        destroyComponents_.clear();
        for (auto& ref : components) {
            Component* c = ref.get();
            if (!c) continue;
            if (c->IsBehaviour()) {
                auto& b = static_cast<Behaviour&>(*c);
                ++destroyedUncompacted_;
                if (Engine::Running()) {
                    Engine::Current().StopRoutines(b);
                    Engine::Current().CancelInvokes(b, {});
                }
                Disable(b);
                if (std::exchange(b.awoken_, false)) Guarded(b, "OnDestroy", [&] { b.OnDestroy(); });
            }
            auto& list = c->gameObject().components_;
            list.erase(std::remove_if(list.begin(), list.end(), [&](auto& p) { return p.get() == c; }), list.end());
            OnStructureChanged();
        }
        auto objects = std::move(destroyObjects_);
        destroyObjects_.clear();
        for (auto& ref : objects)
            if (GameObject* go = ref.get()) Teardown(*go);
        std::vector<Ref<Transform>> parents;
        std::unordered_map<const GameObject*, size_t> gone;
        for (auto& ref : objects)
            if (GameObject* go = ref.get(); go && !gone.contains(go)) {
                parents.emplace_back(go->transform().parent());
                DetachTree(*go, gone);
            }
        RemoveObjects(gone);
        for (auto& parent : parents)
            if (parent) parent->NotifyChildrenChanged();
    }
    // Only a destroyed behaviour leaves null entries behind, which every walk passes over. The lists are
    // compacted once an eighth of them is null, not in every frame that destroys one: in a room of
    // hundreds of products one compaction walks thousands of entries, and a press destroys a few.
    if (walking_ == 0 && destroyedUncompacted_ >= std::max<size_t>(kMinCompaction, behaviours_.size() / 8)) {
        // The lists by type lose the same entries and keep their place: where the list they were cast up
        // to now ends is the count of the behaviours that stay before it.
        // The behaviours and their classes stay in step.
        std::vector<size_t> staying(behaviours_.size() + 1, 0);
        for (size_t i = 0; i < behaviours_.size(); ++i) {
            const size_t kept = staying[i];
            staying[i + 1] = kept + (behaviours_[i] ? 1 : 0);
            if (!behaviours_[i] || kept == i) continue;
            behaviours_[kept] = std::move(behaviours_[i]);
            behaviourClasses_[kept] = behaviourClasses_[i];
        }
        behaviours_.resize(staying.back());
        behaviourClasses_.resize(staying.back());
        ++behavioursCompacted_;
        for (auto& [type, typed] : typed_) {
            if (typed.compacted + 1 != behavioursCompacted_) continue;  // rebuilt when next asked for
            std::erase_if(typed.items, [](auto& item) { return !item.first; });
            typed.scanned = staying[typed.scanned];
            typed.compacted = behavioursCompacted_;
        }
        CompactFrameLists();
        destroyedUncompacted_ = 0;
    }
}

}  // namespace engine
