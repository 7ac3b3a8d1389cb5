/*
 * Puts a list in an 800-high viewport, feeds it touches frame by frame and checks where
 * FSScrollController leaves the content. Build wires the scroller and counts its two edge events,
 * SetupBounds then computes the scroll range, and PlaceAt, Drag and Release move the list through
 * it. A long list rests at y = viewHeight when at its top and reaches its end at y =
 * contentOverflowY; for content 2000 high without padding these are 400 and 1200.
 */
#include "core/FSScrollController.h"
#include "engine/Input.h"
#include "tests/support/SteppedScene.h"
#include "ui/RectTransform.h"

#include <gtest/gtest.h>

namespace zelto::test {
namespace {

using engine::Input;

class FSScrollControllerTest : public ::testing::Test {
protected:
    // A viewport 800 high; the content is `contentHeight` high.
    void Build(float contentHeight) {
        auto& holder = s.scene().CreateGameObject<ui::RectTransform>("Holder");
        holderRect = holder.GetComponent<ui::RectTransform>();
        holderRect->SetSizeDelta({400, 800});
        auto& content = s.scene().CreateGameObject<ui::RectTransform>("Content", &holder.transform());
        contentRect = content.GetComponent<ui::RectTransform>();
        contentRect->SetSizeDelta({400, contentHeight});
        scroller = content.AddComponent<FSScrollController>();
        scroller->ScrollHolder = holderRect;
        top = scroller->OnReachTop.Subscribe([this] { ++tops; });
        bottom = scroller->OnReachBottom.Subscribe([this] { ++bottoms; });
        s.Load();
        FSScrollController::currentScroller = scroller;
    }
    float Y() const { return scroller->transform().localPosition().y; }
    void PlaceAt(float y) { scroller->transform().SetLocalPosition({0, y, 0}); }
    // Leaves the finger down, so the caller has to end the touch. The begin takes a frame of its
    // own, then each move is added to the last position and gets one frame; a positive dy raises
    // the content's y.
    void Drag(std::initializer_list<float> moves) {
        glm::vec2 p{100, 100};
        Input::BeginTouch(0, p);
        s.StepFrames(1);
        for (float dy : moves) {
            p.y += dy;
            Input::MoveTouch(0, p);
            s.StepFrames(1);
        }
    }
    void Release() {
        Input::EndTouch(0);
        s.StepFrames(1);
    }

