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
        top = scroller->OnReachTop.Subscribe([this] { ++tops; });
        s.Load();
        scroller->SetupBounds(false, true, false);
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
    ASSERT_TRUE(session->runner.RunText("swipe \"Product List\" 0 -300 0.1s\n").ok());
    EXPECT_EQ(tops, 1);
    EXPECT_LT(Y(), rest);
    EXPECT_TRUE(scroller->animating);
    s.Advance(1.7);  // the spring lasts at most 1.6 s
    EXPECT_FALSE(scroller->animating);
    EXPECT_NEAR(Y(), rest, 1e-3);
    EXPECT_EQ(tops, 1);
}

TEST_F(SwipeVerbTest, ListShorterThanTheViewSpringsToItsStart) {
    Build(300);
    const float start = scroller->viewHeight;
    ASSERT_TRUE(session->runner.RunText("scroll \"Product List\" 500\n").ok());
    s.Advance(1.7);
    EXPECT_NEAR(Y(), start, 1e-3);
    EXPECT_FALSE(scroller->animating);
}

TEST_F(SwipeVerbTest, SwipeWithoutFrameTimeLeavesTheListFinite) {
    Build(3000);
    for (const char* line : {"swipe \"Product List\" 0 200 0\n", "swipe \"Product List\" 0 -200 0.2s\n"}) {
        engine::Time::setTimeScale(0);  // frames with no time passing
        auto result = session->runner.RunText(line);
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
        engine::Input::SetAcceleration({0, -1, 0});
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
    ASSERT_TRUE(session->runner.RunText("shake\n").ok());
    EXPECT_TRUE(w.MainIs("LiveView"));
}

}  // namespace
}  // namespace zelto::test
