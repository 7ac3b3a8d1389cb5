/*
 * Runs gesture verbs such as swipe, shake, drag and twist through a session runner over small
 * scenes, and checks the list position, the view or the touches that result. Each fixture loads
 * its scene first and then makes a Session, which ties the trace, the hooks and the runner
 * together. A line plays its frames before RunText returns, so the tests can read the outcome at
 * once and step further only to let a spring finish or to follow touches they began themselves.
 */
#include "app/SessionHooks.h"
#include "ar/ShakeDetection.h"
#include "ar/ShakeUI.h"
#include "ar/ShakeView.h"
#include "core/FSScrollController.h"
#include "engine/Input.h"
#include "engine/Time.h"
#include "sim/SessionScript.h"
#include "sim/Trace.h"
#include "tests/ar/ScanFixture.h"
#include "tests/support/SteppedScene.h"
#include "ui/RectTransform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace zelto::test {
namespace {

// A session runner with the scene's verbs over an already built scene.
struct Session {
    // Members are built in the order they are declared, so the stream exists before the trace that
    // writes to it, and the trace before the hooks and the runner that take it. Registering comes
    // last and makes the verbs known to the runner.
    explicit Session(engine::Engine& engine) : trace(out, false), hooks(engine, trace), runner(engine, trace) {
        hooks.Register(runner);
    }
    std::ostringstream out;
    sim::Trace trace;
    app::SessionHooks hooks;
    sim::SessionRunner runner;
};

class SwipeVerbTest : public ::testing::Test {
protected:
    // A viewport 800 high holding a list `contentHeight` high, resting at its top.
    void Build(float contentHeight) {
        auto& holder = s.scene().CreateGameObject<ui::RectTransform>("Holder");
        auto* holderRect = static_cast<ui::RectTransform*>(&holder.transform());
        holderRect->SetSizeDelta({400, 800});
        auto& content = s.scene().CreateGameObject<ui::RectTransform>("Product List", &holder.transform());
        static_cast<ui::RectTransform&>(content.transform()).SetSizeDelta({400, contentHeight});
        scroller = content.AddComponent<FSScrollController>();
        scroller->ScrollHolder = holderRect;
        // Subscribed before loading, so a top reached during the set-up would be counted too and
        // would spoil the count of one that the flick test expects.
        top = scroller->OnReachTop.Subscribe([this] { ++tops; });
        s.Load();
        scroller->SetupBounds(false, true, false);
        // A list at its top rests at y = viewHeight, not at 0, and a lower y means it has been
        // pulled past the top.
        scroller->transform().SetLocalPosition({0, scroller->viewHeight, 0});
        session = std::make_unique<Session>(s.engine());
    }
    float Y() const { return scroller->transform().localPosition().y; }

