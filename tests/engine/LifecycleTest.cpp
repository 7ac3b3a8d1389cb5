#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "tests/support/LogCapture.h"
#include "tests/support/SteppedScene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zelto::test {
namespace {

std::vector<std::string> g_calls;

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
    void Note(const char* what) { g_calls.push_back(name() + "." + what); }
};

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
    std::vector<std::string> expected = {"A.Awake",    "A.OnEnable", "B.Awake", "B.OnEnable", "C.Awake",
                                         "C.OnEnable", "A.Start",    "B.Start", "C.Start"};
    EXPECT_EQ(g_calls, expected);  // components were added C, B, A; the hierarchy decides
}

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
    EXPECT_EQ(r->notes, (std::vector<std::string>{"Start", "not paused"}));
    s.engine().Pause(true);
    s.engine().Pause(false);
    EXPECT_EQ(r->notes, (std::vector<std::string>{"Start", "not paused", "paused", "not paused"}));
}

TEST_F(LifecycleTest, InactiveObjectWakesOnlyWhenActivated) {
    auto& a = s.Create("A");
    auto* r = a.AddComponent<Recorder>();
    a.SetActive(false);
    s.Load();
    s.StepFrames(2);
    EXPECT_TRUE(g_calls.empty());
    a.SetActive(true);
    s.StepFrames(1);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"A.Awake", "A.OnEnable", "A.Start"}));
    EXPECT_EQ(r->updates, 1);
    a.SetActive(false);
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
    engine::Ref<engine::GameObject> ref(&child);
    s.scene().Destroy(parent);
    EXPECT_TRUE(ref);  // still there until the frame ends
    s.StepFrames(1);
    EXPECT_FALSE(ref);
    EXPECT_EQ(g_calls.back(), "C.OnDestroy");
    EXPECT_EQ(s.scene().Find("P"), nullptr);
}

TEST_F(LifecycleTest, ComponentsInChildrenIncludeInactiveOnlyWhenAsked) {
    auto& root = s.Create("Root");
    auto& hidden = s.Create("Hidden", &root);
    s.Create("Deeper", &hidden).AddComponent<Recorder>();
    root.AddComponent<Recorder>();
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
    EXPECT_EQ(g_calls, (std::vector<std::string>{"Late.Awake", "Late.OnEnable"}));
    s.StepFrames(1);
    EXPECT_EQ(g_calls.back(), "Late.Start");
}

TEST_F(LifecycleTest, FixedStepsFollowSimulatedTime) {
    s.Load();
    s.Advance(1.0);
    EXPECT_EQ(engine::Time::fixedStepCount(), 50);  // 0.02 s steps
    EXPECT_NEAR(engine::Time::time(), 1.0, 1e-6);
}

TEST_F(LifecycleTest, ThrowingCallbackIsLoggedAndOthersStillRun) {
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
    EXPECT_EQ(r->updates, 2);
    EXPECT_EQ(log.Count(engine::LogType::Error, "bad frame"), 2u);
    EXPECT_EQ(log.Count(engine::LogType::Error, "Update of T (Thrower) failed: bad frame"), 2u);
}

TEST(TransformTest, EulerAnglesApplyZThenXThenY) {
    glm::vec3 forward = engine::EulerToQuat({0, 90, 0}) * glm::vec3(0, 0, 1);
    EXPECT_NEAR(forward.x, 1, 1e-6);
    EXPECT_NEAR(forward.z, 0, 1e-6);
    for (glm::vec3 e : {glm::vec3(10, 20, 30), glm::vec3(350, 90.5f, 0), glm::vec3(45, 270, 180)}) {
        glm::quat q = engine::EulerToQuat(e);
        glm::quat back = engine::EulerToQuat(engine::QuatToEuler(q));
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
    EXPECT_NEAR(world.x, 2, 1e-5);
    child.transform().SetParent(nullptr, true);
    EXPECT_NEAR(glm::length(child.transform().position() - world), 0, 1e-5);
    EXPECT_EQ(s.scene().GetRootGameObjects().size(), 2u);
}

}  // namespace
}  // namespace zelto::test
