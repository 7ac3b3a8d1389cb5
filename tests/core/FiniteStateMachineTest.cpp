/*
 * Runs FiniteStateMachine with small states that write their Enter, TryEnter and Leave calls to a
 * log, and compares that log, the raised events and the enabled flags after each kind of request.
 * A normal switch leaves and disables the old state, enables and enters the new one, then raises
 * OnStateChanged. Requests can also be refused, delayed, guarded by a source state or a transition
 * table, or carry a view model. Two further tests put a UIState on the machine and follow its
 * panel, blur and animation.
 */
#include "core/AnimationAndSound.h"
#include "core/FiniteStateMachine.h"
#include "core/TilkController.h"
#include "core/UIState.h"
#include "tests/support/LogCapture.h"
#include "tests/support/SteppedScene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zelto::test {
namespace {

// Shared by the recording states and kept between tests, so the fixture empties it before building
// its machine.
std::vector<std::string> g_log;

class RecordingState : public State {
public:
    void Init() override {
        State::Init();
        ++inits;
    }
    // The old state may be null, as it is for the start state, and is then logged as "-". The text
    // passed along is logged when it is not empty.
    void Enter(State* oldState, const std::string& other) override {
        State::Enter(oldState, other);
        g_log.push_back("enter " + std::string(TypeName()) + " from " + (oldState ? oldState->name() : "-") +
                        (other.empty() ? "" : " other " + other));
    }
    void TryEnter(State* oldState, const std::string& other) override {
        g_log.push_back("tryenter " + std::string(TypeName()) + " prev " + (oldState ? oldState->name() : "-") + " " +
                        other);
    }
    // Unlike the old state in Enter, the new state is used without a null check: leaving needs a
    // target.
    void Leave(State* newState) override {
        g_log.push_back("leave " + std::string(TypeName()) + " to " + newState->name());
    }
    int inits = 0;
};

class StartView : public RecordingState {
    ENGINE_COMPONENT(StartView)
};
class LiveViewT : public RecordingState {
    ENGINE_COMPONENT(LiveViewT)
};
class DerivedLive : public LiveViewT {
    ENGINE_COMPONENT(DerivedLive)
};
class PassView : public RecordingState {
    ENGINE_COMPONENT(PassView)

public:
    // The nested switch runs to its end before this Enter returns, so the outer switch resumes on
    // a machine that has already moved on to LiveViewT. The entry is logged first to keep the log
    // in order.
    void Enter(State* oldState, const std::string& other) override {
        RecordingState::Enter(oldState, other);
        FSM()->SwitchState("LiveViewT");  // passes straight on
    }
};
class ModelView : public FSMViewModel<int> {
    ENGINE_COMPONENT(ModelView)
};

class FiniteStateMachineTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_log.clear();
        auto& go = s.Create("FSM");
        fsm = go.AddComponent<FiniteStateMachine>();
        start = Add<StartView>(go);
        live = Add<LiveViewT>(go);
        pass = Add<PassView>(go);
        model = Add<ModelView>(go);
        fsm->StartState = start;
        // Stores names rather than pointers, so the record stays readable if a state is destroyed
        // later.
        connection = fsm->OnStateChanged.Subscribe([this](State* current, State* previous) {
            changes.emplace_back(current->name(), previous ? previous->name() : "-");
        });
    }
    template <class V>
    V* Add(engine::GameObject& parent) {
        // The object gets the name of its class. The log mixes TypeName() and name(), and the
        // expected strings hold because the two agree.
        return s.Create(std::string(V::StaticTypeName()), &parent).template AddComponent<V>();
    }
    // Kept out of SetUp so that a test can still change StartState, the transitions or the
    // hierarchy, or begin a LogCapture, before the machine starts. The extra frame completes the
    // start.
    void Boot() {
        s.Load();
        s.StepFrames(1);
    }

    SteppedScene s;
    FiniteStateMachine* fsm = nullptr;
    StartView* start = nullptr;
    LiveViewT* live = nullptr;
    PassView* pass = nullptr;
    ModelView* model = nullptr;
    std::vector<std::pair<std::string, std::string>> changes;
    engine::Connection connection;
};