    SteppedScene s;
    ui::RectTransform* holderRect = nullptr;
    ui::RectTransform* contentRect = nullptr;
    FSScrollController* scroller = nullptr;
    int tops = 0, bottoms = 0;
    // Declared last and so destroyed first, while the counters their callbacks write to and the
    // scene still exist.
    engine::Connection top, bottom;
};

TEST_F(FSScrollControllerTest, BoundsFromContentViewportAndPadding) {
    Build(2000);
    // Half the viewport, 400, enters both results: the padding of 100 makes the content 2000 + 100
    // - 400 = 1700, the 50 cuts the view to 350, and 1350 of overflow remains.
    scroller->PaddingRect = {0, 50, 0, 100};
    scroller->SetupBounds(false, true, false);
    EXPECT_FLOAT_EQ(scroller->contentHeight, 2000 + 100 - 400);
    EXPECT_FLOAT_EQ(scroller->viewHeight, 400 - 50);
    EXPECT_FLOAT_EQ(scroller->contentOverflowY, 1700 - 350);
    EXPECT_EQ(tops + bottoms, 0);  // forced recalculation does not spring

    scroller->SetupBounds(false, false, true);  // a new list springs to its top at once
    EXPECT_EQ(tops, 1);
    s.StepFrames(2);
    EXPECT_NEAR(Y(), 350, 1e-3);
    EXPECT_FALSE(scroller->animating);
    EXPECT_FLOAT_EQ(scroller->NormalizedY(), 0);
}

TEST_F(FSScrollControllerTest, DeferredBoundsUpdateLandsTwoFramesLaterWithoutSpring) {
    Build(2000);
    scroller->SetupBounds(false, true, false);
    contentRect->SetSizeDelta({400, 3000});
    // The new size will give 3000 - 400 = 2600, but a deferred update has to keep the old 1600 for
    // one more frame.
    scroller->SetupBounds(true, false, false);
    EXPECT_FLOAT_EQ(scroller->contentHeight, 1600);
    s.StepFrames(1);
    EXPECT_FLOAT_EQ(scroller->contentHeight, 1600);
    s.StepFrames(1);
    EXPECT_FLOAT_EQ(scroller->contentHeight, 2600);
    EXPECT_EQ(tops + bottoms, 0);
    EXPECT_FALSE(scroller->animating);
}

TEST_F(FSScrollControllerTest, DragResistsPastEitherEnd) {
    struct Case {
        float start, expected;
    };
    // Long list: viewHeight 400, contentOverflowY 1200. Every case moves the finger 10 up once.
    Build(2000);
    scroller->SetupBounds(false, true, false);
    // 800 lies between 400 and 1200 and follows the finger by the full 10. At -80 the list is 480
    // short of its top and gets 10 more towards it; at 1300 it is 100 past its end and loses 8.
    for (const Case& c : {Case{800, 810}, Case{-80, -80 + 10 + 10}, Case{1300, 1300 - 8 + 10}}) {
        SCOPED_TRACE(c.start);
        PlaceAt(c.start);
        Drag({10});
        EXPECT_NEAR(Y(), c.expected, 1e-3);
        Input::EndTouch(0, true);  // cancelled: no spring-back between cases
        s.StepFrames(1);
        scroller->scrollVelocity = 0;
    }
}

TEST_F(FSScrollControllerTest, ShortListPulledPastItsEndSpringsBackToViewHeight) {
    Build(400);  // contentHeight 0 < viewHeight 400
    scroller->SetupBounds(false, true, false);
    PlaceAt(400);
    Drag({60, 60});
    Release();
    // Pulling a short list upwards counts as passing its bottom, yet it returns to viewHeight, not
    // to contentOverflowY, which is 0 - 400 = -400 here.
    EXPECT_EQ(bottoms, 1);
    EXPECT_EQ(tops, 0);
    s.Advance(2);
    EXPECT_NEAR(Y(), 400, 1e-2);
    EXPECT_FALSE(scroller->animating);
}

TEST_F(FSScrollControllerTest, AnimBlockedRaisesOnlyReachBottomAndLeavesThePosition) {
    Build(2000);
    scroller->SetupBounds(false, true, false);
    scroller->AnimBlocked = true;
    // -100 is beyond the top and 1900 beyond the end at 1200, so both edges are tried.
    for (float y : {-100.f, 1900.f}) {
        PlaceAt(y);
        scroller->SpringToEdge(false);
        s.Advance(2);
        EXPECT_FLOAT_EQ(Y(), y);
    }
    EXPECT_EQ(bottoms, 2);
    EXPECT_EQ(tops, 0);
}

TEST_F(FSScrollControllerTest, SpringDurationFollowsPullAndFlick) {
    Build(2000);
    scroller->SetupBounds(false, true, false);
    struct Case {
        float start;
        std::vector<float> moves;
        double duration;
    };
    // A fast downward flick near the top saturates the spring at 1.6 s, though the pull alone would not;
    // a small slow pull takes the shortest spring, 0.6 × 1.6 s.
    for (const Case& c : {Case{390, {-30, -240}, 1.6}, Case{395, {-4}, 0.96}}) {
        SCOPED_TRACE(c.duration);
        PlaceAt(c.start);
        scroller->scrollVelocity = 0;
        // Starting at 1000 keeps the finger at a positive y: the longest case moves it down 270,
        // to 730.
        glm::vec2 p{100, 1000};
        Input::BeginTouch(0, p);
        s.StepFrames(1);
        for (float dy : c.moves) {
            p.y += dy;
            Input::MoveTouch(0, p);
            s.StepFrames(1);
        }
        Release();
        ASSERT_TRUE(scroller->animating);
        // Brackets the duration: the spring must still run 0.05 s before its nominal end and be
        // over 0.05 s after it.
        s.Advance(c.duration - 0.05);
        EXPECT_TRUE(scroller->animating);
        s.Advance(0.1);
        EXPECT_FALSE(scroller->animating);
        EXPECT_NEAR(Y(), 400, 1e-3);
    }
}

TEST_F(FSScrollControllerTest, ListFollowsTouchesOnlyForFiveFramesAfterTileRelease) {
    Build(2000);
    scroller->SetupBounds(false, true, false);
    // The tile is neither a child of the list nor given a reference to it; Build has made the
    // scroller current through the static currentScroller.
    auto& tile = s.scene().CreateGameObject<ui::RectTransform>("Tile");
    auto* item = tile.AddComponent<ScrollerItem>();
    ui::PointerEventData data;
    item->OnPointerDown(data);
    EXPECT_EQ(scroller->lockdownCounter, -1);
    item->OnPointerUp(data);
    EXPECT_EQ(scroller->lockdownCounter, 5);

    PlaceAt(800);
    Drag({10, 10, 10, 10, 10, 10});  // began plus four moves are the five handled frames
    // The last two of the six moves find the counter used up, so the list stops at 800 + 4 × 10 =
    // 840.
    EXPECT_NEAR(Y(), 840, 1e-3);
    EXPECT_EQ(scroller->lockdownCounter, 0);
    Release();
    // Lets any leftover motion end, so that a later change of y could come from the new drag
    // alone.
    s.StepFrames(60);

    const float rest = Y();
    Drag({30, 30});
    EXPECT_FLOAT_EQ(Y(), rest);
    Release();
}

}  // namespace
}  // namespace zelto::test
