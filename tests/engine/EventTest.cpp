#include "engine/Event.h"
#include "tests/support/SteppedScene.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace zelto::test {
namespace {

TEST(EventTest, HandlersRunInSubscriptionOrderUntilTheirConnectionGoes) {
    engine::Event<void(int)> e;
    std::vector<int> seen;
    auto a = e.Subscribe([&](int v) { seen.push_back(v); });
    std::optional<engine::Connection> b = e.Subscribe([&](int v) { seen.push_back(v * 10); });
    e(1);
    b.reset();
    e(2);
    EXPECT_EQ(seen, (std::vector<int>{1, 10, 2}));
    EXPECT_EQ(e.Count(), 1u);
}

TEST(EventTest, SubscribingAndUnsubscribingDuringARaiseIsSafe) {
    engine::Event<void()> e;
    std::vector<std::string> seen;
    engine::Connection late, second;
    auto first = e.Subscribe([&] {
        seen.push_back("first");
        second.Disconnect();  // removed before its turn: not called
        late = e.Subscribe([&] { seen.push_back("late"); });
    });
    second = e.Subscribe([&] { seen.push_back("second"); });
    e();
    EXPECT_EQ(seen, (std::vector<std::string>{"first"}));
    seen.clear();
    late.Disconnect();
    e();
    EXPECT_EQ(seen, (std::vector<std::string>{"first"}));
}

TEST(EventTest, BoundHandlerGoesWithItsOwner) {
    SteppedScene s;
    auto& owner = s.Create("Owner");
    engine::Event<void()> e;
    int calls = 0;
    e.Bind(owner, [&] { ++calls; });
    s.Load();
    e();
    s.scene().Destroy(owner);
    s.StepFrames(1);
    e();
    EXPECT_EQ(calls, 1);
}

// A handler may end the event's owner, as a view that closes itself does; the raise, nested or not, stops
// there without reading the freed event.
TEST(EventTest, AHandlerThatDestroysTheEventsOwnerEndsTheRaise) {
    struct Owner {
        engine::Event<void()> changed;
    };
    auto owner = std::make_unique<Owner>();
    std::vector<std::string> seen;
    auto outer = owner->changed.Subscribe([&] {
        seen.push_back("outer");
        if (seen.size() == 1) owner->changed();  // a nested raise, which the next handler ends
    });
    auto killer = owner->changed.Subscribe([&] {
        seen.push_back("killer");
        owner.reset();
    });
    auto after = owner->changed.Subscribe([&] { seen.push_back("after"); });
    owner->changed();
    EXPECT_EQ(owner, nullptr);
    EXPECT_EQ(seen, (std::vector<std::string>{"outer", "outer", "killer"}));
}

}  // namespace
}  // namespace zelto::test
