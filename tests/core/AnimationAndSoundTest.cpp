/*
 * Checks the moves, fades and bounces of a panel that slides between an on-screen and an
 * off-screen place. Start-up derives both places from the panel's position and its offset; after
 * that, each call starts a timed change, which the tests follow by advancing the scene clock and
 * reading the position, alpha, state flags and completion callbacks. Settings are changed before
 * Boot where start-up depends on them. A last test places a row inside a vertical layout group,
 * where the group and not the row's own position decides the on-screen place.
 */
#include "core/AnimationAndSound.h"
#include "core/ScrollRectSnap.h"
#include "engine/Application.h"
#include "engine/Scene.h"
#include "tests/support/LogCapture.h"
#include "tests/support/SteppedScene.h"
#include "ui/CanvasGroup.h"
#include "ui/LayoutGroup.h"
#include "ui/RectTransform.h"
#include "ui/ScrollRect.h"

#include <gtest/gtest.h>

namespace zelto::test {
namespace {

class AnimationAndSoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto& go = s.scene().CreateGameObject<ui::RectTransform>("Panel");
        // With the offset of (0, -500, 0) set below, the off-screen place becomes (10, 20 - 500,
        // 0) = (10, -480, 0), the value many checks here rely on.
        go.transform().SetLocalPosition({10, 20, 0});
        group = go.AddComponent<ui::CanvasGroup>();
        anim = go.AddComponent<AnimationAndSound>();
        anim->Animate = true;
        anim->OnScreenStart = true;
        anim->OffScreenOffset = {0, -500, 0};
        anim->MoveInTime = anim->MoveOutTime = 0.5f;
        anim->canvasCGItem = group;
        // Keeps the object active after a move out, so the same panel can be moved in again and
        // inspected.
        anim->deactivateOnOut = false;
    }
    // Kept apart from SetUp so that a test can still change fields that start-up reads, such as
    // OnScreenStart or the screen-size rules.
    void Boot() {
        s.Load();
        s.StepFrames(1);
    }
    glm::vec3 Position() const { return anim->transform().localPosition(); }

    SteppedScene s;
    AnimationAndSound* anim = nullptr;
    ui::CanvasGroup* group = nullptr;
};

TEST_F(AnimationAndSoundTest, StartUpLayoutPutsTheOffScreenPlaceAtTheOffset) {
    Boot();
    EXPECT_EQ(anim->OnScreenPosition, glm::vec3(10, 20, 0));
    EXPECT_EQ(anim->OffScreenPosition, glm::vec3(10, -480, 0));
    EXPECT_TRUE(anim->initialized);
}

TEST_F(AnimationAndSoundTest, AnItemNotOnScreenAtStartWaitsOutside) {
    anim->OnScreenStart = false;
    Boot();
    EXPECT_EQ(Position(), glm::vec3(10, -480, 0));
    EXPECT_TRUE(anim->animatedOut);
}

TEST_F(AnimationAndSoundTest, ScreenWidthAndHeightRulesTogetherGiveTheHeightOffset) {
    // Each flag alone would fill one axis. With both set, the result has 0 in x, so the height
    // rule replaces the width rule instead of adding to it.
    anim->_offsetUseScreenWidth = anim->_offsetUseScreenHeight = true;
    Boot();
    EXPECT_EQ(anim->OffScreenOffset, glm::vec3(0, -static_cast<float>(engine::Screen::height), 0));
}

TEST_F(AnimationAndSoundTest, MovesOutAndInWithFlagsAndCompletion) {
    Boot();
    int outs = 0;
    anim->OnCompleteAnimateOut = [&] { ++outs; };
    anim->AnimateOut();
    s.StepFrames(1);
    EXPECT_TRUE(anim->isAnimatingOut);
    EXPECT_FALSE(anim->animatedOut);
    // 0.6 s is a little more than the move time of 0.5 s, so the move has surely ended and its
    // callback has run.
    s.Advance(0.6);
    EXPECT_TRUE(anim->animatedOut);
    EXPECT_EQ(Position(), anim->OffScreenPosition);
    EXPECT_EQ(group->alpha, 0);
    EXPECT_EQ(outs, 1);

    // Out again runs again and completes again.
    anim->AnimateOut();
    s.Advance(0.6);
    EXPECT_EQ(outs, 2);

    anim->AnimateIn();
    s.Advance(0.6);
    EXPECT_TRUE(anim->animatedIn);
    EXPECT_FALSE(anim->isAnimatingIn);
    EXPECT_EQ(Position(), anim->OnScreenPosition);
    EXPECT_EQ(group->alpha, 1);
}

