/*
 * Checks the animator as a state machine stepped by frames: triggers wait for an update, timed
 * events call methods by name on the same object, and parameters are stored by name. The fixture
 * wires Closed and Open to toggle into each other and lets Reset lead to Closed from any state.
 * Two records serve the checks: the receiver notes event calls with their engine time, and the
 * fixture notes the states entered.
 */
#include "engine/Animator.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "tests/support/LogCapture.h"
#include "tests/support/SteppedScene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zelto::test {
namespace {

// Receives animation events, noting when each arrived (in engine time).
class Receiver : public engine::Behaviour {
    ENGINE_COMPONENT(Receiver)

public:
    std::vector<std::pair<std::string, double>> calls;
    // Needed by Jump alone; the fixture sets it before any event can run.
    engine::Animator* animator = nullptr;

    void Begin() { calls.emplace_back("Begin", engine::Time::time()); }
    void Middle() { calls.emplace_back("Middle", engine::Time::time()); }
    void End() { calls.emplace_back("End", engine::Time::time()); }
    // Notes the call before switching state, so that the record shows the event ran even though
    // its own state ends here.
    void Jump() {
        calls.emplace_back("Jump", engine::Time::time());
        animator->Play("Elsewhere");
    }

    // Turns an event's method name into a call bound to this object. The table is built once and
    // shared by all receivers; a method not listed in it cannot be reached by an event.
    std::function<void()> ResolveMethod(std::string_view name) override {
        static const engine::MethodTable<Receiver> table{{"Begin", &Receiver::Begin},
                                                         {"Middle", &Receiver::Middle},
                                                         {"End", &Receiver::End},
                                                         {"Jump", &Receiver::Jump}};
        return table.Bind(this, name);
    }
};

class AnimatorTest : public ::testing::Test {
protected:
    AnimatorTest() {
        auto& go = s.Create("Panel");
        animator = go.AddComponent<engine::Animator>();
        receiver = go.AddComponent<Receiver>();
        receiver->animator = animator;
        // The state added first becomes the default, so Closed has to come before Open.
        animator->AddState("Closed");
        animator->AddState("Open");
        animator->AddTransition("Closed", "Toggle", "Open");
        animator->AddTransition("Open", "Toggle", "Closed");
        animator->AddTransition(std::string(engine::Animator::AnyState), "Reset", "Closed");
        // Subscribed before the scene loads, so entering the default state is recorded as well and
        // the list begins with Closed.
        connection = animator->OnStateEntered.Subscribe([this](const std::string& state) { entered.push_back(state); });
        s.Load();
    }

    // Drops the times so that the order of calls can be compared on its own.
    std::vector<std::string> Names() const {
        std::vector<std::string> out;
        for (auto& [name, t] : receiver->calls) out.push_back(name);
        return out;
    }