TEST_F(FiniteStateMachineTest, StartStateIsCurrentAndPreviousAndOnlyEnabledState) {
    Boot();
    EXPECT_EQ(fsm->CurrentState, start);
    EXPECT_EQ(fsm->PreviousState, start);
    EXPECT_TRUE(fsm->IsCurrentState("StartView"));
    EXPECT_TRUE(start->enabled());
    EXPECT_FALSE(live->enabled());
    EXPECT_FALSE(pass->enabled());
    EXPECT_EQ(g_log, (std::vector<std::string>{"enter StartView from -"}));
    EXPECT_EQ(start->inits, 1);
    EXPECT_EQ(live->inits, 1);
}

TEST_F(FiniteStateMachineTest, FirstSwitchLeavesAndDisablesTheStartState) {
    Boot();
    fsm->SwitchState("LiveViewT", "other");
    // The doubled word is no slip: the first "other" is the log's label, the second the text given
    // to SwitchState.
    EXPECT_EQ(g_log.back(), "enter LiveViewT from StartView other other");
    EXPECT_EQ(g_log[1], "leave StartView to LiveViewT");
    EXPECT_FALSE(start->enabled());
    EXPECT_TRUE(live->enabled());
    // Entering the start state during Boot raised no event; this single entry comes from the
    // switch.
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0], (std::pair<std::string, std::string>{"LiveViewT", "StartView"}));
}

// The machine keeps its states as handles: one destroyed with its object reads as gone, never as freed memory.
TEST_F(FiniteStateMachineTest, AStateDestroyedWithItsObjectIsGoneFromTheMachine) {
    Boot();
    fsm->SwitchState("LiveViewT");
    s.scene().Destroy(start->gameObject());
    s.StepFrames(1);
    EXPECT_FALSE(fsm->PreviousState);
    EXPECT_FALSE(fsm->IsPreviousState<StartView>());
    EXPECT_EQ(fsm->StartState, nullptr);
    fsm->SwitchState("StartView");  // no longer there: refused
    EXPECT_TRUE(fsm->IsCurrentState("LiveViewT"));
    fsm->SwitchState("PassView");
    EXPECT_TRUE(fsm->IsCurrentState("LiveViewT"));  // passed through PassView
    EXPECT_EQ(g_log.back(), "enter LiveViewT from PassView");
}

TEST_F(FiniteStateMachineTest, RequestingTheCurrentStateCallsTryEnterWithoutEvent) {
    Boot();
    fsm->SwitchState<LiveViewT>();
    g_log.clear();
    fsm->SwitchState("LiveViewT");
    // The previous state is still StartView, as nothing changed. The last word is the text handed
    // to TryEnter, which here is the requested name itself.
    EXPECT_EQ(g_log, (std::vector<std::string>{"tryenter LiveViewT prev StartView LiveViewT"}));
    EXPECT_EQ(changes.size(), 1u);
}

TEST_F(FiniteStateMachineTest, PassThroughStateRaisesEventTwice) {
    Boot();
    fsm->SwitchState("PassView");
    EXPECT_EQ(fsm->CurrentState, live);
    EXPECT_EQ(fsm->PreviousState, pass);
    EXPECT_FALSE(pass->enabled());
    ASSERT_EQ(changes.size(), 2u);
    // The inner switch raises the event first, with LiveViewT after PassView. The outer one then
    // raises its own and reads the same, already updated, current and previous states, so a
    // listener hears this pair twice and never sees PassView as current.
    EXPECT_EQ(changes[0], changes[1]);
    EXPECT_EQ(changes[0], (std::pair<std::string, std::string>{"LiveViewT", "PassView"}));
}

TEST_F(FiniteStateMachineTest, RefusedSwitchesLeaveTheMachineAsItWas) {
    LogCapture log;
    Boot();
    fsm->SwitchState("");
    fsm->SwitchState("NoSuchView");
    EXPECT_EQ(fsm->CurrentState, start);
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(log.Count("SwitchState() new state name not valid"), 1u);
    EXPECT_EQ(log.Count(engine::LogType::Error, "Requested state NoSuchView does not exist."), 1u);
    // The current state is not a valid target for CanSwitch, although SwitchState answers such a
    // request with TryEnter.
    EXPECT_FALSE(fsm->CanSwitch("StartView"));
    EXPECT_TRUE(fsm->CanSwitch("LiveViewT"));
}

