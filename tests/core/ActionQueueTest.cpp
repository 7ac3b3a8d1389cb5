/*
 * Checks the action queue of the hub: AddAction appends work from any thread, and one action is
 * taken out per fixed step. Tests step the scene by hand, so between two steps they can see
 * exactly what has run. Actions with a delay wait on a timer first and then join the end of the
 * same queue. The hub belongs to the scene, and the tests hold a plain pointer to it.
 */
#include "core/TilkController.h"
#include "tests/support/LogCapture.h"
#include "tests/support/SteppedScene.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace zelto::test {
namespace {

class ActionQueueTest : public ::testing::Test {
protected:
    void SetUp() override {
        hub = &s.CreateHub();
        s.Load();
    }
    // Runs exactly one fixed step: frames are as long as a fixed step here.
    void FixedStep() { s.StepFrames(1); }

    SteppedScene s{0.02};
    TilkController* hub = nullptr;
};

TEST_F(ActionQueueTest, OneActionRunsPerFixedStepInOrder) {
    std::vector<int> ran;
    for (int i = 0; i < 3; ++i) hub->AddAction([&ran, i] { ran.push_back(i); });
    EXPECT_TRUE(ran.empty());
    FixedStep();
    EXPECT_EQ(ran, (std::vector<int>{0}));
    FixedStep();
    FixedStep();
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2}));
}

TEST_F(ActionQueueTest, ActionAppendedByAnActionRunsAtALaterStep) {
    std::vector<std::string> ran;
    hub->AddAction([&] {
        ran.push_back("outer");
        hub->AddAction([&] { ran.push_back("inner"); });
    });
    FixedStep();
    EXPECT_EQ(ran, (std::vector<std::string>{"outer"}));
    FixedStep();
    EXPECT_EQ(ran, (std::vector<std::string>{"outer", "inner"}));
}

TEST_F(ActionQueueTest, FailingActionIsLoggedDroppedAndTheQueueGoesOn) {
    LogCapture log;
    int after = 0, failing = 0;
    hub->AddAction([&] {
        ++failing;
        throw std::runtime_error("parse failed");
    });
    // This one runs at the second step, as the failing action has used up the first. The third
    // step would run the failing action again if it had been kept.
    hub->AddAction([&] { ++after; });
    FixedStep();
    EXPECT_EQ(log.Count(engine::LogType::Error, "parse failed"), 1u);
    FixedStep();
    FixedStep();
    EXPECT_EQ(failing, 1);
    EXPECT_EQ(after, 1);
}

TEST_F(ActionQueueTest, ZeroDelayStillGoesThroughTheQueue) {
    bool ran = false;
    hub->AddAction([&] { ran = true; }, 0);
    EXPECT_FALSE(ran);
    EXPECT_TRUE(s.RunUntilReal([&] { return ran; }, 5));
}

TEST_F(ActionQueueTest, DelayedActionJoinsBehindWhatWasAppendedBeforeItsDelayEnded) {
    std::vector<std::string> ran;
    hub->AddAction([&] { ran.push_back("delayed"); }, 3000);
    // The delay is 3000 ms, so at 2.9 seconds it has not ended and the direct action gets in
    // first.
    s.Advance(2.9);
    hub->AddAction([&] { ran.push_back("direct"); });
    EXPECT_TRUE(s.RunUntilReal([&] { return ran.size() == 2; }, 5));
    EXPECT_EQ(ran, (std::vector<std::string>{"direct", "delayed"}));
    // The small margin absorbs rounding from adding up many frame lengths.
    EXPECT_GE(engine::Time::unscaledTime() + 1e-6, 3.0);
}

TEST_F(ActionQueueTest, ActionsFromManyThreadsAllRunOnceInEachThreadsOrder) {
    constexpr int kThreads = 8, kEach = 200;
    std::vector<std::vector<int>> seen(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            // The threads only append; the actions run later on the stepping thread, so the lists
            // need no lock.
            for (int i = 0; i < kEach; ++i) hub->AddAction([&seen, t, i] { seen[t].push_back(i); });
        });
    for (auto& t : threads) t.join();
    int total = 0;
    // One action per step means that 8 times 200, or 1600, steps empty the queue.
    for (int step = 0; step < kThreads * kEach; ++step) FixedStep();
    for (int t = 0; t < kThreads; ++t) {
        ASSERT_EQ(seen[t].size(), static_cast<size_t>(kEach));
        for (int i = 0; i < kEach; ++i) EXPECT_EQ(seen[t][i], i);
        total += static_cast<int>(seen[t].size());
    }
    EXPECT_EQ(total, kThreads * kEach);
}

TEST_F(ActionQueueTest, WaitingDelayedActionsAreDroppedWhenTheHubGoes) {
    std::atomic<bool> ran{false};
    // The flag is atomic because a wrongly run action could set it from another thread.
    hub->AddAction([&] { ran = true; }, 60000);
    s.scene().Destroy(hub->gameObject());
    s.StepFrames(1);  // joins the timer thread at once instead of waiting a minute
    EXPECT_EQ(TilkController::instance, nullptr);
    EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace zelto::test