    SteppedScene s;
    engine::Animator* animator = nullptr;
    Receiver* receiver = nullptr;
    std::vector<std::string> entered;
    engine::Connection connection;
};

TEST_F(AnimatorTest, TriggerFiresItsTransitionOnTheNextUpdateAndIsConsumed) {
    EXPECT_EQ(animator->CurrentState(), "Closed") << "the first state is the default";
    animator->SetTrigger("Toggle");
    // Setting a trigger only marks it as pending; the state changes in the next update, which also
    // clears the mark.
    EXPECT_TRUE(animator->GetTrigger("Toggle"));
    EXPECT_EQ(animator->CurrentState(), "Closed");
    s.StepFrames(1);
    EXPECT_EQ(animator->CurrentState(), "Open");
    EXPECT_FALSE(animator->GetTrigger("Toggle"));
    s.StepFrames(2);
    EXPECT_EQ(animator->CurrentState(), "Open") << "a consumed trigger fires once";

    // A trigger no transition of the current state takes stays pending until reset.
    animator->SetTrigger("Unknown");
    s.StepFrames(2);
    EXPECT_TRUE(animator->GetTrigger("Unknown"));
    animator->ResetTrigger("Unknown");
    EXPECT_FALSE(animator->GetTrigger("Unknown"));

    animator->SetTrigger("Reset");
    s.StepFrames(1);
    EXPECT_EQ(animator->CurrentState(), "Closed") << "from any state";
    // Three entries: the default state, the toggle and the reset. The unknown trigger and the idle
    // frames add none.
    EXPECT_EQ(entered, (std::vector<std::string>{"Closed", "Open", "Closed"}));
}

TEST_F(AnimatorTest, TwoTriggersFireOneTransitionPerFrameAndADisabledAnimatorKeepsThemPending) {
    // While disabled, the animator takes no transition over three frames but loses no trigger
    // either.
    animator->SetEnabled(false);
    animator->SetTrigger("Toggle");
    animator->SetTrigger("Reset");
    s.StepFrames(3);
    EXPECT_EQ(animator->CurrentState(), "Closed");
    EXPECT_TRUE(animator->GetTrigger("Toggle"));

    animator->SetEnabled(true);
    // Both triggers could leave Closed, yet a frame takes one transition: Toggle leads to Open and
    // Reset waits. The following frame uses Reset to return to Closed.
    s.StepFrames(1);
    EXPECT_EQ(animator->CurrentState(), "Open");
    EXPECT_TRUE(animator->GetTrigger("Reset"));
    s.StepFrames(1);
    EXPECT_EQ(animator->CurrentState(), "Closed");
    EXPECT_FALSE(animator->GetTrigger("Reset"));
}

TEST_F(AnimatorTest, TimedEventsCallTheObjectsMethodsFromTheStatesStartAndTheStateMovesOn) {
    // The state lasts one second and then moves on to Open. Its events are added out of order, at
    // 1.0, 0.0 and 0.5, and must still run by time.
    animator->AddState("Appear", 1.0, "Open");
    animator->AddEvent("Appear", 1.0, "End");
    animator->AddEvent("Appear", 0.0, "Begin");
    animator->AddEvent("Appear", 0.5, "Middle");
    animator->AddTransition(std::string(engine::Animator::AnyState), "Show", "Appear");
    // Moves the engine clock away from the start, so event times counted from the clock instead of
    // from the state's entry would show up.
    s.Advance(0.3);

    animator->SetTrigger("Show");
    s.StepFrames(1);
    double start = receiver->calls.at(0).second;
    EXPECT_EQ(Names(), (std::vector<std::string>{"Begin"}));
    // At 0.45 s the middle event is not yet due; after the next 0.1 s it is. It may arrive up to
    // one frame late, hence the tolerance of 1/60 s.
    s.Advance(0.45);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Begin"}));
    s.Advance(0.1);
    ASSERT_EQ(Names(), (std::vector<std::string>{"Begin", "Middle"}));
    EXPECT_NEAR(receiver->calls[1].second - start, 0.5, 1.0 / 60 + 1e-6);
    // About 1.05 s after entry. The event placed exactly at the state's length must still run
    // before the state gives way to Open.
    s.Advance(0.5);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Begin", "Middle", "End"}));
    EXPECT_EQ(animator->CurrentState(), "Open") << "after its length";

    // Entering again runs the events again.
    receiver->calls.clear();
    animator->SetTrigger("Show");
    s.Advance(1.1);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Begin", "Middle", "End"}));
}

TEST_F(AnimatorTest, AnEventThatChangesStateEndsTheOldStatesEventsAndAMissingReceiverIsLogged) {
    LogCapture log;
    // Two events share time zero in Open. The first one added jumps away, so the second must not
    // run even though it was due in the same frame.
    animator->AddEvent("Open", 0.0, "Jump");
    animator->AddEvent("Open", 0.0, "Begin");
    // Elsewhere has no AddState call, yet it can carry an event and be played. Its event names a
    // method the receiver does not list, which is logged once however many frames follow.
    animator->AddEvent("Elsewhere", 0.0, "NoSuchMethod");
    animator->Play("Open");
    s.StepFrames(3);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Jump"}));
    EXPECT_EQ(animator->CurrentState(), "Elsewhere");
    EXPECT_EQ(log.Count(engine::LogType::Error, "NoSuchMethod"), 1u) << log.Dump();
}

TEST_F(AnimatorTest, ParametersKeepTheirValuesByNameAndReadZeroWhenUnset) {
    EXPECT_FALSE(animator->GetBool("Open"));
    EXPECT_EQ(animator->GetFloat("Speed"), 0.f);
    EXPECT_EQ(animator->GetInteger("Count"), 0);
    animator->SetBool("Open", true);
    animator->SetFloat("Speed", 1.5f);
    animator->SetInteger("Count", 3);
    // A second write under the same name replaces the first value.
    animator->SetInteger("Count", 4);
    EXPECT_TRUE(animator->GetBool("Open"));
    EXPECT_EQ(animator->GetFloat("Speed"), 1.5f);
    EXPECT_EQ(animator->GetInteger("Count"), 4);
    EXPECT_FALSE(animator->GetTrigger("Open")) << "triggers are a separate kind";
}

}  // namespace
}  // namespace zelto::test
