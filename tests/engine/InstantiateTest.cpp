/*
 * Checks what a copy made by Instantiate shares with its template and what it gets for itself.
 * References and persistent listeners that point inside the copied subtree are turned to the
 * copy's counterparts, those pointing outside are kept, and runtime listeners are dropped. Small
 * components record their wake calls in one shared list, which shows when a copy wakes and in what
 * order. The later tests cover templates held in a separate asset scene and many copies made in
 * one go.
 */
#include "engine/Instantiate.h"
#include "engine/Assets.h"
#include "engine/Event.h"
#include "tests/support/LogCapture.h"
#include "tests/support/SteppedScene.h"
#include "ui/Button.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace zelto::test {
namespace {

// File-wide because copies are created inside Instantiate and have no other way to report. It
// outlives a test, so each test must begin from a cleared list.
std::vector<std::string> g_calls;

// Carries one reference of each kind that copying has to tell apart, and records its wake calls
// under its object's name, so a copy's calls differ from the template's.
class Counter : public engine::Behaviour {
    ENGINE_COMPONENT(Counter)

public:
    int clicks = 0;
    engine::Ref<engine::GameObject> outside;
    engine::Ref<engine::GameObject> child;
    engine::Ref<engine::GameObject> own;
    engine::Ref<Counter> self;
    // References held in a container have to be retargeted one by one, just like single ones.
    std::vector<engine::Ref<engine::Transform>> list;
    engine::Event<void()> changed;

    void Awake() override { g_calls.push_back(name() + ".Awake"); }
    void OnEnable() override { g_calls.push_back(name() + ".OnEnable"); }
    void Start() override { g_calls.push_back(name() + ".Start"); }
    void Click() { ++clicks; }
    // Makes Click reachable by name, which is how a persistent listener finds it on the copy.
    std::function<void()> ResolveMethod(std::string_view method) override {
        static const engine::MethodTable<Counter> table{{"Click", &Counter::Click}};
        return table.Bind(this, method);
    }
};

class Uncopyable : public engine::Behaviour {
    ENGINE_COMPONENT(Uncopyable)

public:
    // A unique_ptr member removes the copy constructor, which makes the component impossible to
    // copy.
    std::unique_ptr<int> value = std::make_unique<int>(1);
};

// Names, when it wakes, the object its reference points at.
class Peer : public engine::Behaviour {
    ENGINE_COMPONENT(Peer)

public:
    engine::Ref<engine::GameObject> root;
    void Awake() override { g_calls.push_back("Peer.Awake:" + (root ? root->name() : std::string("null"))); }
};

// Counts its frames.
class Ticker : public engine::Behaviour {
    ENGINE_COMPONENT(Ticker)

public:
    int updates = 0;
    void Update() override { ++updates; }
};

class InstantiateTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_calls.clear();
        parent = &s.Create("Parent");
        outside = &s.Create("Outside");
        tmpl = &s.Create("Tile");
        // Switched off before it gets components, so loading the scene does not wake it and the
        // call list stays empty.
        tmpl->SetActive(false);
        counter = tmpl->AddComponent<Counter>();
        buttonObject = &s.Create("Button", tmpl);
        button = buttonObject->AddComponent<ui::Button>();
        button->onClick.AddPersistentListener(*counter, "Click");
        counter->outside = outside;
        counter->child = buttonObject;
        counter->own = tmpl;
        counter->self = counter;
        // One entry inside the template and one outside, so a single list tests both rules.
        counter->list = {&buttonObject->transform(), &outside->transform()};
        s.Load();
    }

    SteppedScene s;
    engine::GameObject* parent = nullptr;
    engine::GameObject* outside = nullptr;
    engine::GameObject* tmpl = nullptr;
    engine::GameObject* buttonObject = nullptr;
    Counter* counter = nullptr;
    ui::Button* button = nullptr;
};