TEST_F(AnimationAndSoundTest, AnimateInAlwaysStartsFromTheOffScreenPlace) {
    Boot();
    anim->AnimateIn();
    // Read before any frame is stepped: the panel was standing on screen, and the call itself puts
    // it at the off-screen place.
    EXPECT_EQ(Position(), anim->OffScreenPosition);
    s.StepFrames(2);
    EXPECT_GT(Position().y, anim->OffScreenPosition.y);
    EXPECT_LT(Position().y, anim->OnScreenPosition.y);
}

TEST_F(AnimationAndSoundTest, WithAnimateOffMovesAreIgnoredButInstantFormsAct) {
    anim->Animate = false;
    Boot();
    int outs = 0;
    anim->OnCompleteAnimateOut = [&] { ++outs; };
    anim->AnimateOut();
    anim->AnimateOutOtherSide();
    // All three timed forms are tried, because each must check the Animate flag for itself; even a
    // time of 0 does not get round it.
    anim->AnimateOutDirect(0.f);
    s.Advance(1);
    EXPECT_EQ(outs, 0);
    EXPECT_EQ(Position(), anim->OnScreenPosition);
    anim->AnimateInstantOut();
    // The instant form calls the completion callback within the call, with no frame in between.
    EXPECT_EQ(outs, 1);
    EXPECT_EQ(Position(), anim->OffScreenPosition);
    anim->AnimateInstantIn();
    EXPECT_TRUE(anim->animatedIn);
}

TEST_F(AnimationAndSoundTest, AnimateIn2OnAnItemThatIsInStartsNothing) {
    Boot();
    anim->AnimateInstantIn();
    // A position that is neither of the two places serves as a marker, since any move would
    // overwrite it. The isAnimatingIn flag is still raised although nothing moves, so it can't be
    // read as proof of a running move.
    anim->transform().SetLocalPosition({0, 0, 0});
    anim->AnimateIn2();
    s.Advance(1);
    EXPECT_TRUE(anim->isAnimatingIn);
    EXPECT_EQ(Position(), glm::vec3(0, 0, 0));
}

TEST_F(AnimationAndSoundTest, OutToTheOtherSideMirrorsOnlyX) {
    Boot();
    anim->AnimateOutOtherSide();
    EXPECT_TRUE(anim->isAnimatingOut);
    s.Advance(0.6);
    // The usual off-screen place is (10, -480, 0); x changes its sign and y is kept.
    EXPECT_EQ(Position(), glm::vec3(-10, -480, 0));
    EXPECT_TRUE(anim->animatedOut);
}

TEST_F(AnimationAndSoundTest, OutDirectComesStraightBackIn) {
    Boot();
    LogCapture log;
    anim->AnimateOutDirect();
    s.Advance(1);
    EXPECT_TRUE(anim->animatedIn);
    EXPECT_EQ(Position(), anim->OnScreenPosition);
    // The logged text is the object's name, Panel, directly followed by the word direct.
    EXPECT_TRUE(log.Contains("Paneldirect"));
}

TEST_F(AnimationAndSoundTest, FadesRespectTheirFlagsAndAFullFadeOutAlwaysRuns) {
    anim->FadeInTime = anim->FadeOutTime = 0.5f;
    Boot();
    int fadedOut = 0;
    anim->IsDoneFadingOutDelegate = [&] { ++fadedOut; };
    anim->FadeOut(false, false);
    s.Advance(0.6);
    EXPECT_TRUE(anim->isFadedOut);
    EXPECT_EQ(group->alpha, 0);
    anim->FadeOut(false, false);  // already faded out
    s.Advance(0.6);
    EXPECT_EQ(fadedOut, 1);
    // With true as the first argument the fade runs although the panel is already faded out, and
    // so the callback count goes from 1 to 2.
    anim->FadeOut(true, false);
    s.Advance(0.6);
    EXPECT_EQ(fadedOut, 2);

    anim->FadeIn(false);
    s.StepFrames(1);
    EXPECT_TRUE(anim->fadingIn);
    s.Advance(0.6);
    EXPECT_TRUE(anim->isFadedIn);
    EXPECT_EQ(group->alpha, 1);
    int fadedIn = 0;
    anim->IsDoneFadingInDelegate = [&] { ++fadedIn; };
    // Already faded in, so the call is skipped and the callback set just before is not called.
    anim->FadeIn(false);
    s.Advance(0.6);
    EXPECT_EQ(fadedIn, 0);
}

