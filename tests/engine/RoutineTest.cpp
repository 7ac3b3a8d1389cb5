/*
 * Checks how coroutines and delayed calls by name run against the engine's frames and clock. A
 * test starts one of the component's routines, steps the scene by frames or seconds, then looks at
 * what the routine recorded in its public fields. A routine runs inside StartCoroutine up to its
 * first wait, so effects before that wait show without a step, and the frame counts expected below
 * depend on this.
 */
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "tests/support/LogCapture.h"
#include "tests/support/SteppedScene.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace zelto::test {
namespace {

// The routines are members and use the component's fields after each wait, so they rely on the
// component outliving them; the engine ends them with its object.
class Runner : public engine::Behaviour {
    ENGINE_COMPONENT(Runner)

public:
    // Holds whatever a routine needs to report: a time in seconds, a frame number, or a plain
    // marker such as 1 or -1.
    std::vector<double> resumedAt;
    int ticks = 0;
    bool flag = false;

    engine::Routine HalfSecond() {
        co_await engine::WaitForSeconds(0.5);
        resumedAt.push_back(engine::Time::time());
    }
    engine::Routine Inner() {
        co_await engine::NextFrame();
        co_await engine::NextFrame();
        resumedAt.push_back(engine::Time::frameCount());
    }
    engine::Routine Outer() {
        co_await Inner();
        // Negated so that this entry can be told from the one Inner adds, even when both come from
        // the same frame.
        resumedAt.push_back(-static_cast<double>(engine::Time::frameCount()));
    }
    engine::Routine Forever() {
        for (;;) {
            ++ticks;
            co_await engine::NextFrame();
        }
    }
    engine::Routine UntilFlag() {
        // The condition is called again in later frames, so it captures the component and reads
        // the current flag, not a copy.
        co_await engine::WaitUntil([this] { return flag; });
        resumedAt.push_back(engine::Time::frameCount());
    }
    // Fails at once when `now`, else after a frame.
    engine::Routine Failing(bool now) {
        if (!now) co_await engine::NextFrame();
        throw std::runtime_error("child broke");
    }
    engine::Routine ParentOf(bool now, bool catches) {
        try {
            co_await Failing(now);
        } catch (const std::runtime_error&) {
            // Rethrowing leaves the routine before the final marker, so an uncaught failure
            // records nothing, while a caught one records -1 and then 1.
            if (!catches) throw;
            resumedAt.push_back(-1);
        }
        resumedAt.push_back(1);
    }
    engine::Routine Immediate() {
        resumedAt.push_back(1);
        // Without a co_return or co_await in its body this would be an ordinary function and not a
        // coroutine.
        co_return;
    }

