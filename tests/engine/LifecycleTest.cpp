/*
 * Steps small scenes frame by frame and compares what the engine did with lists written out by
 * hand or worked out afresh. Most scene tests build objects, call Load, step frames, then read
 * what small behaviours wrote into g_calls, g_frame or g_timed. Those three are globals shared by
 * the whole program: the fixture empties g_calls before each of its tests, while the other two are
 * emptied by the tests that read them. The later tests change a hierarchy step by step and check
 * kept activity, lists by type and world matrices against a plain walk up the parents.
 */
#include "engine/Engine.h"
#include "engine/FrameProfiler.h"
#include "engine/GameObject.h"
#include "engine/Instantiate.h"
#include "engine/Physics.h"
#include "tests/support/LogCapture.h"
#include "tests/support/SteppedScene.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

namespace zelto::test {
namespace {

// Entries read "object.callback" in the order the calls came, from all Recorders in whatever scene
// is alive. A test outside LifecycleTest that uses Recorder has to clear this list itself.
std::vector<std::string> g_calls;

// Update is counted instead of noted, so an expected g_calls list does not depend on how many
// frames a test steps.
class Recorder : public engine::Behaviour {
    ENGINE_COMPONENT(Recorder)

public:
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override { ++updates; }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
    int updates = 0;

private:
    // Entries carry the object's name, not its identity, so objects whose calls must be told apart
    // need different names.
    void Note(const char* what) { g_calls.push_back(name() + "." + what); }
};

// Googletest builds a new fixture, and with it a new scene, for each test. The global list
// outlives them, so SetUp has to empty it of what an earlier test left.
class LifecycleTest : public ::testing::Test {
protected:
    void SetUp() override { g_calls.clear(); }
    SteppedScene s;
};

TEST_F(LifecycleTest, EveryObjectAwakesBeforeAnyStartInHierarchyOrder) {
    auto& a = s.Create("A");
    auto& b = s.Create("B", &a);
    auto& c = s.Create("C");
    c.AddComponent<Recorder>();
    b.AddComponent<Recorder>();
    a.AddComponent<Recorder>();
    s.Load();
    s.StepFrames(1);
    // Awake and OnEnable come as a pair for each object, but no Start comes until the last pair is
    // done. A Start may therefore rely on what any other object set up in its Awake.
    std::vector<std::string> expected = {"A.Awake",    "A.OnEnable", "B.Awake", "B.OnEnable", "C.Awake",
                                         "C.OnEnable", "A.Start",    "B.Start", "C.Start"};
    EXPECT_EQ(g_calls, expected);  // components were added C, B, A; the hierarchy decides
}

// Keeps its notes in the object instead of a global, so they can be read only while the component
// is alive.
class PauseRecorder : public engine::Behaviour {
    ENGINE_COMPONENT(PauseRecorder)

public:
    void Start() override { notes.push_back("Start"); }
    void OnApplicationPause(bool paused) override { notes.push_back(paused ? "paused" : "not paused"); }
    std::vector<std::string> notes;
};

TEST_F(LifecycleTest, TheSceneHearsOnceAfterItsFirstStartsThatItIsNotPaused) {
    auto* r = s.Create("A").AddComponent<PauseRecorder>();
    s.Load();
    s.StepFrames(3);
    // Three frames were stepped, yet "not paused" stands there once and after Start: it belongs to
    // the first frame, not to each one.
    EXPECT_EQ(r->notes, (std::vector<std::string>{"Start", "not paused"}));
    // Both calls are heard without a frame stepped between or after them, so Pause tells the
    // behaviours directly.
    s.engine().Pause(true);
    s.engine().Pause(false);
    EXPECT_EQ(r->notes, (std::vector<std::string>{"Start", "not paused", "paused", "not paused"}));
}

TEST_F(LifecycleTest, InactiveObjectWakesOnlyWhenActivated) {
    auto& a = s.Create("A");
    auto* r = a.AddComponent<Recorder>();
    // Switched off before Load, so not even Awake may come. A disabled component on an active
    // object differs: it gets its Awake at loading.
    a.SetActive(false);
    s.Load();
    s.StepFrames(2);
    EXPECT_TRUE(g_calls.empty());
    a.SetActive(true);
    s.StepFrames(1);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"A.Awake", "A.OnEnable", "A.Start"}));
    // One frame after waking, the count is already 1: Start and the first Update fall in the same
    // frame.
    EXPECT_EQ(r->updates, 1);
    a.SetActive(false);
    // No frame is stepped after SetActive(false), so OnDisable has to come from within that call.
    EXPECT_EQ(g_calls.back(), "A.OnDisable");
}