    SteppedScene s;
    FSScrollController* scroller = nullptr;
    std::unique_ptr<Session> session;
    int tops = 0;
    engine::Connection top;
};

TEST_F(SwipeVerbTest, FlickPastTheTopSpringsBackOnceOverTheSpringTime) {
    Build(3000);
    const float rest = scroller->viewHeight;
    // A negative distance moves the finger down. The top is reported during the swipe itself, and
    // the list is still below its rest position when the line returns.
    ASSERT_TRUE(session->runner.RunText("swipe \"Product List\" 0 -300 0.1s\n").ok());
    EXPECT_EQ(tops, 1);
    EXPECT_LT(Y(), rest);
    EXPECT_TRUE(scroller->animating);
    s.Advance(1.7);  // the spring lasts at most 1.6 s
    EXPECT_FALSE(scroller->animating);
    EXPECT_NEAR(Y(), rest, 1e-3);
    // Still one: the spring's way back does not report the top a second time.
    EXPECT_EQ(tops, 1);
}

TEST_F(SwipeVerbTest, ListShorterThanTheViewSpringsToItsStart) {
    Build(300);
    const float start = scroller->viewHeight;
    // The list is 300 high in a view of 800, so there is nothing to scroll to and the 500 is
    // undone by the spring.
    ASSERT_TRUE(session->runner.RunText("scroll \"Product List\" 500\n").ok());
    s.Advance(1.7);
    EXPECT_NEAR(Y(), start, 1e-3);
    EXPECT_FALSE(scroller->animating);
}

TEST_F(SwipeVerbTest, SwipeWithoutFrameTimeLeavesTheListFinite) {
    Build(3000);
    // Both swipes act on the same list, so a NaN left in a velocity by the first would show up
    // again in the second.
    for (const char* line : {"swipe \"Product List\" 0 200 0\n", "swipe \"Product List\" 0 -200 0.2s\n"}) {
        engine::Time::setTimeScale(0);  // frames with no time passing
        auto result = session->runner.RunText(line);
        // The time scale is global and ASSERT_TRUE leaves the test on failure, so it is restored
        // before the result is checked. Otherwise time would stand still for the tests that
        // follow.
        engine::Time::setTimeScale(1);
        ASSERT_TRUE(result.ok());
        EXPECT_TRUE(std::isfinite(scroller->scrollVelocity)) << line;
        EXPECT_TRUE(std::isfinite(scroller->velocity)) << line;
        EXPECT_TRUE(std::isfinite(Y())) << line;
    }
}

TEST_F(SwipeVerbTest, MalformedLinesAndUnknownItemsFailWithTheirUsage) {
    Build(3000);
    struct Case {
        const char* line;
        const char* message;
    };
    // The first four lines break the form by a missing number, a word in place of a number or an
    // extra word, and get the usage. The last is well formed and fails only when its item is
    // looked up.
    const Case cases[] = {
        {"swipe \"Product List\" 0 10\n", "usage: swipe NAME DX DY SECONDS"},
        {"swipe \"Product List\" x 10 1s\n", "usage: swipe NAME DX DY SECONDS"},
        {"scroll \"Product List\"\n", "usage: scroll NAME DY"},
        {"shake hard\n", "usage: shake"},
        {"swipe Nowhere 0 10 1s\n", "no active item named Nowhere"},
    };
    for (const auto& c : cases) {
        auto result = session->runner.RunText(c.line);
        ASSERT_FALSE(result.ok()) << c.line;
        EXPECT_NE(result.error().message.find(c.message), std::string::npos) << result.error().message;
    }
    EXPECT_EQ(engine::Input::touchCount(), 0);  // no finger left on the screen
}

class ShakeVerbTest : public ::testing::Test {
protected:
    ShakeVerbTest() : w(false) {
        w.AddState<ShakeView>(w.mainFSM->gameObject());
        auto* detector = w.s.Create("ShakeDetection").AddComponent<ShakeDetection>();
        w.s.Create("ShakeUI").AddComponent<ShakeUI>()->shakeDetection = detector;
        // One unit straight down is a phone held still, set before loading so that the detector
        // does not start from a jolt.
        engine::Input::SetAcceleration({0, -1, 0});
        // The state and the detector are wired up before loading, and the scan is finished before
        // the switch to the live view, where both tests start their shake.
        w.Load();
        w.Scanned();
        w.mainFSM->SwitchState("LiveView");
        session = std::make_unique<Session>(w.s.engine());
    }
    ScanScene w;
    std::unique_ptr<Session> session;
};

TEST_F(ShakeVerbTest, ShakeInTheFurnishedLiveViewOffersToClear) {
    w.AddProduct();
    ASSERT_TRUE(session->runner.RunText("shake\n").ok());
    EXPECT_TRUE(w.MainIs("ShakeView"));
}

TEST_F(ShakeVerbTest, ShakeInAnEmptyRoomDoesNothing) {
    // The line succeeds although no view opens: its result tells that the shake was played, not
    // that anything answered it.
    ASSERT_TRUE(session->runner.RunText("shake\n").ok());
    EXPECT_TRUE(w.MainIs("LiveView"));
}

// Writes down every touch it sees, a frame at a time.
class TouchLog : public engine::Behaviour {
    ENGINE_COMPONENT(TouchLog)

public:
    // The frame number is kept beside the touch so that a test can tell whether two entries come
    // from consecutive frames.
    struct Seen {
        int64_t frame;
        engine::Touch touch;
    };
    // A finger is logged again in each frame it is down, so the number of its entries counts
    // frames, not gestures.
    void Update() override {
        for (const auto& t : engine::Input::touches()) seen.push_back({engine::Time::frameCount(), t});
    }
    std::vector<engine::TouchPhase> Phases(int finger) const {
        std::vector<engine::TouchPhase> out;
        for (const auto& s : seen)
            if (s.touch.fingerId == finger) out.push_back(s.touch.phase);
        return out;
    }
    std::vector<Seen> Of(int finger) const {
        std::vector<Seen> out;
        for (const auto& s : seen)
            if (s.touch.fingerId == finger) out.push_back(s);
        return out;
    }
    std::vector<Seen> seen;
};

class TouchVerbTest : public ::testing::Test {
protected:
    void SetUp() override {
        log = s.Create("TouchLog").AddComponent<TouchLog>();
        s.Load();
        s.StepFrames(1);
        session = std::make_unique<Session>(s.engine());
    }
    SteppedScene s;  // 60 frames a second
    TouchLog* log = nullptr;
    std::unique_ptr<Session> session;
};

using engine::TouchPhase;

TEST_F(TouchVerbTest, DragMovesOneFingerFrameByFrameWithItsPhases) {
    ASSERT_TRUE(session->runner.RunText("drag 100 200 400 800 0.1s\n").ok());
    auto seen = log->Of(0);
    // At 60 frames a second 0.1 s gives six moves, each 300 / 6 = 50 across and 600 / 6 = 100 up.
    // The landing and the lift add one entry each.
    ASSERT_EQ(seen.size(), 8u);  // lands, six moves, lifts
    EXPECT_EQ(log->Phases(0).front(), TouchPhase::Began);
    EXPECT_EQ(log->Phases(0).back(), TouchPhase::Ended);
    EXPECT_EQ(seen.front().touch.position, glm::vec2(100, 200));
    // The first and last entries are left out, being the landing and the lift. Writing i + 1 <
    // size avoids subtracting from an unsigned size.
    for (size_t i = 1; i + 1 < seen.size(); ++i) {
        EXPECT_EQ(seen[i].touch.phase, TouchPhase::Moved) << i;
        EXPECT_EQ(seen[i].frame, seen[i - 1].frame + 1);
        EXPECT_NEAR(seen[i].touch.deltaPosition.x, 50.f, 1e-3f);
    }
    EXPECT_EQ(seen.back().touch.position, glm::vec2(400, 800));
    EXPECT_TRUE(log->Of(1).empty());
}

TEST_F(TouchVerbTest, TwistTurnsTwoFingersAboutTheScreenCentre) {
    ASSERT_TRUE(session->runner.RunText("twist 90 0.1s\n").ok());
    for (int finger : {0, 1}) {
        auto seen = log->Of(finger);
        ASSERT_EQ(seen.size(), 8u) << finger;
        EXPECT_EQ(seen.front().touch.phase, TouchPhase::Began);
        EXPECT_EQ(seen[3].touch.phase, TouchPhase::Moved);
        EXPECT_EQ(seen.back().touch.phase, TouchPhase::Ended);
    }
    auto first = log->Of(0), second = log->Of(1);
    // The middle of a screen 1080 by 1920. Each finger lands 200 from it on opposite sides, so
    // they start 400 apart.
    glm::vec2 centre(540, 960);
    EXPECT_NEAR(glm::distance(first.front().touch.position, centre), 200.f, 1e-3f);
    glm::vec2 startLine = second.front().touch.position - first.front().touch.position;
    glm::vec2 endLine = second.back().touch.position - first.back().touch.position;
    // Compares the direction of the line from the first finger to the second before and after. A
    // plain difference of angles works as long as the line does not cross the jump of atan2 at 180
    // degrees.
    float turned = glm::degrees(std::atan2(endLine.y, endLine.x) - std::atan2(startLine.y, startLine.x));
    EXPECT_NEAR(turned, 90.f, 1e-2f);
    // The gap is still 400, so the twist turns the fingers without pinching them.
    EXPECT_NEAR(glm::length(endLine), 400.f, 1e-2f);
}

TEST_F(TouchVerbTest, PinchSpreadsTheFingersByTheFactor) {
    ASSERT_TRUE(session->runner.RunText("pinch 0.5 0.05s\n").ok());
    auto first = log->Of(0), second = log->Of(1);
    ASSERT_FALSE(first.empty());
    // The fingers start 400 apart and the factor multiplies that gap: 400 * 0.5 = 200, so a factor
    // below 1 brings them together.
    EXPECT_NEAR(glm::distance(first.front().touch.position, second.front().touch.position), 400.f, 1e-3f);
    EXPECT_NEAR(glm::distance(first.back().touch.position, second.back().touch.position), 200.f, 1e-3f);
}

TEST_F(TouchVerbTest, TouchIsATapAndHeldFingersStayStationary) {
    ASSERT_TRUE(session->runner.RunText("touch 540 960\n").ok());
    // A tap has exactly two entries, with no stationary frame between landing and lifting.
    EXPECT_EQ(log->Phases(0), (std::vector<TouchPhase>{TouchPhase::Began, TouchPhase::Ended}));
    log->seen.clear();
    // Begun on the input directly, since the verbs lift their fingers themselves and would leave
    // none to hold.
    engine::Input::BeginTouch(2, {10, 10});
    s.StepFrames(3);
    EXPECT_EQ(log->Phases(2),
              (std::vector<TouchPhase>{TouchPhase::Began, TouchPhase::Stationary, TouchPhase::Stationary}));
    // The true turns the lift into a cancel, so the last phase is Canceled and not Ended.
    engine::Input::EndTouch(2, true);
    s.StepFrames(1);
    EXPECT_EQ(log->Phases(2).back(), TouchPhase::Canceled);
}

TEST_F(TouchVerbTest, BadLinesAreRefused) {
    // Refused in turn for a missing coordinate, an x beyond the 1080 width, a missing time, a
    // negative y, a word in place of a number, a factor of zero and a missing time.
    for (const char* line : {"touch 540\n", "touch 2000 10\n", "drag 1 2 3 4\n", "drag 1 2 3 -4 1s\n",
                             "twist ninety 1s\n", "pinch 0 1s\n", "pinch 2\n"})
        EXPECT_FALSE(session->runner.RunText(line).ok()) << line;
}

}  // namespace
}  // namespace zelto::test