TEST_F(AnimationAndSoundTest, AFadeLeavesAMoveUnderWayToFinish) {
    anim->FadeOutTime = 0.2f;
    anim->AlphaButtonDown = 0.5f;
    Boot();
    anim->AnimateIn();
    s.Advance(0.1);
    // The fade starts 0.1 s into a move of 0.5 s and takes 0.2 s, so it ends while the move is
    // still running. If it stopped the panel's other animations, the panel would be left halfway
    // and animatedIn would stay false.
    anim->FadeOut(false, false);  // a press while the item comes in
    s.Advance(0.6);
    EXPECT_EQ(Position(), anim->OnScreenPosition);
    EXPECT_TRUE(anim->animatedIn);

    // Moving out with a fade of the same canvas group still completes.
    anim->FadeInCanvas = true;
    // The earlier fade left the panel marked as faded out; clearing both flags lets the coming
    // move out begin its own fade.
    anim->isFadedOut = anim->fadingOut = false;
    int outs = 0;
    anim->OnCompleteAnimateOut = [&] { ++outs; };
    anim->AnimateOut();
    s.Advance(0.6);
    EXPECT_EQ(outs, 1);
    EXPECT_EQ(Position(), anim->OffScreenPosition);
    EXPECT_TRUE(anim->animatedOut);
}

TEST_F(AnimationAndSoundTest, TheScrollCheckAlsoSwitchesCarousels) {
    auto& child = s.scene().CreateGameObject<ui::RectTransform>("Carousel", &anim->transform());
    auto* scroll = child.AddComponent<ui::ScrollRect>();
    auto* snap = child.AddComponent<ScrollRectSnap>();
    // The snap component is linked to the scroll rect on the same child; the check has to reach
    // both, found below the panel.
    snap->_scroll = scroll;
    anim->ActivateScrollCheck = true;
    Boot();
    anim->AnimateOut();
    s.Advance(0.6);
    EXPECT_FALSE(scroll->enabled());
    EXPECT_FALSE(snap->enabled());
    anim->AnimateIn();
    s.Advance(0.6);
    EXPECT_TRUE(scroll->enabled());
    EXPECT_TRUE(snap->enabled());
}

TEST_F(AnimationAndSoundTest, BounceAlwaysStartsFromTheFirstScaleAndSettlesThere) {
    anim->_bounceScale = {0.2f, 0.2f, 0};
    anim->_bounceTime = 0.5f;
    Boot();
    anim->Bounce();
    s.StepFrames(5);
    EXPECT_NE(anim->transform().localScale(), glm::vec3(1));
    // Stands in for a bounce interrupted at an odd scale. If the next bounce took the current
    // scale as its base, the panel would grow with each interruption; instead it goes back to 1 at
    // once.
    anim->transform().SetLocalScale({3, 3, 3});
    anim->Bounce();
    EXPECT_EQ(anim->transform().localScale(), glm::vec3(1));
    s.Advance(1);
    EXPECT_NEAR(anim->transform().localScale().x, 1, 1e-4);
}

TEST(AnimationAndSoundLayoutTest, AnItemUnderAVerticalGroupTakesItsPlaceFromTheGroup) {
    SteppedScene s;
    auto& list = s.scene().CreateGameObject<ui::RectTransform>("List");
    auto* group = list.AddComponent<ui::VerticalLayoutGroup>();
    group->padding.top = 10;
    group->spacing = 5;
    for (const char* name : {"First", "Second"}) {
        auto& row = s.scene().CreateGameObject<ui::RectTransform>(name, &list.transform());
        static_cast<ui::RectTransform&>(row.transform()).SetSizeDelta({100, 40});
        // The row positions are deliberately unlike the expected result, so reading x as 0 shows
        // that they were not used.
        row.transform().SetLocalPosition({33, 77, 0});
    }
    auto* second = list.transform().GetChild(1)->gameObject().AddComponent<AnimationAndSound>();
    second->OnScreenStart = true;
    s.Load();
    s.StepFrames(1);
    // Its lower edge (-20) less the padding, one spacing and the first row's height.
    EXPECT_EQ(second->OnScreenPosition.x, 0);
    EXPECT_EQ(second->OnScreenPosition.y, -20 - 10 - 5 - 40);
    // Only the rows before index 1 are added up: 40 for the first row, not 80 for both.
    EXPECT_EQ(second->AccumulateChildrenHeight(1), 40);
}

}  // namespace
}  // namespace zelto::test