TEST_F(LifecycleTest, DisabledBehaviourAwakesButIsNotEnabledOrStarted) {
    auto& a = s.Create("A");
    auto* r = a.AddComponent<Recorder>();
    r->SetEnabled(false);
    s.Load();
    s.StepFrames(2);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"A.Awake"}));
    EXPECT_EQ(r->updates, 0);
    // Enabling adds OnEnable and Start but no second Awake, since the object had its Awake at
    // loading.
    r->SetEnabled(true);
    s.StepFrames(1);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"A.Awake", "A.OnEnable", "A.Start"}));
}

TEST_F(LifecycleTest, DestroyTakesEffectAtEndOfFrameAndClearsRefs) {
    auto& parent = s.Create("P");
    auto& child = s.Create("C", &parent);
    child.AddComponent<Recorder>();
    s.Load();
    s.StepFrames(1);
    // The ref points at the child while only the parent is destroyed below, which shows that
    // destroying an object takes its children along and empties refs to them too.
    engine::Ref<engine::GameObject> ref(&child);
    s.scene().Destroy(parent);
    EXPECT_TRUE(ref);  // still there until the frame ends
    s.StepFrames(1);
    EXPECT_FALSE(ref);
    EXPECT_EQ(g_calls.back(), "C.OnDestroy");
    EXPECT_EQ(s.scene().Find("P"), nullptr);
}

// A batch destroyed in one frame (a list's rows, one of them also named on its own beside its parent) goes
// whole, children before their parents, and the objects that stay keep their order.
TEST_F(LifecycleTest, ABatchDestroyedInOneFrameGoesWholeAndTheRestKeepTheirOrder) {
    auto& list = s.Create("List");
    std::vector<engine::GameObject*> rows, cells;
    for (int i = 0; i < 6; ++i) {
        // Only the cells carry a Recorder, so the calls noted below are those of the cells and the
        // rows add none.
        auto& row = s.Create("Row" + std::to_string(i), &list);
        auto& cell = s.Create("Cell" + std::to_string(i), &row);
        cell.AddComponent<Recorder>();
        rows.push_back(&row);
        cells.push_back(&cell);
    }
    s.Create("After");
    s.Load();
    s.StepFrames(1);
    g_calls.clear();
    for (size_t i : {0u, 2u, 4u}) s.scene().Destroy(*rows[i]);
    // This cell is already due to go with its row. Named a second time, it must still get
    // OnDisable and OnDestroy once, as the list below requires.
    s.scene().Destroy(*cells[2]);
    s.StepFrames(1);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"Cell0.OnDisable", "Cell0.OnDestroy", "Cell2.OnDisable",
                                                 "Cell2.OnDestroy", "Cell4.OnDisable", "Cell4.OnDestroy"}));
    std::vector<std::string> left;
    for (auto* go : s.scene().AllObjectsInHierarchyOrder()) left.push_back(go->name());
    // Fourteen objects were made (the list, six rows, six cells and one after them). Three rows
    // with their cells go, which leaves these eight.
    EXPECT_EQ(left, (std::vector<std::string>{"List", "Row1", "Cell1", "Row3", "Cell3", "Row5", "Cell5", "After"}));
    // Counts direct children only: Row1, Row3 and Row5, not their cells.
    EXPECT_EQ(list.transform().childCount(), 3);
}

TEST_F(LifecycleTest, ComponentsInChildrenIncludeInactiveOnlyWhenAsked) {
    auto& root = s.Create("Root");
    auto& hidden = s.Create("Hidden", &root);
    s.Create("Deeper", &hidden).AddComponent<Recorder>();
    root.AddComponent<Recorder>();
    // "Deeper" stays switched on itself; it counts as inactive because its parent is off. The
    // plain search therefore finds only the root's own component, and the search with true finds
    // both, parent first.
    hidden.SetActive(false);
    EXPECT_EQ(root.GetComponentsInChildren<Recorder>().size(), 1u);
    auto all = root.GetComponentsInChildren<Recorder>(true);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0]->name(), "Root");
    EXPECT_EQ(all[1]->name(), "Deeper");
}

TEST_F(LifecycleTest, ComponentAddedAfterLoadWakesAtOnceAndStartsNextFrame) {
    s.Load();
    auto& a = s.Create("Late");
    a.AddComponent<Recorder>();
    // No frame has been stepped yet: once the scene is loaded, AddComponent itself runs Awake and
    // OnEnable before it returns.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"Late.Awake", "Late.OnEnable"}));
    s.StepFrames(1);
    EXPECT_EQ(g_calls.back(), "Late.Start");
}

TEST_F(LifecycleTest, FixedStepsFollowSimulatedTime) {
    s.Load();
    s.Advance(1.0);
    // One second divided by 0.02 s gives 50 steps. Advance has to reach that number exactly, while
    // the clock below is allowed a rounding error.
    EXPECT_EQ(engine::Time::fixedStepCount(), 50);  // 0.02 s steps
    EXPECT_NEAR(engine::Time::time(), 1.0, 1e-6);
}

