/*
 * Turns the component entries of a model bundle into wired components in two phases. While the
 * model is built, the registered callbacks parse each entry's JSON, add the component and queue
 * its wiring, because the nodes it names may not exist yet. Bind then takes that queue, looks the
 * names up from the given root and fills in the components' fields. Animator and AudioSource
 * entries name no other nodes, so they are finished in the first phase. Registration must precede
 * the build, and Bind must follow it, ahead of any Awake that reads the bound fields.
 */
#include "placement/showroom/ShowroomBundle.h"

#include "engine/AnimationCurve.h"
#include "engine/Animator.h"
#include "engine/Audio.h"
#include "engine/GameObject.h"
#include "engine/Light.h"
#include "engine/Mesh.h"
#include "engine/Physics.h"
#include "platform/Json.h"
#include "platform/ModelBundle.h"
#include "placement/showroom/DoorHandler.h"
#include "placement/showroom/FloorSearcher.h"
#include "placement/showroom/Lamp.h"
#include "placement/showroom/LampTurnOn.h"
#include "placement/showroom/Portal.h"
#include "placement/showroom/PortalSwitcher.h"
#include "placement/showroom/ShowroomCommon.h"
#include "placement/showroom/ShowroomInside.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace zelto::showroom {
namespace {

// One timed call inside an animator state. The method is just a name here and is handed to the
// animator unchanged.
struct EventSpec {
    float time = 0;
    std::string method;
    // The quoted names are the keys looked for in the bundle's JSON, so a member can be renamed
    // freely, while a changed string also changes the format.
    static constexpr auto fields =
        std::tuple{platform::Field("time", &EventSpec::time), platform::Field("method", &EventSpec::method)};
};

// Events are nested in their state and carry no state name; RegisterAnimatorAndAudio passes the
// enclosing `name` along with each one.
struct StateSpec {
    std::string name;
    float length = 0;
    std::string next;
    std::vector<EventSpec> events;
    static constexpr auto fields =
        std::tuple{platform::Field("name", &StateSpec::name), platform::Field("length", &StateSpec::length),
                   platform::Field("next", &StateSpec::next), platform::Field("events", &StateSpec::events)};
};

// `from` and `to` refer to states by StateSpec::name; this code does not check them against the
// list of states.
struct TransitionSpec {
    std::string from, trigger, to;
    static constexpr auto fields =
        std::tuple{platform::Field("from", &TransitionSpec::from), platform::Field("trigger", &TransitionSpec::trigger),
                   platform::Field("to", &TransitionSpec::to)};
};

// One shape serves all the types registered here, and a callback reads just the parts it knows. A
// misspelt field name therefore raises no error in the lookups: it ends as a null reference, an
// empty list or a fallback number.
struct Wiring {
    // Keyed by field name, with a node name as the value: an entry from `_door` to `Hinge` makes
    // Node("_door") search for a node called Hinge.
    std::map<std::string, std::string> refs;
    std::map<std::string, std::vector<std::string>> lists;
    std::map<std::string, std::string> materials;
    // Also carries the audio volume and the light intensity, which have no member of their own.
    std::map<std::string, float> floats;
    std::string clip;
    // Read just for audio clips, as are `clip` and `loop`; the length of an animator state sits in
    // StateSpec.
    float length = 0.5f;
    bool loop = false;
    std::vector<StateSpec> states;
    std::vector<TransitionSpec> transitions;
    static constexpr auto fields = std::tuple{platform::Field("refs", &Wiring::refs),
                                              platform::Field("lists", &Wiring::lists),
                                              platform::Field("materials", &Wiring::materials),
                                              platform::Field("floats", &Wiring::floats),
                                              platform::Field("clip", &Wiring::clip),
                                              platform::Field("length", &Wiring::length),
                                              platform::Field("loop", &Wiring::loop),
                                              platform::Field("states", &Wiring::states),
                                              platform::Field("transitions", &Wiring::transitions)};
};

// Looks a wiring's names up in the built template.
class Resolver {
public:
    // Root and wiring are held by reference, so a Resolver must not outlive either; Bind makes a
    // short-lived one per entry.
    Resolver(engine::Transform& root, const Wiring& wiring) : root_(root), wiring_(wiring) {}