TEST_F(InstantiateTest, CopysButtonCallsCopysComponentAndOutsideReferenceIsShared) {
    engine::GameObject& copy = engine::Instantiate(*tmpl, &parent->transform());
    // The copy is inactive like its template. Waking it first lets the child search below find the
    // button without asking for inactive objects.
    copy.SetActive(true);
    auto* copyCounter = copy.GetComponent<Counter>();
    auto* copyButton = copy.GetComponentInChildren<ui::Button>();
    ASSERT_NE(copyCounter, nullptr);
    ASSERT_NE(copyButton, nullptr);
    ASSERT_NE(copyButton, button);

    copyButton->onClick.Raise();
    // The listener's target was retargeted along with the button: the click reaches the copy's
    // counter and leaves the template's at 0.
    EXPECT_EQ(copyCounter->clicks, 1);
    EXPECT_EQ(counter->clicks, 0);
    EXPECT_EQ(copyCounter->outside.get(), outside);
    EXPECT_EQ(copyCounter->child.get(), &copyButton->gameObject());
    EXPECT_EQ(copyCounter->list[0].get(), &copyButton->transform());
    EXPECT_EQ(copyCounter->list[1].get(), &outside->transform());

    // The template stays as it was.
    EXPECT_FALSE(tmpl->activeSelf());
    EXPECT_EQ(counter->child.get(), buttonObject);
    EXPECT_EQ(button->onClick.PersistentTarget(0), counter);
    EXPECT_EQ(copy.name(), "Tile(Clone)");
    EXPECT_EQ(copy.transform().parent(), &parent->transform());
    EXPECT_EQ(copyButton->gameObject().name(), "Button");
}

// Copies a copy, to show that references are resolved afresh each time: the second copy points at
// itself, not at the first copy or the template. The name suffix adds up with each generation.
TEST_F(InstantiateTest, SelfReferencesPointAtTheCopyAndACopyOfACopyHoldsNoOriginal) {
    auto& first = engine::Instantiate(*tmpl);
    auto& second = engine::Instantiate(first);
    for (engine::GameObject* copy : {&first, &second}) {
        auto* c = copy->GetComponent<Counter>();
        EXPECT_EQ(c->self.get(), c);
        EXPECT_EQ(c->own.get(), copy);
        EXPECT_NE(c->child.get(), buttonObject);
        EXPECT_EQ(c->child.get(), &copy->transform().GetChild(0)->gameObject());
    }
    EXPECT_NE(second.GetComponent<Counter>()->self.get(), first.GetComponent<Counter>());
    EXPECT_EQ(second.name(), "Tile(Clone)(Clone)");
}

TEST_F(InstantiateTest, SubtreeCopyKeepsReferencesToItsAncestors) {
    auto* childCounter = buttonObject->AddComponent<Counter>();
    childCounter->own = tmpl;  // the template root lies outside a copy of the child
    childCounter->self = childCounter;
    // Only the child is copied, so the reference to the template root stays as it is while the
    // self reference moves to the new counter.
    auto& copy = engine::Instantiate(*buttonObject, &parent->transform());
    auto* c = copy.GetComponent<Counter>();
    EXPECT_EQ(c->own.get(), tmpl);
    EXPECT_EQ(c->self.get(), c);
}

TEST_F(InstantiateTest, RuntimeListenersAreNotCopied) {
    int runtime = 0;
    // Two kinds of runtime handler are attached, a subscription and a bound one, beside the
    // persistent listener that should survive the copying.
    auto connection = counter->changed.Subscribe([&] { ++runtime; });
    counter->changed.AddPersistentListener(*counter, "Click");
    button->onClick.Bind(*counter, [&] { ++runtime; });
    auto& copy = engine::Instantiate(*tmpl);
    auto* c = copy.GetComponent<Counter>();
    c->changed.Raise();
    // The copy is still inactive, so the search has to include inactive objects.
    copy.GetComponentInChildren<ui::Button>(true)->onClick.Raise();
    EXPECT_EQ(runtime, 0);
    // One click comes from the copied event's persistent listener and one from the button's
    // listener set up by the fixture.
    EXPECT_EQ(c->clicks, 2);
    EXPECT_EQ(c->changed.PersistentCount(), 1u);
}

TEST_F(InstantiateTest, CopyWakesAsANewObject) {
    tmpl->SetActive(true);
    // Lets the template finish its own wake calls, Start included, before the list is cleared.
    s.StepFrames(1);
    g_calls.clear();
    auto& copy = engine::Instantiate(*tmpl);
    // Awake and OnEnable run inside Instantiate itself; Start waits for the next frame.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"Tile(Clone).Awake", "Tile(Clone).OnEnable"}));
    s.StepFrames(1);
    EXPECT_EQ(g_calls.back(), "Tile(Clone).Start");
    EXPECT_TRUE(copy.activeSelf());
}