TEST_F(FiniteStateMachineTest, TransitionTableIsBuiltAndEnforcedOnlyWhenSwitchedOn) {
    // The second pair has no target: it is reported once and skipped, while the first pair still
    // makes StartView to LiveViewT valid. _useTransitions keeps its default here, so the table can
    // be queried but blocks nothing.
    fsm->_transitions = {{&start->gameObject(), &live->gameObject()}, {&live->gameObject(), nullptr}};
    LogCapture log;
    Boot();
    EXPECT_EQ(log.Count("Tuple is null, did you forget to drag states to transitions?"), 1u);
    EXPECT_TRUE(fsm->IsValidStateSwitch("LiveViewT"));
    EXPECT_FALSE(fsm->IsValidStateSwitch("PassView"));
    fsm->SwitchState("PassView");        // transitions off: allowed anyway
    EXPECT_EQ(fsm->CurrentState, live);  // passed through to the live view
}

TEST_F(FiniteStateMachineTest, UseTransitionsRefusesSwitchesOutsideTheTable) {
    fsm->_useTransitions = true;
    fsm->_transitions = {{&start->gameObject(), &live->gameObject()}};
    Boot();
    // ModelView is registered and reachable by name, so the missing table entry is what stops this
    // switch.
    fsm->SwitchState("ModelView");
    EXPECT_EQ(fsm->CurrentState, start);
    fsm->SwitchState("LiveViewT");
    EXPECT_EQ(fsm->CurrentState, live);
}

TEST_F(FiniteStateMachineTest, SecondStateOfARegisteredClassStaysUntouched) {
    // States are registered by class name and the first one found keeps the entry. The twin gets
    // neither a machine nor an Init call, and it stays enabled because the machine disables only
    // what it registered.
    auto* twin = Add<LiveViewT>(model->gameObject());  // after the first LiveViewT in hierarchy order
    Boot();
    EXPECT_EQ(fsm->_states.at("LiveViewT"), live);
    EXPECT_TRUE(twin->enabled());
    EXPECT_EQ(twin->FSM(), nullptr);
    EXPECT_EQ(twin->inits, 0);
}

TEST_F(FiniteStateMachineTest, TypedTestsAndGuardedSwitches) {
    Boot();
    // With two type arguments the first names the state that has to be current, so the same call
    // form does nothing here and switches two lines below.
    fsm->SwitchState<LiveViewT, PassView>();  // StartView is current: nothing
    EXPECT_EQ(fsm->CurrentState, start);
    fsm->SwitchState<StartView, LiveViewT>();
    EXPECT_TRUE(fsm->IsCurrentState<LiveViewT>());
    EXPECT_TRUE(fsm->IsPreviousState<StartView>());
    // LiveViewT derives from RecordingState, so a test by inheritance would say true here.
    EXPECT_FALSE(fsm->IsCurrentState<RecordingState>());  // the exact type only
    fsm->SwitchState(start, pass);                        // `from` is not current: nothing
    EXPECT_EQ(fsm->CurrentState, live);
    EXPECT_EQ(fsm->GetState<PassView>(), pass);
    EXPECT_EQ(fsm->GetStateFromString("Missing"), nullptr);
}

TEST_F(FiniteStateMachineTest, ViewModelIsHandedOverOnlyWhenTheSwitchMayHappen) {
    Boot();
    fsm->SwitchState<ModelView, int>(7);
    EXPECT_EQ(model->ViewModel, 7);
    EXPECT_TRUE(fsm->IsCurrentState<ModelView>());
    fsm->SwitchState<ModelView, int>(9);  // already current: unchanged, TryEnter instead
    EXPECT_EQ(model->ViewModel, 7);
}

TEST_F(FiniteStateMachineTest, ViewModelTowardsAStateOfAnotherKindIsLoggedAndStillSwitches) {
    LogCapture log;
    Boot();
    // LiveViewT is no FSMViewModel<int>, so the 3 has nowhere to go; that costs an error in the
    // log but not the switch.
    fsm->SwitchState<LiveViewT, int>(3);
    EXPECT_TRUE(fsm->IsCurrentState<LiveViewT>());
    EXPECT_EQ(log.Count(engine::LogType::Error, "does not take this view model"), 1u);
}

TEST_F(FiniteStateMachineTest, DelayedSwitchArrivesOnTheMainThreadAfterItsDelay) {
    Boot();
    bool switched = false;
    // The delay is in milliseconds: 2000 equals 2 s of stepped time, so nothing may have happened
    // after 1.9 s. The callback runs once the switch is due, and the wait for it is bounded by 5.
    fsm->SwitchStateDelayed<LiveViewT>(2000, [&] { switched = true; });
    s.Advance(1.9);
    EXPECT_FALSE(switched);
    EXPECT_TRUE(s.RunUntilReal([&] { return switched; }, 5));
    EXPECT_TRUE(fsm->IsCurrentState<LiveViewT>());
    EXPECT_GE(engine::Time::unscaledTime() + 1e-6, 2.0);
}