TEST_F(LifecycleTest, ThrowingCallbackIsLoggedAndOthersStillRun) {
    // A class local to the test, as nothing else needs a behaviour that fails on each Update.
    struct Thrower : engine::Behaviour {
        ENGINE_COMPONENT(Thrower)
    public:
        void Update() override { throw std::runtime_error("bad frame"); }
    };
    LogCapture log;
    s.Create("T").AddComponent<Thrower>();
    auto* r = s.Create("R").AddComponent<Recorder>();
    s.Load();
    s.StepFrames(2);
    // R comes after T in the walk and still gets both of its updates, so the exception ends T's
    // call and not the frame.
    EXPECT_EQ(r->updates, 2);
    // Two frames give two errors: a behaviour that threw is called again in the next frame instead
    // of being dropped.
    EXPECT_EQ(log.Count(engine::LogType::Error, "bad frame"), 2u);
    EXPECT_EQ(log.Count(engine::LogType::Error, "Update of T (Thrower) failed: bad frame"), 2u);
}

// Frame callbacks noted per object; a class without its own Update or LateUpdate gets none.
std::vector<std::string> g_frame;

class Updater : public engine::Behaviour {
    ENGINE_COMPONENT(Updater)

public:
    void Update() override { g_frame.push_back(name() + ".Update"); }
};

class LateOnly : public engine::Behaviour {
    ENGINE_COMPONENT(LateOnly)

public:
    void LateUpdate() override { g_frame.push_back(name() + ".LateUpdate"); }
};

// Placed among the others to check that a behaviour with no frame callback leaves no gap and does
// not disturb the order around it.
class Quiet : public engine::Behaviour {
    ENGINE_COMPONENT(Quiet)
};

TEST_F(LifecycleTest, FrameCallbacksKeepCreationOrderWhileClassesWithoutThemDropOut) {
    g_frame.clear();
    auto& a = s.Create("A");
    a.AddComponent<Updater>();
    s.Create("B").AddComponent<Quiet>();
    auto& c = s.Create("C");
    auto* cUpdater = c.AddComponent<Updater>();
    c.AddComponent<LateOnly>();
    s.Load();
    // Empties the notes first and returns a copy, so each comparison below sees one frame's calls
    // and nothing from before.
    auto frame = [&] {
        g_frame.clear();
        s.StepFrames(1);
        return g_frame;
    };
    using Calls = std::vector<std::string>;
    // C has both kinds of behaviour, but its LateUpdate comes after the last Update of the scene,
    // not right after its own Update.
    EXPECT_EQ(frame(), (Calls{"A.Update", "C.Update", "C.LateUpdate"}));
    EXPECT_EQ(frame(), (Calls{"A.Update", "C.Update", "C.LateUpdate"}));

    // Disabled, destroyed and added behaviours, and quiet ones among them, keep the order.
    cUpdater->SetEnabled(false);
    s.Create("D").AddComponent<Quiet>();
    s.Create("E").AddComponent<Updater>();
    // Only C's Updater is off, so C.LateUpdate still comes: enabling counts per behaviour, not per
    // object. E, made after loading, joins at the end of the updates.
    EXPECT_EQ(frame(), (Calls{"A.Update", "E.Update", "C.LateUpdate"}));
    s.scene().Destroy(a);
    cUpdater->SetEnabled(true);
    // C.Update returns to its old place before E, not to the end, so switching a behaviour off and
    // on does not cost it its position.
    EXPECT_EQ(frame(), (Calls{"A.Update", "C.Update", "E.Update", "C.LateUpdate"}));  // A goes at the frame's end
    c.SetActive(false);
    // Switching off the object silences both of its behaviours, though each is still enabled
    // itself. A is gone by now.
    EXPECT_EQ(frame(), (Calls{"E.Update"}));
    c.SetActive(true);
    s.Create("F").AddComponent<LateOnly>();
    EXPECT_EQ(frame(), (Calls{"C.Update", "E.Update", "C.LateUpdate", "F.LateUpdate"}));
}

// Switches other behaviours on or off from its own Update.
class Switcher : public engine::Behaviour {
    ENGINE_COMPONENT(Switcher)

public:
    void Update() override {
        g_frame.push_back(name() + ".Update");
        for (auto* b : enable) b->SetEnabled(true);
        for (auto* b : disable) b->SetEnabled(false);
        // Both lists are emptied so that the switches happen in one frame only. Otherwise the next
        // frame would repeat them and hide what it is meant to show.
        enable.clear();
        disable.clear();
    }
    // Plain pointers that are not owned: what they point to must still be alive at the next
    // Update.
    std::vector<engine::Behaviour*> enable, disable;
};