    void Tick() { ++ticks; }
    std::function<void()> ResolveMethod(std::string_view name) override {
        // Built once and shared by all instances; Bind ties the entry found to this one. A method
        // has to be listed here for Invoke to find it by name.
        static const engine::MethodTable<Runner> table{{"Tick", &Runner::Tick}};
        return table.Bind(this, name);
    }
};

class RoutineTest : public ::testing::Test {
protected:
    // The frame stepped after loading means each test begins with a running scene, so expectations
    // are taken relative to the current time or frame.
    void SetUp() override {
        runner = s.Create("Runner").AddComponent<Runner>();
        s.Load();
        s.StepFrames(1);
    }
    SteppedScene s;
    Runner* runner = nullptr;
};

TEST_F(RoutineTest, WaitForSecondsResumesOnFirstFrameAtOrAfterTheDelay) {
    double started = engine::Time::time();
    runner->StartCoroutine(runner->HalfSecond());
    s.Advance(0.45);
    EXPECT_TRUE(runner->resumedAt.empty());
    s.Advance(0.2);
    ASSERT_EQ(runner->resumedAt.size(), 1u);
    EXPECT_GE(runner->resumedAt[0] + 1e-9, started + 0.5);
    // Frames are 1/60 s apart, so the resume may be late by up to one frame; the 1e-9 absorbs
    // rounding in the summed times.
    EXPECT_LT(runner->resumedAt[0], started + 0.5 + 1.0 / 60 + 1e-9);
}

TEST_F(RoutineTest, RoutineRunsAtOnceUpToItsFirstWait) {
    runner->StartCoroutine(runner->Immediate());
    EXPECT_EQ(runner->resumedAt.size(), 1u);
}

TEST_F(RoutineTest, AwaitingAnotherRoutineWaitsForItsEnd) {
    int64_t start = engine::Time::frameCount();
    runner->StartCoroutine(runner->Outer());
    s.StepFrames(3);
    ASSERT_EQ(runner->resumedAt.size(), 2u);
    // Inner's first wait begins during StartCoroutine, so its two waits end at start + 1 and start
    // + 2. Outer goes on in that same frame, without losing one to the hand-over.
    EXPECT_EQ(runner->resumedAt[0], start + 2);
    EXPECT_EQ(runner->resumedAt[1], -(start + 2));
}

// A child's failure is logged once, where it began, and ends a parent that does not catch it.
TEST_F(RoutineTest, AFailedChildEndsItsParentUnlessTheParentCatches) {
    struct Case {
        bool now, catches;
        std::vector<double> resumed;
    };
    for (const Case& c :
         {Case{true, false, {}}, Case{false, false, {}}, Case{true, true, {-1, 1}}, Case{false, true, {-1, 1}}}) {
        SCOPED_TRACE(testing::Message() << "at once " << c.now << ", catches " << c.catches);
        runner->resumedAt.clear();
        // Made anew for each case, so the count of one covers this case alone.
        LogCapture log;
        runner->StartCoroutine(runner->ParentOf(c.now, c.catches));
        // One frame is enough for the delayed failure to happen; the second would expose a parent
        // that carried on or a repeated log.
        s.StepFrames(2);
        EXPECT_EQ(runner->resumedAt, c.resumed);
        EXPECT_EQ(log.Count("Routine failed"), 1u) << log.Dump();
    }
}

TEST_F(RoutineTest, RoutineEndsWhenItsObjectIsDeactivatedOrDestroyed) {
    runner->StartCoroutine(runner->Forever());
    s.StepFrames(3);
    // One tick at the start, then one for each of the three frames.
    EXPECT_EQ(runner->ticks, 4);
    runner->gameObject().SetActive(false);
    runner->gameObject().SetActive(true);
    s.StepFrames(3);
    EXPECT_EQ(runner->ticks, 4);  // deactivation stopped it for good

    runner->StartCoroutine(runner->Forever());
    s.scene().Destroy(runner->gameObject());
    s.StepFrames(3);  // destroyed with its object: no crash, no further ticks
    // Asked through the scene, since the runner pointer must not be used once its object is
    // destroyed.
    EXPECT_EQ(s.scene().Find("Runner"), nullptr);
}

TEST_F(RoutineTest, WaitUntilChecksEachFrameAndStopAllCoroutinesEndsRoutines) {
    runner->StartCoroutine(runner->UntilFlag());
    s.StepFrames(5);
    EXPECT_TRUE(runner->resumedAt.empty());
    runner->flag = true;
    s.StepFrames(1);
    EXPECT_EQ(runner->resumedAt.size(), 1u);

    runner->StartCoroutine(runner->Forever());
    runner->StopAllCoroutines();
    // Read after the stop, as Forever already ticked once when it was started.
    int ticks = runner->ticks;
    s.StepFrames(2);
    EXPECT_EQ(runner->ticks, ticks);
}

TEST_F(RoutineTest, TimedCallsByNameRunOnceOrRepeatUntilCancelled) {
    runner->Invoke("Tick", 0.1);
    EXPECT_TRUE(runner->IsInvoking("Tick"));
    s.Advance(0.2);
    EXPECT_EQ(runner->ticks, 1);
    EXPECT_FALSE(runner->IsInvoking());

    runner->InvokeRepeating("Tick", 0, 0.5);
    s.Advance(1.01);
    // The first call has no delay, so 1.01 seconds cover three calls, added to the single one from
    // before.
    EXPECT_EQ(runner->ticks, 1 + 3);  // at 0, 0.5 and 1.0
    runner->CancelInvoke("Tick");
    s.Advance(1);
    EXPECT_EQ(runner->ticks, 4);
}

TEST_F(RoutineTest, UnknownMethodNameIsRefused) {
    // The name is missing from the method table, so nothing is scheduled and no error reaches the
    // caller.
    runner->Invoke("NoSuchMethod", 0);
    EXPECT_FALSE(runner->IsInvoking());
}

}  // namespace
}  // namespace zelto::test