TEST_F(FiniteStateMachineTest, DelayedSwitchOfADestroyedMachineTouchesNothing) {
    Boot();
    fsm->SwitchStateDelayed<LiveViewT>(100);
    // Destroys the machine while its 100 ms timer is still pending; the step lets the destruction
    // take effect before the timer can end.
    s.scene().Destroy(fsm->gameObject());
    s.StepFrames(1);
    s.Advance(1);  // the timer ends and finds no machine
    EXPECT_EQ(s.scene().Find("FSM"), nullptr);
}

TEST_F(FiniteStateMachineTest, MissingStartStateLeavesAnEmptyMachine) {
    fsm->StartState = nullptr;
    LogCapture log;
    Boot();
    EXPECT_EQ(log.Count(engine::LogType::Error, "Please enter the StartState in the inspector."), 1u);
    // The state objects exist as children, but without a start state none of them was registered,
    // so even a correct name is unknown.
    fsm->SwitchState("LiveViewT");
    EXPECT_EQ(log.Count("Requested state LiveViewT does not exist."), 1u);
}

TEST_F(FiniteStateMachineTest, TimeInStateCountsFromEnterAndWarnsWhenNotActive) {
    LogCapture log;
    Boot();
    s.Advance(1.0);
    // The tolerance covers the frame that Boot has already stepped since the state was entered.
    EXPECT_NEAR(start->TimeInState(), 1.0, 0.05);
    live->TimeInState();
    EXPECT_EQ(
        log.Count(engine::LogType::Warning, "State.GetTimeInState() called, but this state is not the active state!"),
        1u);
}

class PanelState : public UIState {
    ENGINE_COMPONENT(PanelState)
};

TEST(UIStateTest, ShowsAndHidesItsFirstChildAndBlursWithoutAnimation) {
    SteppedScene s;
    auto& hub = s.CreateHub();
    auto& go = s.Create("FSM");
    auto* fsm = go.AddComponent<FiniteStateMachine>();
    // The start state has no panel, so the changes to child and blur below come from PanelState.
    fsm->StartState = s.Create("StartView", &go).AddComponent<StartView>();
    auto& panelObject = s.Create("PanelState", &go);
    auto* panel = panelObject.AddComponent<PanelState>();
    auto& child = s.Create("Panel", &panelObject);
    // Starts hidden, so that finding it active after the switch proves that entering the state
    // showed it.
    child.SetActive(false);
    s.Load();
    s.StepFrames(1);

    fsm->SwitchState("PanelState");
    EXPECT_TRUE(child.activeSelf());
    EXPECT_TRUE(hub.IsBlurred());
    fsm->SwitchState("StartView");
    // Nothing below this panel animates, so there is no animation to wait for and the child is
    // hidden within the switch itself.
    EXPECT_FALSE(child.activeSelf());
    EXPECT_TRUE(hub.IsBlurred());  // the next view decides about the blur
    (void)panel;
}

TEST(UIStateTest, AnimatesOutToTheOtherSideThenHidesAtOnce) {
    SteppedScene s;
    s.CreateHub();
    LogCapture log;
    auto& go = s.Create("FSM");
    auto* fsm = go.AddComponent<FiniteStateMachine>();
    fsm->StartState = s.Create("StartView", &go).AddComponent<StartView>();
    auto& panelObject = s.Create("PanelState", &go);
    auto* panel = panelObject.AddComponent<PanelState>();
    panel->AnimateOutOtherside = true;
    auto& child = s.Create("Panel", &panelObject);
    // The animation sits one level below the panel child that the state shows and hides, so the
    // state has to find it among the descendants. Animate must be on for it to take part.
    auto* animation = s.Create("Card", &child).AddComponent<AnimationAndSound>();
    animation->Animate = true;
    s.Load();
    s.StepFrames(1);

    fsm->SwitchState("PanelState");
    // One frame is given after each switch before IsIn is read: true after entering, false after
    // leaving.
    s.StepFrames(1);
    EXPECT_TRUE(animation->IsIn());
    fsm->SwitchState("StartView");
    s.StepFrames(1);
    EXPECT_FALSE(animation->IsIn());
    EXPECT_FALSE(animation->OnCompleteAnimateOut);  // the one-shot cleared itself
    EXPECT_EQ(log.Count("Animate out otherside on: PanelState"), 1u);
}

}  // namespace
}  // namespace zelto::test