TEST_F(LifecycleTest, ABehaviourSwitchedDuringTheWalkIsCalledOnlyWhenItLiesAhead) {
    g_frame.clear();
    auto* before = s.Create("Before").AddComponent<Updater>();
    auto* switcher = s.Create("S").AddComponent<Switcher>();
    auto* ahead = s.Create("Ahead").AddComponent<Updater>();
    auto* alsoAhead = s.Create("AlsoAhead").AddComponent<Updater>();
    s.Load();
    s.StepFrames(1);  // all started
    before->SetEnabled(false);
    ahead->SetEnabled(false);
    g_frame.clear();
    s.StepFrames(1);
    // The starting point for the switches: with Before and Ahead off, only the switcher and
    // AlsoAhead are called.
    EXPECT_EQ(g_frame, (std::vector<std::string>{"S.Update", "AlsoAhead.Update"}));

    // One behind the walk waits for the next frame, one ahead is called at once; one switched off ahead is not.
    switcher->enable = {before, ahead};
    switcher->disable = {alsoAhead};
    g_frame.clear();
    s.StepFrames(1);
    EXPECT_EQ(g_frame, (std::vector<std::string>{"S.Update", "Ahead.Update"}));
    g_frame.clear();
    s.StepFrames(1);
    // Before now gets its turn, one frame after it was switched on. AlsoAhead stays out, since
    // nothing switched it on again.
    EXPECT_EQ(g_frame, (std::vector<std::string>{"Before.Update", "S.Update", "Ahead.Update"}));
}

// Whether the object and all above it are active, walked afresh.
bool ActiveByWalk(const engine::GameObject& go) {
    // Reads only each object's own flag and never activeInHierarchy, so the result cannot share a
    // mistake with the value it is compared to. The walk ends at a root, whose parent is null.
    for (const engine::Transform* t = &go.transform(); t; t = t->parent())
        if (!t->gameObject().activeSelf()) return false;
    return true;
}

// The objects' components of type T in hierarchy order, walked afresh.
template <class T>
std::vector<T*> Walked(engine::Scene& scene, bool includeInactive) {
    // Components are collected with the inactive ones included and then filtered by ActiveByWalk,
    // so the engine's own idea of activity plays no part in the result.
    std::vector<T*> out;
    for (auto* root : scene.GetRootGameObjects())
        for (auto* c : root->GetComponentsInChildren<T>(true))
            if (includeInactive || ActiveByWalk(c->gameObject())) out.push_back(c);
    return out;
}

TEST_F(LifecycleTest, FoundComponentsFollowEveryChangeOfTheHierarchy) {
    auto& a = s.Create("A");
    auto& b = s.Create("B", &a);
    auto& c = s.Create("C");
    auto& d = s.Create("D", &c);
    b.AddComponent<Updater>();
    d.AddComponent<Updater>();
    s.Load();
    // Set by the first change in the table and destroyed by a later one, so those two entries have
    // to keep their order.
    engine::Component* added = nullptr;
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"a component added", [&] { added = a.AddComponent<Updater>(); }},
        {"reparented", [&] { d.transform().SetParent(&b.transform()); }},
        {"moved to the front", [&] { d.transform().SetSiblingIndex(0); }},
        {"root moved", [&] { c.transform().SetAsFirstSibling(); }},
        {"made a root", [&] { b.transform().SetParent(nullptr); }},
        {"deactivated", [&] { b.SetActive(false); }},
        {"moved under the inactive one", [&] { c.transform().SetParent(&b.transform()); }},
        {"moved out again", [&] { c.transform().SetParent(nullptr); }},
        {"a new object", [&] { s.Create("E", &c).AddComponent<Updater>(); }},
        {"reactivated", [&] { b.SetActive(true); }},
        {"deactivated above", [&] { a.SetActive(false); }},
        {"a component destroyed", [&] { s.scene().Destroy(*added); }},
        {"an object destroyed", [&] { s.scene().Destroy(c); }},
    };
    // The changes build on each other. After "deactivated", for example, B is off with D beneath
    // it: the active search should find only the component on A, and the search with inactive ones
    // all three.
    for (const auto& [what, change] : changes) {
        change();
        // Destroyed components and objects go at the end of a frame, so a frame has to pass before
        // the two searches are compared.
        s.StepFrames(1);
        for (bool inactive : {false, true}) {
            auto found = s.scene().FindObjectsOfType<Updater>(inactive);
            EXPECT_EQ(found, Walked<Updater>(s.scene(), inactive)) << what << (inactive ? ", inactive too" : "");
            // The single search must agree with the front of the full list, or return null when
            // that list is empty.
            auto first = s.scene().FindObjectOfType<Updater>(inactive);
            EXPECT_EQ(first, found.empty() ? nullptr : found.front()) << what;
        }
        for (auto* go : s.scene().AllObjectsInHierarchyOrder())
            EXPECT_EQ(go->activeInHierarchy(), ActiveByWalk(*go)) << what << ": " << go->name();
    }
}

