/*
 * Pins down when timers and background work run relative to simulated frames of 1/60 second.
 * Timers fire from the frame step by due time. Open work, begun through the sync context or a
 * worker group, makes a frame wait in real time, up to a configured limit, so that its posts land
 * in a predictable frame. Tests with real sleeps use wide bounds, while those on simulated time
 * can be nearly exact.
 */
#include "engine/Engine.h"
#include "engine/MainThread.h"
#include "engine/Time.h"
#include "engine/Timers.h"
#include "engine/Worker.h"
#include "tests/support/SteppedScene.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace zelto::test {
namespace {

using namespace std::chrono_literals;

TEST(TimersTest, TimedWorkRunsInTheFrameThatReachesItsTimeInEveryRun) {
    // Repeating the whole run shows that the frame does not depend on how fast the machine is.
    for (int run = 0; run < 3; ++run) {
        SteppedScene s;
        s.Load();
        s.StepFrames(7);
        double scheduled = engine::Time::unscaledTime();
        double ranAt = -1;
        int64_t frame = -1;
        s.engine().timers().After(3.0, [&] {
            ranAt = engine::Time::unscaledTime();
            frame = engine::Time::frameCount();
        });
        // 2.95 s is 177 frames, three short of the due time; the next 0.1 s adds six and passes
        // it.
        s.Advance(2.95);
        EXPECT_LT(ranAt, 0);
        s.Advance(0.1);
        EXPECT_NEAR(ranAt - scheduled, 3.0, 1e-6) << run;
        // 3 s at 60 frames a second is 180 frames, counted from the 7 already stepped, so the
        // timer runs in frame 187.
        EXPECT_EQ(frame, 7 + 180) << run;
    }
}

TEST(TimersTest, TimersRunByDueTimeThenByOrderOfSchedulingAndCancelWithTheirOwner) {
    SteppedScene s;
    s.Load();
    std::vector<std::string> ran;
    // The timers use the address of this variable as the owner's key; its value plays no part.
    int owner = 0;
    auto& timers = s.engine().timers();
    timers.After(0.5, [&] { ran.push_back("b"); });
    timers.After(0.2, [&] { ran.push_back("a"); });
    timers.After(0.5, [&] { ran.push_back("c"); });
    timers.After(
        0.3, [&] { ran.push_back("owned"); }, &owner);
    auto dropped = timers.After(0.3, [&] { ran.push_back("cancelled"); });
    timers.Cancel(dropped);
    timers.CancelOwner(&owner);
    // Five were scheduled, one was cancelled by handle and one through its owner, and both leave
    // the count at once.
    EXPECT_EQ(timers.Pending(), 3u);
    s.Advance(1);
    // b and c are due at the same moment and keep the order in which they were scheduled.
    EXPECT_EQ(ran, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(timers.Pending(), 0u);
}

TEST(TimersTest, ATimerCancelledByAnEarlierOneOfTheSameFrameDoesNotRun) {
    SteppedScene s;
    s.Load();
    int owner = 0;
    bool ran = false;
    auto& timers = s.engine().timers();
    // Both timers come due in the same frame, so the second must be checked for cancellation when
    // its turn comes, not when the frame collects its due timers.
    timers.After(0.1, [&] { timers.CancelOwner(&owner); });
    timers.After(
        0.1, [&] { ran = true; }, &owner);
    s.Advance(0.5);
    EXPECT_FALSE(ran);
}

TEST(TimersTest, AnotherThreadSchedulesFromTheCurrentFramesTime) {
    SteppedScene s;
    s.Load();
    s.Advance(1);
    double ranAt = -1;
    std::thread([&] { s.engine().timers().After(2.0, [&] { ranAt = engine::Time::unscaledTime(); }); }).join();
    s.Advance(3);
    // Scheduled at 1 s for 2 s later, it is due at 3 s. The tolerance is one frame, the most by
    // which a frame can step past the due time.
    EXPECT_NEAR(ranAt, 3.0, 1.0 / 60 + 1e-6);
}

TEST(WorkTest, AFrameWaitsForAWorkersJobAndItsPostRunsInThatFrame) {
    SteppedScene s;
    s.Load();
    engine::WorkerGroup workers("a slow job");
    std::atomic<bool> posted{false};
    bool ran = false;
    double startedAt = engine::Time::unscaledTime();
    workers.Start(engine::ThreadPriority::Normal, [&] {
        std::this_thread::sleep_for(30ms);
        engine::MainThread::Post([&] { ran = true; });
        posted = true;
    });
    s.StepFrames(1);
    EXPECT_TRUE(ran);
    // The job took 30 ms of real time, but the simulated clock moved by a single frame of about
    // 16.7 ms.
    EXPECT_NEAR(engine::Time::unscaledTime() - startedAt, 1.0 / 60, 1e-9);
    // The job refers to locals declared after the group, so it has to finish before they are
    // destroyed.
    workers.JoinAll();
}

TEST(WorkTest, PostsOfOneFrameRunInTheOrderTheirWorkBegan) {
    SteppedScene s;
    s.Load();
    auto context = s.engine().syncContext();
    std::vector<std::string> ran;
    for (int round = 0; round < 5; ++round) {
        ran.clear();
        // BeginWork fixes each work's place in the order. The shared pointer lets the thread's
        // lambda hold the same work as the test.
        auto first = std::make_shared<engine::SyncContext::Work>(context->BeginWork("first"));
        auto second = std::make_shared<engine::SyncContext::Work>(context->BeginWork("second"));
        EXPECT_EQ(context->Busy(), 2u);
        // The second finishes first, from its own thread.
        std::thread([&, second] {
            second->Post([&] { ran.push_back("second"); });
            second->End();
        }).join();
        std::thread([&, first] {
            std::this_thread::sleep_for(5ms);
            first->Post([&] { ran.push_back("first"); });
            first->End();
        }).join();
        EXPECT_EQ(context->Busy(), 0u);
        // One frame runs both posts in the order of BeginWork, although second posted and ended
        // earlier.
        s.StepFrames(1);
        EXPECT_EQ(ran, (std::vector<std::string>{"first", "second"})) << round;
    }
}

TEST(WorkTest, SlowWorkHoldsTheClockOnlyAsLongAsTheEngineAllowsThenTheClockRuns) {
    engine::EngineConfig config;
    config.holdMaxRealSeconds = 0.05;
    engine::Engine e(config);
    auto stuck = e.syncContext()->BeginWork("stuck");
    auto before = std::chrono::steady_clock::now();
    e.Step();
    // The limit is 50 ms; asking for 40 leaves room for timer inaccuracy.
    EXPECT_GE(std::chrono::steady_clock::now() - before, 40ms);
    // Ten seconds are 600 frames. If each waited its 50 ms, this would take 30 s and break the 5 s
    // bound below.
    e.Advance(10);  // no further waits: the work has had its hold
    EXPECT_LT(std::chrono::steady_clock::now() - before, 5s);
    // Running into the limit stops the waiting but does not end the work, which still counts as
    // busy.
    EXPECT_EQ(e.syncContext()->Busy(), 1u);
}

// Against an outside peer the clock keeps to real time: an answer that comes within the frame still
// lands in it, but work nobody answers holds no paced frame, however long the engine's hold allows.
TEST(WorkTest, APacedClockKeepsToRealTimeWhileWorkStaysOpen) {
    engine::EngineConfig config;
    config.holdMaxRealSeconds = 60;
    engine::Engine e(config);
    e.PaceToRealTimeWhile([] { return true; });
    e.Step();
    bool answered = false;
    auto quick = std::make_shared<engine::SyncContext::Work>(e.syncContext()->BeginWork("a quick answer"));
    std::thread answer([&, quick] {
        std::this_thread::sleep_for(2ms);
        quick->Post([&] { answered = true; });
        quick->End();
    });
    e.Step();
    // Joined after the step on purpose: the frame itself has to wait the 2 ms for the answer and
    // run its post.
    answer.join();
    EXPECT_TRUE(answered);

    auto stuck = e.syncContext()->BeginWork("an unanswered call");
    auto before = std::chrono::steady_clock::now();
    // Sixty paced frames take about one second. The 30 s bound is half the 60 s hold, so a single
    // frame held to the limit would fail it.
    e.StepFrames(60);
    auto took = std::chrono::steady_clock::now() - before;
    EXPECT_GE(took, 900ms) << "a second of frames at real time";
    EXPECT_LT(took, 30s) << "not held by the open work";
}

TEST(WorkTest, WorkThatOutlastsTheHoldLimitIsReportedByNameOnce) {
    engine::EngineConfig config;
    config.holdMaxRealSeconds = 0.05;
    std::vector<std::string> reported;
    // The callback writes to the vector by reference, so the vector is declared before the engine
    // and outlives it.
    config.onHoldLimit = [&](const std::string& what) { reported.push_back(what); };
    engine::Engine e(config);
    auto quick = e.syncContext()->BeginWork("a quick answer");
    // This work ends before any frame is stepped, so it must not appear in the report.
    std::thread([&] { quick.End(); }).join();
    auto stuck = e.syncContext()->BeginWork("an answer that needs a later frame");
    e.StepFrames(5);
    // Five frames pass with the work still open, but its name is reported a single time.
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0], "an answer that needs a later frame held the clock for 0.05 s of real time");
    // A later piece of work is reported on its own.
    auto second = e.syncContext()->BeginWork("a second one");
    e.StepFrames(2);
    ASSERT_EQ(reported.size(), 2u);
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(reported[1].rfind("a second one", 0), 0u);
}

}  // namespace
}  // namespace zelto::test