TEST_F(InstantiateTest, InactiveTemplateCopySleepsUntilActivated) {
    auto& copy = engine::Instantiate(*tmpl, &parent->transform());
    s.StepFrames(1);
    EXPECT_TRUE(g_calls.empty());
    copy.SetActive(true);
    s.StepFrames(1);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"Tile(Clone).Awake", "Tile(Clone).OnEnable", "Tile(Clone).Start"}));
}

TEST_F(InstantiateTest, ActiveChildOfAnInactiveTemplateWakesWithItsReferencesInTheCopy) {
    auto* peer = s.Create("Child", tmpl).AddComponent<Peer>();
    peer->root = tmpl;
    g_calls.clear();
    auto& copy = engine::Instantiate(*tmpl, &parent->transform());
    EXPECT_TRUE(g_calls.empty());
    // Index 1, because the button is child 0. The child keeps its own active flag even though it
    // sleeps under an inactive root.
    EXPECT_TRUE(copy.transform().GetChild(1)->gameObject().activeSelf());
    copy.SetActive(true);
    // The peer's reference must already point at the copy when Awake runs. The list is searched,
    // not compared whole, because the counter records its calls there too.
    EXPECT_NE(std::find(g_calls.begin(), g_calls.end(), "Peer.Awake:Tile(Clone)"), g_calls.end());
}

TEST_F(InstantiateTest, PoseIsLocalWorldOrGiven) {
    parent->transform().SetPosition({10, 0, 0});
    tmpl->transform().SetLocalPosition({1, 2, 3});
    // The template has no parent, so its local pose is also its world pose. Under a parent at x =
    // 10 the local pose (1, 2, 3) ends up at (11, 2, 3).
    auto& local = engine::Instantiate(*tmpl, &parent->transform());
    EXPECT_EQ(local.transform().position(), glm::vec3(11, 2, 3));
    // With true the world position is kept instead, so the local x becomes 1 - 10 = -9.
    auto& world = engine::Instantiate(*tmpl, &parent->transform(), true);
    EXPECT_EQ(world.transform().position(), glm::vec3(1, 2, 3));
    EXPECT_EQ(world.transform().localPosition(), glm::vec3(-9, 2, 3));
    auto turn = engine::EulerToQuat({0, 90, 0});
    // A given pose is in world space: the copy sits at x = 5 although its parent is at 10.
    auto& given = engine::Instantiate(*tmpl, glm::vec3(5, 0, 0), turn, &parent->transform());
    EXPECT_EQ(given.transform().position(), glm::vec3(5, 0, 0));
    EXPECT_NEAR(given.transform().eulerAngles().y, 90.f, 1e-3f);
}

TEST_F(InstantiateTest, ComponentFormAnswersTheCopysCounterpart) {
    // Copies the whole object the component sits on and answers the matching component in the
    // copy.
    ui::Button* copy = engine::Instantiate(*button, &parent->transform());
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, button);
    EXPECT_EQ(copy->gameObject().name(), "Button(Clone)");
    // Its listener's target lies outside the copied subtree, so it is kept.
    EXPECT_EQ(copy->onClick.PersistentTarget(0), counter);
}