// The lists of behaviours by type are kept up to date as behaviours come and go, whether they were asked
// for in between or not: in the order the behaviours were added, only active ones.
TEST_F(LifecycleTest, BehavioursOfATypeFollowAdditionsAndDestructions) {
    s.Load();
    std::vector<engine::GameObject*> objects;
    // Asking for the list is itself part of the test: where this is called, and where it is left
    // out between changes, decides what the scene has to catch up on.
    auto listed = [&] {
        std::vector<std::string> names;
        for (auto* u : s.scene().ActiveBehavioursOfType<Updater>()) names.push_back(u->gameObject().name());
        return names;
    };
    auto add = [&](const std::string& name) {
        auto& go = s.Create(name);
        go.AddComponent<Updater>();
        go.AddComponent<Recorder>();  // another type between, so positions in the scene's list differ
        objects.push_back(&go);
    };
    add("a");
    add("b");
    EXPECT_EQ(listed(), (std::vector<std::string>{"a", "b"}));
    add("c");
    s.scene().Destroy(*objects[0]);
    s.StepFrames(1);  // "a" goes while "c" was never listed
    add("d");
    EXPECT_EQ(listed(), (std::vector<std::string>{"b", "c", "d"}));
    s.scene().Destroy(*objects[2]);
    s.StepFrames(1);
    add("e");
    objects[1]->SetActive(false);
    EXPECT_EQ(listed(), (std::vector<std::string>{"d", "e"}));
    objects[1]->SetActive(true);
    // b stands first again, where it was added, although it was switched on last.
    EXPECT_EQ(listed(), (std::vector<std::string>{"b", "d", "e"}));
}

// A list by type holds the behaviours of every class derived from it, whichever class it met first, each
// list deciding for itself; classes it met before and are not of the type stay out as more are added.
TEST_F(LifecycleTest, BehavioursOfABaseTypeHoldEveryDerivedClassAsMoreAreAdded) {
    s.Load();
    // The list can hold entries whose behaviour is gone. Their ref tests false, and reading a name
    // through it must be avoided.
    auto names = [](const auto& list) {
        std::vector<std::string> out;
        for (const auto& [ref, object] : list)
            if (ref) out.push_back(ref->gameObject().name());
        return out;
    };
    // The tag carries the type as an argument, because a lambda called like a function has nothing
    // else to deduce it from. An empty std::type_identity does this without making a component.
    auto add = [&](const std::string& name, auto tag) {
        using T = typename decltype(tag)::type;
        s.Create(name).AddComponent<T>();
    };
    add("recorder", std::type_identity<Recorder>{});
    add("box", std::type_identity<engine::BoxCollider>{});
    EXPECT_EQ(names(s.scene().BehavioursOfType<engine::BoxCollider>()), (std::vector<std::string>{"box"}));
    add("sphere", std::type_identity<engine::SphereCollider>{});
    // The list for the base class is first asked for here, after both colliders were added, so it
    // has to pick up the earlier ones as well as the box that came by way of its own list.
    EXPECT_EQ(names(s.scene().BehavioursOfType<engine::Collider>()), (std::vector<std::string>{"box", "sphere"}));
    add("box 2", std::type_identity<engine::BoxCollider>{});
    add("updater", std::type_identity<Updater>{});
    add("sphere 2", std::type_identity<engine::SphereCollider>{});
    EXPECT_EQ(names(s.scene().BehavioursOfType<engine::BoxCollider>()), (std::vector<std::string>{"box", "box 2"}));
    EXPECT_EQ(names(s.scene().BehavioursOfType<engine::Collider>()),
              (std::vector<std::string>{"box", "sphere", "box 2", "sphere 2"}));
    EXPECT_EQ(names(s.scene().BehavioursOfType<engine::Behaviour>()),
              (std::vector<std::string>{"recorder", "box", "sphere", "box 2", "updater", "sphere 2"}));
}