    // Null both when the wiring lacks the field and when no node bears the name. The search starts
    // at the template's root, not at the component's own node, and the first match wins, so a
    // referenced name should be unique in the template.
    engine::Transform* Node(const std::string& field) const {
        auto it = wiring_.refs.find(field);
        return it == wiring_.refs.end() ? nullptr : FindInTree(root_, it->second);
    }
    engine::GameObject* Object(const std::string& field) const {
        auto* t = Node(field);
        return t ? &t->gameObject() : nullptr;
    }
    template <class T>
    T* Get(const std::string& field) const {
        auto* t = Node(field);
        return t ? t->gameObject().GetComponent<T>() : nullptr;
    }
    // Names that match no node are left out without a gap: for A, B, C with B missing the result
    // is A, C, so an index here need not equal the index in the bundle.
    std::vector<engine::Ref<engine::GameObject>> Objects(const std::string& field) const {
        std::vector<engine::Ref<engine::GameObject>> out;
        if (auto it = wiring_.lists.find(field); it != wiring_.lists.end())
            for (const auto& name : it->second)
                if (auto* t = FindInTree(root_, name)) out.emplace_back(&t->gameObject());
        return out;
    }
    // Skips a name whose node is missing and also one whose node has no T; order and repeats are
    // kept.
    template <class T>
    std::vector<engine::Ref<T>> All(const std::string& field) const {
        std::vector<engine::Ref<T>> out;
        if (auto it = wiring_.lists.find(field); it != wiring_.lists.end())
            for (const auto& name : it->second)
                if (auto* t = FindInTree(root_, name))
                    if (auto* c = t->gameObject().template GetComponent<T>()) out.emplace_back(c);
        return out;
    }
    // The wiring names a node, not a material. The pointer is shared with that node's renderer, so
    // a later change to the material shows there too.
    std::shared_ptr<engine::Material> Material(const std::string& field) const {
        auto it = wiring_.materials.find(field);
        if (it == wiring_.materials.end()) return nullptr;
        auto* t = FindInTree(root_, it->second);
        auto* r = t ? t->gameObject().GetComponent<engine::MeshRenderer>() : nullptr;
        return r && !r->sharedMaterials.empty() ? r->sharedMaterials.front() : nullptr;
    }
    // Passing the field's present value as `fallback` keeps the component's own default when the
    // bundle does not mention it.
    float Float(const std::string& field, float fallback) const {
        auto it = wiring_.floats.find(field);
        return it == wiring_.floats.end() ? fallback : it->second;
    }

private:
    engine::Transform& root_;
    const Wiring& wiring_;
};

using Binder = std::function<void(engine::GameObject&, const Resolver&)>;

// Work put off until Bind. The wiring is owned here because the Resolver only refers to it, and
// `bind` hides the component type so that one list can hold them all.
struct PendingBind {
    engine::Ref<engine::GameObject> object;
    Wiring wiring;
    Binder bind;
};

// The single queue between build and Bind, created on first use. It has no lock, so both must run
// on the same thread.
std::vector<PendingBind>& Pending() {
    static std::vector<PendingBind> pending;
    return pending;
}

// A type whose component is added at once and wired at Bind.
template <class T>
void Register(const char* type, std::function<void(T&, const Resolver&)> wire) {
    // Callers must name T themselves: with T given, a plain lambda converts to the std::function
    // parameter, which template deduction would refuse.
    platform::ModelBundle::RegisterComponentType(
        type,
        [wire](engine::GameObject& go, const platform::ModelBundle::ComponentEntry& entry) -> engine::Result<void> {
            auto wiring = platform::FromJson<Wiring>(entry.json);
            // A parse error returns before a component is added or anything is queued, so a
            // rejected entry leaves the node as it was.
            if (!wiring) return wiring.error();
            // Adding the component now lets Get find it from another node in Bind, whichever entry
            // came first. A second entry of the same type on a node reuses it, and its wiring is
            // applied over the first: if the first sets a Floating's speed to 2 and the second has
            // none, 2 stays, but a reference missing from the second becomes null.
            if (!go.GetComponent<T>()) go.AddComponent<T>();
            Pending().push_back({&go, std::move(wiring.value()), [wire](engine::GameObject& g, const Resolver& r) {
                                     // Looked up again at Bind rather than kept as a pointer, so a
                                     // component removed in the meantime is simply skipped.
                                     if (auto* c = g.GetComponent<T>()) wire(*c, r);
                                 }});
            return {};
        });
}

void RegisterAnimatorAndAudio() {
    platform::ModelBundle::RegisterComponentType(
        "Animator",
        [](engine::GameObject& go, const platform::ModelBundle::ComponentEntry& entry) -> engine::Result<void> {
            auto wiring = platform::FromJson<Wiring>(entry.json);
            if (!wiring) return wiring.error();
            auto* animator = go.AddComponent<engine::Animator>();
            // States go in first, each ahead of its own events, so the names that events and
            // transitions use have already been added.
            for (const auto& s : wiring.value().states) {
                animator->AddState(s.name, s.length, s.next);
                for (const auto& e : s.events) animator->AddEvent(s.name, e.time, e.method);
            }
            for (const auto& t : wiring.value().transitions) animator->AddTransition(t.from, t.trigger, t.to);
            return {};
        });
    platform::ModelBundle::RegisterComponentType(
        "AudioSource",
        [](engine::GameObject& go, const platform::ModelBundle::ComponentEntry& entry) -> engine::Result<void> {
            auto wiring = platform::FromJson<Wiring>(entry.json);
            if (!wiring) return wiring.error();
            auto* source = go.AddComponent<engine::AudioSource>();
            // Without a clip name no clip is assigned, yet loop and volume below still apply.
            if (!wiring.value().clip.empty()) {
                // The length has a floor of 0.05: an entry of 0 gives 0.05, while one of 2 stays
                // 2.
                const std::string wave = engine::AudioClip::SilentWave(std::max(0.05f, wiring.value().length));
                source->clip = engine::AudioClip::FromBytes(wiring.value().clip, {wave.begin(), wave.end()});
            }
            source->loop = wiring.value().loop;
            // An absent volume keeps the source's own default. A FadeOnEnterPortal on the same
            // node takes the level it finds in Awake as its full volume.
            if (auto it = wiring.value().floats.find("volume"); it != wiring.value().floats.end())
                source->volume = it->second;
            return {};
        });
    Register<engine::Light>("Light",
                            [](engine::Light& l, const Resolver& r) { l.intensity = r.Float("intensity", 1); });
}

void RegisterOpening() {
    // The order in which components are wired does not matter: the binders store pointers to other
    // components, which may still be unwired, and call nothing on them.
    Register<Portal>("Portal", [](Portal& p, const Resolver& r) {
        p._roomCollider = r.Get<RoomCollider>("_roomCollider");
        p._animation = r.Get<QuorlinAnimationUpdater>("_animation");
        p._floatingIdle = r.Get<Floating>("_floatingIdle");
        p._portalSwitch = r.Get<PortalSwitcher>("_portalSwitch");
        p._warning = r.Object("_warning");
        p._lamps = r.All<Lamp>("_lamps");
    });
    Register<Floating>("Floating", [](Floating& f, const Resolver& r) {
        f.speed = r.Float("speed", f.speed);
        f.amount = r.Float("amount", f.amount);
        f._animationTime = r.Float("_animationTime", f._animationTime);
        // One bob up and down per cycle, of the given height.
        const float bob = r.Float("bob", 0.f);
        // A `bob` of 0.1 eases from 0 at time 0 to 0.1 at time 0.5; without the setting both ends
        // are 0 and the curve is flat.
        f.floatingCurve = engine::AnimationCurve::EaseInOut(0, 0, 0.5f, bob);
        f.groundHitSound = r.Get<engine::AudioSource>("groundHitSound");
    });
    Register<QuorlinAnimationUpdater>("QuorlinAnimationUpdater", [](QuorlinAnimationUpdater& q, const Resolver& r) {
        q.doorLeft = r.Object("doorLeft");
        q.doorRight = r.Object("doorRight");
        q.portalObjectsToShow = r.Objects("portalObjectsToShow");
        q.portalObjectsToHide = r.Objects("portalObjectsToHide");
        q.doorSlam = r.Get<engine::AudioSource>("doorSlam");
        q.music = r.Get<engine::AudioSource>("music");
        q.boxAnimator = r.Get<engine::Animator>("boxAnimator");
    });
    Register<FlatpackAnimation>("FlatpackAnimation", [](FlatpackAnimation& f, const Resolver& r) {
        f.portalAnimator = r.Get<engine::Animator>("portalAnimator");
    });
    Register<FlatpackSounds>("FlatpackSounds", [](FlatpackSounds& f, const Resolver& r) {
        f.boxFold1 = r.Get<engine::AudioSource>("boxFold1");
        f.boxFold2 = r.Get<engine::AudioSource>("boxFold2");
        f.boxFold3 = r.Get<engine::AudioSource>("boxFold3");
        f.chimes = r.Get<engine::AudioSource>("chimes");
    });
}

void RegisterInside() {
    Register<PortalSwitcher>("PortalSwitcher", [](PortalSwitcher& p, const Resolver& r) {
        // The fields accept any Collider, but the lookup asks for a BoxCollider, so a node with
        // another kind leaves the field null. No collider type is registered here; the box must
        // already be on the node when Bind runs.
        p.entryCollider = r.Get<engine::BoxCollider>("entryCollider");
        p.exitCollider = r.Get<engine::BoxCollider>("exitCollider");
        p.animationUpdater = r.Get<QuorlinAnimationUpdater>("animationUpdater");
    });
    Register<RoomCollider>("RoomCollider", [](RoomCollider& c, const Resolver& r) {
        c.insideCollider = r.Get<engine::BoxCollider>("insideCollider");
        c.outsideCollider = r.Get<engine::BoxCollider>("outsideCollider");
        c._portal = r.Get<PortalSwitcher>("_portal");
    });
    Register<InsideQuorlinCheck>("InsideQuorlinCheck", [](InsideQuorlinCheck& c, const Resolver& r) {
        c.collider = r.Get<engine::BoxCollider>("collider");
    });
    Register<MaterialSwitcher>("MaterialSwitcher", [](MaterialSwitcher& m, const Resolver& r) {
        // stencilMaterials is not set by this binder; with an empty list the switcher still
        // changes the layers and its flag.
        m.portalCheck = r.Get<PortalSwitcher>("portalCheck");
        m.model = r.Object("model");
    });
    Register<BackboardHandler>("BackboardHandler", [](BackboardHandler& b, const Resolver& r) {
        b._backboard = r.Object("_backboard");
        b._insideBackboard = r.Object("_insideBackboard");
        b._reverseBackboard = r.Object("_reverseBackboard");
        b._portalCheck = r.Get<PortalSwitcher>("_portalCheck");
    });
    Register<ShelfHandler>("ShelfHandler", [](ShelfHandler& s, const Resolver& r) {
        s.doorOpening = r.Float("doorOpening", s.doorOpening);
        s.leftShelfs = r.Objects("leftShelfs");
        s.rightShelfs = r.Objects("rightShelfs");
        s._switcher = r.Get<PortalSwitcher>("_switcher");
        s._portal = r.Get<Portal>("_portal");
        s._insideQuorlinCheck = r.Get<InsideQuorlinCheck>("_insideQuorlinCheck");
    });
    Register<FadeOnEnterPortal>("FadeOnEnterPortal", [](FadeOnEnterPortal& f, const Resolver& r) {
        // The fade curve is left alone here, so the linear one declared with the component stays
        // in force.
        f._fadeTimeInSecs = r.Float("_fadeTimeInSecs", f._fadeTimeInSecs);
        f._switcher = r.Get<PortalSwitcher>("_switcher");
    });
    Register<ReflectionProbeController>("ReflectionProbeController",
                                        [](ReflectionProbeController& c, const Resolver& r) {
                                            c._portalSwitcher = r.Get<PortalSwitcher>("_portalSwitcher");
                                            c._probe = r.Object("_probe");
                                        });
    Register<PortalStateToggler>("PortalStateToggler", [](PortalStateToggler& t, const Resolver& r) {
        t.portalCheck = r.Get<PortalSwitcher>("portalCheck");
        t.animationUpdater = r.Get<QuorlinAnimationUpdater>("animationUpdater");
        t.entryPortal = r.Object("entryPortal");
        t.exitPortal = r.Object("exitPortal");
    });
    Register<InsidesHandler>("InsidesHandler",
                             [](InsidesHandler& h, const Resolver& r) { h.insides = r.Objects("insides"); });
}

void RegisterDoorsAndLamps() {
    Register<DoorHandler>("DoorHandler", [](DoorHandler& d, const Resolver& r) {
        d._portalCheck = r.Get<PortalSwitcher>("_portalCheck");
        d._leftDoor = r.Node("_leftDoor");
        d._rightDoor = r.Node("_rightDoor");
        d._distanceTransform = r.Node("_distanceTransform");
        // Each limit falls back on the value the component already has, so a bundle can list just
        // those it changes.
        d._leftDoorMinOpenedDegree = r.Float("_leftDoorMinOpenedDegree", d._leftDoorMinOpenedDegree);
        d._leftDoorMaxOpenedDegree = r.Float("_leftDoorMaxOpenedDegree", d._leftDoorMaxOpenedDegree);
        d._rightDoorMinOpenedDegree = r.Float("_rightDoorMinOpenedDegree", d._rightDoorMinOpenedDegree);
        d._rightDoorMaxOpenedDegree = r.Float("_rightDoorMaxOpenedDegree", d._rightDoorMaxOpenedDegree);
        d._doorsClosedDistance = r.Float("_doorsClosedDistance", d._doorsClosedDistance);
        d._doorsOpenedDistance = r.Float("_doorsOpenedDistance", d._doorsOpenedDistance);
        // Both nodes need a renderer with at least one material; otherwise the pointer stays null.
        d._outsideMaterial = r.Material("_outsideMaterial");
        d._insideMaterial = r.Material("_insideMaterial");
        d._renderers = r.All<engine::MeshRenderer>("_renderers");
        d._animationUpdater = r.Get<QuorlinAnimationUpdater>("_animationUpdater");
        d._animator = r.Get<engine::Animator>("_animator");
        // Set in code, not from the bundle: it eases from 0 at time 0 to 1 at time 1.
        d.doorFromAnimationEase = engine::AnimationCurve::EaseInOut(0, 0, 1, 1);
    });
    Register<DoorSound>("DoorSound", [](DoorSound& s, const Resolver& r) {
        s.sensitivity = r.Float("sensitivity", s.sensitivity);
        s._door = r.Get<DoorHandler>("_door");
    });
    Register<Lamp>("Lamp", [](Lamp& l, const Resolver& r) {
        l._lampOnMaterial = r.Material("_lampOnMaterial");
        l._lampOffMaterial = r.Material("_lampOffMaterial");
        l._renderer = r.Get<engine::MeshRenderer>("_renderer");
        l._lightSource = r.Get<engine::Light>("_lightSource");
        l._collider = r.Get<engine::BoxCollider>("_collider");
        l._baseValue = r.Float("_baseValue", l._baseValue);
        // The curve is level: a `_flicker` of 0.2 gives 0.2 from time 0 to 1, and an absent one
        // gives 0.
        l._lightCurve = engine::AnimationCurve::Constant(0, 1, r.Float("_flicker", 0.f));
    });
    Register<LampTurnOn>("LampTurnOn", [](LampTurnOn& t, const Resolver& r) {
        t.lamps = r.All<Lamp>("lamps");
        t.entryLight = r.Get<engine::Light>("entryLight");
        t.turnOnDelay = r.Float("turnOnDelay", t.turnOnDelay);
        t.portalSwitcher = r.Get<PortalSwitcher>("portalSwitcher");
    });
    Register<PortalARPlacer>("PortalARPlacer", [](PortalARPlacer& p, const Resolver& r) {
        p.delayAfterShake = r.Float("delayAfterShake", p.delayAfterShake);
    });
}

}  // namespace

// The groups register distinct type names, so their order is free, but all must be in the table
// before a bundle that uses them is loaded.
void RegisterBundleComponents() {
    RegisterAnimatorAndAudio();
    RegisterOpening();
    RegisterInside();
    RegisterDoorsAndLamps();
}

void Bind(engine::GameObject& root) {
    // The queue is taken out whole before any binder runs, so an entry queued meanwhile lands in a
    // fresh list instead of disturbing the loop, and no entry is bound twice.
    auto pending = std::move(Pending());
    Pending().clear();
    // Climbs from the node through its parents; the root itself counts as below. A node in another
    // tree reaches a null parent and gives false.
    auto below = [&root](engine::GameObject& go) {
        for (engine::Transform* t = &go.transform(); t; t = t->parent())
            if (t == &root.transform()) return true;
        return false;
    };
    for (auto& p : pending) {
        // An entry outside `root` is dropped, not put back. Each model must therefore be bound
        // before Bind runs for another: with A and B both built, Bind on A leaves nothing queued
        // for B.
        if (!p.object || !below(*p.object)) continue;
        Resolver r(root.transform(), p.wiring);
        p.bind(*p.object, r);
    }
}

}  // namespace zelto::showroom