TEST_F(InstantiateTest, UncopyableComponentIsLoggedAndLeftOut) {
    LogCapture log;
    tmpl->AddComponent<Uncopyable>();
    auto& copy = engine::Instantiate(*tmpl);
    // The rest of the object is still copied; only this component is missing from it.
    EXPECT_EQ(copy.GetComponent<Uncopyable>(), nullptr);
    EXPECT_NE(copy.GetComponent<Counter>(), nullptr);
    EXPECT_TRUE(log.Contains("Instantiate cannot copy"));
}

}  // namespace
// A template kept as an asset: no search or walk of the scene meets it, it never wakes, and a copy joins
// the scene (or the parent given) awake as a new object.
TEST(AssetsTest, ATemplateStaysOutsideTheSceneAndItsCopyJoinsIt) {
    // This test does not use the fixture, so it has to clear the list itself.
    g_calls.clear();
    SteppedScene s;
    auto& inScene = s.Create("Placed");
    inScene.AddComponent<Ticker>();
    engine::Scene& assets = engine::Assets::Of(s.scene());
    // Asking for the assets of an asset scene answers that same scene, so no further one is nested
    // in it.
    EXPECT_EQ(&engine::Assets::Of(assets), &assets);
    auto& tmpl = assets.CreateGameObject("Tile");
    tmpl.AddComponent<Counter>();
    auto* ticker = assets.CreateGameObject("Part", &tmpl.transform()).AddComponent<Ticker>();
    s.Load();
    s.StepFrames(2);
    EXPECT_TRUE(g_calls.empty()) << "a template never wakes";
    EXPECT_EQ(ticker->updates, 0);
    EXPECT_TRUE(engine::Assets::IsAsset(tmpl));
    EXPECT_FALSE(engine::Assets::IsAsset(inScene));
    // Even a search that includes inactive objects finds nothing of the template; the one ticker
    // and the one object counted next belong to Placed.
    EXPECT_EQ(s.scene().FindObjectOfType<Counter>(true), nullptr);
    EXPECT_EQ(s.scene().FindObjectsOfType<Ticker>(true).size(), 1u);
    EXPECT_EQ(s.scene().AllObjectsInHierarchyOrder().size(), 1u);

    // No parent is given, yet the copy lands in the live scene and not beside its template. The
    // template is active, so the copy wakes at once.
    auto& copy = engine::Instantiate(tmpl);
    EXPECT_EQ(&copy.scene(), &s.scene());
    EXPECT_FALSE(engine::Assets::IsAsset(copy));
    EXPECT_EQ(g_calls, (std::vector<std::string>{"Tile(Clone).Awake", "Tile(Clone).OnEnable"}));
    s.StepFrames(1);
    EXPECT_EQ(copy.GetComponentInChildren<Ticker>()->updates, 1);
    auto* counter = engine::Instantiate(*tmpl.GetComponent<Counter>(), &inScene.transform());
    ASSERT_NE(counter, nullptr);
    EXPECT_EQ(&counter->gameObject().scene(), &s.scene());
    // The copy made first and the one made through its component; the template's counter is not
    // counted.
    EXPECT_EQ(s.scene().FindObjectsOfType<Counter>().size(), 2u);

    // The two never share a tree.
    LogCapture log;
    tmpl.transform().SetParent(&inScene.transform(), false);
    EXPECT_EQ(tmpl.transform().parent(), nullptr);
    EXPECT_TRUE(log.Contains("SetParent across scenes"));
}

TEST_F(InstantiateTest, EveryCopyRunsOnceAFrameHoweverTheScenesListGrowsWhileCopying) {
    auto& ticking = s.Create("Ticking");
    ticking.SetActive(false);
    ticking.AddComponent<Ticker>();
    // Seven tickers per template, one on the root and six on its parts, so forty copies add 280 to
    // the scene.
    for (int i = 0; i < 6; ++i) s.Create("Part", &ticking).AddComponent<Ticker>();
    std::vector<Ticker*> copies;
    for (int i = 0; i < 40; ++i) {
        auto& copy = engine::Instantiate(ticking, &parent->transform());
        copy.SetActive(true);
        for (auto* t : copy.GetComponentsInChildren<Ticker>(true)) copies.push_back(t);
    }
    s.StepFrames(3);
    // Summed over the template, so one stray update anywhere in it would show.
    int original = 0;
    for (auto* t : ticking.GetComponentsInChildren<Ticker>(true)) original += t->updates;
    EXPECT_EQ(original, 0) << "the inactive template";
    ticking.SetActive(true);
    s.StepFrames(1);
    for (auto* t : ticking.GetComponentsInChildren<Ticker>(true))
        EXPECT_EQ(t->updates, 1) << "the template keeps its own entry";
    // Three frames before the template was switched on and one after it make 4 updates; a ticker
    // listed twice would have more, and one left out fewer. The assertion stops at the first
    // mismatch instead of reporting hundreds.
    for (auto* t : copies) ASSERT_EQ(t->updates, 4) << t->gameObject().name();
}

}  // namespace zelto::test