// Destroyed behaviours are let go of in batches: until then, and across the frame their lists are
// compacted in, every walk and list passes over them and keeps the order of those that stay.
TEST_F(LifecycleTest, ManyDestroyedBehavioursLeaveTheListsAndFramesInOrder) {
    s.Load();
    std::vector<engine::GameObject*> objects;
    std::vector<std::string> living;
    for (int i = 0; i < 300; ++i) {
        auto& go = s.Create("u" + std::to_string(i));
        go.AddComponent<Updater>();
        objects.push_back(&go);
        living.push_back(go.name());
    }
    s.StepFrames(1);
    (void)s.scene().ActiveBehavioursOfType<Updater>();  // listed before the destructions
    // Every third one, a few a frame, then the rest of the first half at once: short of a compaction,
    // then past it.
    for (size_t i = 0; i < objects.size(); i += 3) {
        s.scene().Destroy(*objects[i]);
        // The name can still be read because Destroy waits for the frame's end. After the step
        // below the pointer must not be used again, and it is not: this loop takes the multiples
        // of three and the inner one the rest.
        std::erase(living, objects[i]->name());
        // Holds at 0, 30, 60 and so on up to 270, so about ten objects go between two checks.
        if (i % 30 == 0 || i == 150) {
            // Adds the 100 numbers below 150 that are not multiples of three. With the 51
            // multiples up to 150, that makes 151 of the 300 gone at this check.
            if (i == 150)
                for (size_t j = 1; j < 150; ++j)
                    if (j % 3 != 0) {
                        s.scene().Destroy(*objects[j]);
                        std::erase(living, objects[j]->name());
                    }
            // This frame carries out the destructions and its calls are thrown away. The next one
            // is recorded, so that only objects still living should appear in it.
            s.StepFrames(1);
            g_frame.clear();
            s.StepFrames(1);
            std::vector<std::string> updated, listed;
            // Cuts "u31.Update" down to "u31", to compare with the names in living.
            for (const auto& call : g_frame) updated.push_back(call.substr(0, call.find('.')));
            for (auto* u : s.scene().ActiveBehavioursOfType<Updater>()) listed.push_back(u->gameObject().name());
            EXPECT_EQ(updated, living) << "after " << i;
            EXPECT_EQ(listed, living) << "after " << i;
        }
    }
}

// Object name and seconds, one entry for each report of the timer. A name may appear more than
// once, so readers add the entries up.
std::vector<std::pair<std::string, double>> g_timed;

// Calls the handler of another object from its Update, as the event system calls a button's.
class Caller : public engine::Behaviour {
    ENGINE_COMPONENT(Caller)

public:
    engine::Behaviour* callee = nullptr;
    void Update() override {
        // From here to the end of Update, time is booked to callee, so the sleep below counts as
        // the callee's and not as this behaviour's.
        engine::NestedCallTiming timing(callee);
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
};

// A call made inside a timed call is reported as its own behaviour's and left out of the outer one.
TEST_F(LifecycleTest, ANestedCallIsTimedForItsOwnBehaviour) {
    auto& caller = s.Create("caller");
    auto& callee = s.Create("callee");
    caller.AddComponent<Caller>()->callee = callee.AddComponent<Recorder>();
    s.Load();
    g_timed.clear();
    engine::SetFrameCallTimer(
        [](const engine::Behaviour& b, double seconds) { g_timed.emplace_back(b.gameObject().name(), seconds); });
    s.StepFrames(1);
    // The timer is set for the whole engine, not for this scene. Left in place, it would go on
    // adding to g_timed in later tests.
    engine::SetFrameCallTimer(nullptr);
    double outer = 0, inner = 0;
    for (const auto& [name, seconds] : g_timed) (name == "callee" ? inner : outer) += seconds;
    // sleep_for waits at least the 30 ms asked for, so this lower bound holds on a slow machine
    // too.
    EXPECT_GE(inner, 0.03);
    // If the nested time were booked to both, the outer sum would be about as large as the inner
    // one.
    EXPECT_LT(outer, inner) << "the outer call's own time leaves the nested one out";
}

// Objects keep what they worked out from their parents; every change of a flag or a parent above counts.
TEST_F(LifecycleTest, ActivityFollowsEveryFlagAndParentAbove) {
    auto& top = s.Create("top");
    auto& middle = s.Create("middle", &top);
    auto& leaf = s.Create("leaf", &middle);
    auto& shelf = s.Create("shelf");
    shelf.SetActive(false);
    struct Step {
        const char* what;
        std::function<void()> change;
        bool leafActive;
    };
    // Each step starts from the state the one before left, so the expected values hold only in
    // this order.
    const std::vector<Step> steps = {
        {"as made", [] {}, true},
        {"top off", [&] { top.SetActive(false); }, false},
        {"middle off under top off", [&] { middle.SetActive(false); }, false},
        {"top on, middle still off", [&] { top.SetActive(true); }, false},
        {"middle on", [&] { middle.SetActive(true); }, true},
        {"moved under an inactive object", [&] { middle.transform().SetParent(&shelf.transform()); }, false},
        {"that object on", [&] { shelf.SetActive(true); }, true},
        {"that object off", [&] { shelf.SetActive(false); }, false},
        {"moved back", [&] { middle.transform().SetParent(&top.transform()); }, true},
        {"leaf moved to the root",
         [&] {
             leaf.transform().SetParent(nullptr);
             // Switched off after the leaf has left, so top's flag must no longer reach the leaf.
             // It also leaves top off for the copy made below.
             top.SetActive(false);
         },
         true},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        EXPECT_EQ(leaf.activeInHierarchy(), step.leafActive);
        // The first question may work the answer out and keep it; the second must give the same
        // from what was kept.
        EXPECT_EQ(leaf.activeInHierarchy(), step.leafActive);  // asked again, as kept
    }
    // A copy is as active as where it is put, and so are its children.
    auto& copy = engine::Instantiate(top, &shelf.transform());
    // The copy's first child is the copy of middle, which is switched on itself. Two things above
    // it are off, the shelf and the copy of top, and it becomes active only when both are on.
    auto& copiedChild = copy.transform().GetChild(0)->gameObject();
    EXPECT_FALSE(copiedChild.activeInHierarchy());
    shelf.SetActive(true);
    EXPECT_FALSE(copiedChild.activeInHierarchy());  // the copy of top is off, as top is
    copy.SetActive(true);
    EXPECT_TRUE(copiedChild.activeInHierarchy());
}

TEST(TransformTest, EulerAnglesApplyZThenXThenY) {
    // A quarter turn about y takes the z axis onto the x axis, which fixes the direction of
    // rotation as well as its size.
    glm::vec3 forward = engine::EulerToQuat({0, 90, 0}) * glm::vec3(0, 0, 1);
    EXPECT_NEAR(forward.x, 1, 1e-6);
    EXPECT_NEAR(forward.z, 0, 1e-6);
    for (glm::vec3 e : {glm::vec3(10, 20, 30), glm::vec3(350, 90.5f, 0), glm::vec3(45, 270, 180)}) {
        glm::quat q = engine::EulerToQuat(e);
        glm::quat back = engine::EulerToQuat(engine::QuatToEuler(q));
        // Angles may come back as other numbers for the same turn, so rotations are compared. A
        // quaternion and its negative are one rotation, hence the absolute value.
        EXPECT_NEAR(std::abs(glm::dot(q, back)), 1, 1e-5) << e.x << " " << e.y << " " << e.z;
    }
}

TEST(TransformTest, WorldPoseFollowsParentAndSurvivesReparenting) {
    SteppedScene s;
    auto& parent = s.Create("P");
    auto& child = s.Create("C", &parent);
    parent.transform().SetPosition({1, 0, 0});
    parent.transform().SetEulerAngles({0, 90, 0});
    child.transform().SetLocalPosition({0, 0, 1});
    glm::vec3 world = child.transform().position();
    // The parent's turn takes the child's local (0, 0, 1) to (1, 0, 0); adding the parent's
    // position (1, 0, 0) gives x = 2.
    EXPECT_NEAR(world.x, 2, 1e-5);
    // The true asks for the world pose to be kept, so the local values have to change when the
    // parent goes.
    child.transform().SetParent(nullptr, true);
    EXPECT_NEAR(glm::length(child.transform().position() - world), 0, 1e-5);
    EXPECT_EQ(s.scene().GetRootGameObjects().size(), 2u);
}

// Transforms keep their matrices; a move, turn or rescale of any ancestor, or a new parent, counts.
TEST(TransformTest, WorldMatricesFollowEveryAncestor) {
    SteppedScene s;
    auto& top = s.Create("top");
    auto& middle = s.Create("middle", &top);
    auto& leaf = s.Create("leaf", &middle);
    auto& other = s.Create("other");
    leaf.transform().SetLocalPosition({0, 0, 1});
    // The world position composed from the local poses, as if nothing were kept.
    auto composed = [](const engine::Transform& t) {
        glm::vec4 p(0, 0, 0, 1);
        // Goes from the object up to its root, at each level scaling first, then turning, then
        // moving. Another order would give other positions as soon as a parent is turned or
        // scaled.
        for (const engine::Transform* at = &t; at; at = at->parent())
            p = glm::vec4(at->localPosition() + at->localRotation() * (at->localScale() * glm::vec3(p)), 1);
        return glm::vec3(p);
    };
    struct Step {
        const char* what;
        std::function<void()> change;
        bool staysInPlace = false;
    };
    // The steps add up. The leaf goes from (0, 0, 1) to (1, 2, 4), then (2, 2, 3) with middle
    // turned, (3, 2, 3) with top scaled and (1, 0, 0) with top placed. The new parent lies at the
    // origin and changes nothing until its turn takes the leaf to about (0.71, 0.71, 0).
    const std::vector<Step> steps = {
        {"as made", [] {}},
        {"top moved",
         [&] {
             top.transform().SetLocalPosition({1, 2, 3});
         }},
        {"middle turned",
         [&] {
             middle.transform().SetLocalEulerAngles({0, 90, 0});
         }},
        {"top scaled",
         [&] {
             top.transform().SetLocalScale({2, 2, 2});
         }},
        {"top placed in world space",
         [&] {
             top.transform().SetPosition({-1, 0, 0});
         }},
        {"middle under another parent", [&] { middle.transform().SetParent(&other.transform(), false); }},
        {"that parent turned",
         [&] {
             other.transform().SetRotation(engine::EulerToQuat({0, 0, 45}));
         }},
        {"leaf to the root, staying", [&] { leaf.transform().SetParent(nullptr, true); }, true},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        glm::vec3 before = leaf.transform().position();
        step.change();
        glm::vec3 now = leaf.transform().position();
        EXPECT_NEAR(glm::length(now - composed(leaf.transform())), 0, 1e-4f);
        // The object's own position must map back to its local origin, which checks the inverse
        // matrix along with the forward one.
        EXPECT_NEAR(glm::length(leaf.transform().InverseTransformPoint(now)), 0, 1e-4f);
        if (step.staysInPlace) {
            EXPECT_NEAR(glm::length(now - before), 0, 1e-4f);
        }
    }
}

// Matrices worked out for many transforms at once are those each would work out alone, to the bit, and
// still follow later moves.
TEST(TransformTest, MatricesWorkedOutTogetherAreThoseWorkedOutOneByOne) {
    SteppedScene s;
    // Two alike forests: chains of three under their own anchors, some under a shared parent.
    auto forest = [&](const std::string& prefix) {
        std::vector<engine::Transform*> all;
        auto& shared = s.Create(prefix + "shared");
        shared.transform().SetLocalEulerAngles({0, 30, 0});
        for (int i = 0; i < 6; ++i) {
            const float f = static_cast<float>(i);
            auto& anchor = s.Create(prefix + "anchor", i % 2 ? &shared : nullptr);
            auto& middle = s.Create(prefix + "middle", &anchor);
            auto& leaf = s.Create(prefix + "leaf", &middle);
            anchor.transform().SetLocalPosition({f * 0.7f, 0.1f, -f});
            middle.transform().SetLocalEulerAngles({f * 11, f * 37, 3});
            middle.transform().SetLocalScale({1.5f, 1.5f, 1.5f});
            leaf.transform().SetLocalPosition({0.3f, f, 0.25f});
            all.insert(all.end(), {&anchor.transform(), &middle.transform(), &leaf.transform()});
        }
        // Added last although created first, so that indices 3i, 3i + 1 and 3i + 2 are the anchor,
        // middle and leaf of chain i, and back() is the shared parent.
        all.push_back(&shared.transform());
        return all;
    };
    const auto together = forest("a "), alone = forest("b ");
    // Compares bytes, not values within a tolerance, so the joint calculation has to do the same
    // operations in the same order as the single one.
    auto same = [&](const char* when) {
        SCOPED_TRACE(when);
        for (size_t i = 0; i < together.size(); ++i) {
            EXPECT_EQ(
                std::memcmp(&together[i]->localToWorldMatrix(), &alone[i]->localToWorldMatrix(), sizeof(glm::mat4)), 0)
                << i;
            EXPECT_EQ(
                std::memcmp(&together[i]->worldToLocalMatrix(), &alone[i]->worldToLocalMatrix(), sizeof(glm::mat4)), 0)
                << i;
        }
    };
    // Leaves and a middle, one twice, a gap, and one already known.
    (void)together[4]->localToWorldMatrix();
    std::vector<const engine::Transform*> asked;
    // Indices 2, 5 and so on up to 17 are the six leaves. Anchors and the shared parent are not
    // asked for, though the leaves depend on them.
    for (size_t i = 2; i < together.size(); i += 3) asked.push_back(together[i]);
    asked.insert(asked.end(), {together[4], together[4], nullptr, together[1]});
    // Only the first forest is handed over; the matrices of the second are worked out when same()
    // asks for them one by one.
    engine::Transform::WorkOutWorld(asked, true);
    same("worked out together");
    // Both forests get the same moves. Index 3 is the anchor of chain 1, which hangs under the
    // shared parent, so that chain is affected from two levels at once.
    for (auto* forestOf : {&together, &alone}) {
        (*forestOf)[3]->SetLocalPosition({2, 0, 2});
        forestOf->back()->SetLocalEulerAngles({0, 90, 0});
    }
    // All matrices were known after the first comparison, so this call has to notice which of them
    // the moves have made out of date.
    engine::Transform::WorkOutWorld(asked);
    same("after an anchor and the shared parent moved");
}

}  // namespace
}  // namespace zelto::test
