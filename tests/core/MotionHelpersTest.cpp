/*
 * Drives small UI motion components through simulated time and checks them part-way and at rest. A
 * fixture holds a stepped scene; a test builds objects, sets the component's public fields, loads
 * the scene so that the component starts, triggers the motion and advances the clock before
 * reading position, size, scale or fill. Values read part-way through are compared with a
 * tolerance, because the clock moves in frames, while most resting values must match exactly.
 * Start values have to be set before the load, since several components take them as the place or
 * size to return to.
 */
#include "core/AnimateCaptureProgressButton.h"
#include "core/BoundingBoxAnimation.h"
#include "core/CheckAnimation.h"
#include "core/LayoutGroupMover.h"
#include "core/LoadAnimation.h"
#include "core/Mover.h"
#include "core/ProgressBar.h"
#include "core/SliderScaler.h"
#include "engine/Input.h"
#include "engine/Scene.h"
#include "engine/Tween.h"
#include "tests/support/SteppedScene.h"
#include "ui/Image.h"
#include "ui/LayoutGroup.h"
#include "ui/RectTransform.h"
#include "ui/Slider.h"

#include <gtest/gtest.h>

namespace zelto::test {
namespace {

class MotionHelpersTest : public ::testing::Test {
protected:
    engine::GameObject& Item(const std::string& name) { return s.scene().CreateGameObject<ui::RectTransform>(name); }
    // The downcast holds because Item creates its objects with a RectTransform; an object made
    // with a plain transform must not be passed here.
    static ui::RectTransform& Rect(engine::GameObject& go) { return static_cast<ui::RectTransform&>(go.transform()); }

    SteppedScene s;
};

TEST_F(MotionHelpersTest, MoverGoesToEndThenBackToBegin) {
    auto& go = Item("Drawer");
    // A start other than zero lets the last check tell a return to the starting place from a reset
    // to the origin.
    Rect(go).SetAnchoredPosition({5, 5});
    auto* mover = go.AddComponent<Mover>();
    mover->end = {105, 5};
    mover->seconds = 1;
    s.Load();
    s.StepFrames(1);

    mover->MoveOverSeconds();
    s.Advance(0.5);
    // Half of the one-second move from 5 to 105 gives 5 + 0.5 * 100 = 55; the tolerance of 3 is
    // worth 0.03 s of travel.
    EXPECT_NEAR(Rect(go).anchoredPosition().x, 55, 3);
    s.Advance(0.6);
    EXPECT_EQ(Rect(go).anchoredPosition(), glm::vec2(105, 5));
    // Open() is false at the end position and true again at the beginning, so it does not mean
    // that the drawer is out.
    EXPECT_FALSE(mover->Open());

    mover->MoveOverSeconds();
    s.Advance(1.1);
    EXPECT_EQ(Rect(go).anchoredPosition(), glm::vec2(5, 5));
    EXPECT_TRUE(mover->Open());
}

TEST_F(MotionHelpersTest, MoverOverSpeedWithZeroDurationArrivesAtOnce) {
    auto& go = Item("Drawer");
    auto* mover = go.AddComponent<Mover>();
    mover->End({0, -300});
    s.Load();
    s.StepFrames(1);
    mover->MoveOverSpeed();
    // No frame is stepped after the call, so the position has to be set within MoveOverSpeed
    // itself.
    EXPECT_EQ(Rect(go).anchoredPosition(), glm::vec2(0, -300));
    EXPECT_FALSE(mover->Open());
}

TEST_F(MotionHelpersTest, LayoutGroupMoverAlwaysOpensToEnd) {
    auto& go = Item("Row");
    auto* group = go.AddComponent<ui::HorizontalLayoutGroup>();
    group->spacing = 10;
    auto* mover = go.AddComponent<LayoutGroupMover>();
    mover->end = 40;
    mover->seconds = 1;
    s.Load();
    s.StepFrames(1);
    // The starting value is taken from the group's spacing at load, not set by the test.
    EXPECT_EQ(mover->begin, 10);

    mover->MoveOverSeconds();
    s.Advance(0.5);
    // Halfway from 10 to 40 is 10 + 0.5 * 30 = 25.
    EXPECT_NEAR(group->spacing, 25, 1.5);
    s.Advance(0.6);
    EXPECT_EQ(group->spacing, 40);
    // A second move aims at 40 again, where Mover would have turned back to its beginning.
    mover->MoveOverSeconds();
    s.Advance(1.1);
    EXPECT_EQ(group->spacing, 40);

    // Spacing is cleared first so that the 40 read below cannot be left over; with zero seconds it
    // must be reached inside the call.
    group->spacing = 0;
    mover->seconds = 0;
    mover->MoveOverSeconds();
    EXPECT_EQ(group->spacing, 40);
}

TEST_F(MotionHelpersTest, LoadAnimationPulsesWhileEnabledAndStopsWhenDisabled) {
    auto& go = Item("Loader");
    auto* load = go.AddComponent<LoadAnimation>();
    load->_autoStart = true;
    load->_rt = &Rect(go);
    s.Load();
    // The scale is near 0.4 about a second after the load and back near 1 a second later, so a
    // whole pulse takes about two seconds.
    s.Advance(1.05);
    EXPECT_NEAR(go.transform().localScale().x, 0.4f, 0.01f);
    s.Advance(1.0);
    EXPECT_NEAR(go.transform().localScale().x, 1.f, 0.01f);

    go.SetActive(false);
    // Checked without stepping a frame: the tween has to be ended by the deactivation itself, not
    // by a later update.
    EXPECT_FALSE(engine::Tweens::IsTweening(go));
}

TEST_F(MotionHelpersTest, BoundingBoxSpringsOpenToItsSize) {
    auto& maskGo = Item("Mask");
    Rect(maskGo).SetSizeDelta({200, 100});
    auto& frame = Item("Frame");
    frame.AddComponent<BoundingBoxAnimation>()->mask = &Rect(maskGo);
    s.Load();
    s.StepFrames(1);
    // After one frame the mask is still under half its width, yet it must end at exactly 200 by
    // 100. The component therefore has to remember the size from before the load and then shrink
    // the mask.
    EXPECT_LT(Rect(maskGo).sizeDelta().x, 100);
    s.Advance(1.1);
    EXPECT_EQ(Rect(maskGo).sizeDelta(), glm::vec2(200, 100));
}

TEST_F(MotionHelpersTest, SliderScalerStaysSmallUntilEveryFingerHasLeft) {
    auto& knob = Item("Knob");
    auto* scaler = knob.AddComponent<SliderScaler>();
    s.Load();
    engine::Input::BeginTouch(1, {10, 10});
    engine::Input::BeginTouch(2, {50, 50});
    ui::PointerEventData press;
    // The handler is called directly, and no pointer-up call follows. The scaler has to notice the
    // release by looking at the remaining touches during the stepped frames, so lifting finger 1
    // while finger 2 is down changes nothing.
    scaler->OnPointerDown(press);
    s.StepFrames(2);
    // The z scale is expected to be 0 both while pressed and after the release.
    EXPECT_EQ(knob.transform().localScale(), glm::vec3(0.85f, 0.85f, 0));

    engine::Input::EndTouch(1);
    s.StepFrames(3);
    EXPECT_TRUE(scaler->pressed);
    EXPECT_EQ(knob.transform().localScale(), glm::vec3(0.85f, 0.85f, 0));

    engine::Input::EndTouch(2);
    s.StepFrames(3);
    EXPECT_FALSE(scaler->pressed);
    EXPECT_EQ(knob.transform().localScale(), glm::vec3(1, 1, 0));
}

TEST_F(MotionHelpersTest, CaptureProgressButtonShrinksAwayAndSwitchesOff) {
    auto& button = Item("CaptureProgress");
    auto* anim = button.AddComponent<AnimateCaptureProgressButton>();
    s.Load();
    anim->CPBAnimateOut();
    s.Advance(0.4);
    // The object must stay active while it shrinks; it is switched off somewhere between 0.4 and
    // 0.6 s, once the scale is zero.
    EXPECT_TRUE(button.activeSelf());
    s.Advance(0.2);
    EXPECT_EQ(button.transform().localScale(), glm::vec3(0));
    EXPECT_FALSE(button.activeSelf());
}

class ProgressBarTest : public MotionHelpersTest {
protected:
    // Builds the bar but leaves loading to the tests, so that the fields are set before the
    // component starts.
    void SetUp() override {
        auto& maskGo = Item("Mask");
        mask = &Rect(maskGo);
        auto& go = Item("Bar");
        slider = go.AddComponent<ui::Slider>();
        bar = go.AddComponent<ProgressBar>();
        bar->Mask = mask;
        bar->SliderUI = slider;
        // The mask grows by 3 by 0.5 for each percent: 50 percent gives a width of 150, and 100
        // percent gives 300 by 50.
        bar->IncreasePerPercentage = {3, 0.5f};
    }
    ui::RectTransform* mask = nullptr;
    ui::Slider* slider = nullptr;
    ProgressBar* bar = nullptr;
};

TEST_F(ProgressBarTest, FillsOverItsDurationAndStaysFull) {
    s.Load();
    // Ten seconds fill half the bar, so the default duration is 20 s. The next checks straddle
    // that end, at 19.9 s and 20.1 s.
    s.Advance(10);
    EXPECT_NEAR(slider->value(), 0.5f, 0.01f);
    EXPECT_NEAR(mask->sizeDelta().x, 150, 1.5f);
    s.Advance(9.9);
    EXPECT_TRUE(bar->_running);
    s.Advance(0.2);
    EXPECT_FALSE(bar->_running);
    EXPECT_EQ(slider->value(), 1.f);
    EXPECT_EQ(mask->sizeDelta(), glm::vec2(300, 50));
    s.Advance(5);
    EXPECT_EQ(slider->value(), 1.f);
    EXPECT_EQ(mask->sizeDelta(), glm::vec2(300, 50));
}

TEST_F(ProgressBarTest, EnablingAgainRestartsWithTheNewDuration) {
    s.Load();
    s.Advance(5);
    bar->SetDuration(2);
    s.Advance(1);
    // 6 s of the original 20 s give 0.3; a duration of 2 s would have filled the bar by now.
    EXPECT_NEAR(slider->value(), 0.3f, 0.01f);  // the running bar keeps its pace
    bar->SetEnabled(false);
    bar->SetEnabled(true);
    // The first frame after enabling must still read exactly 0; one second of the new two then
    // gives about 0.5.
    s.StepFrames(1);
    EXPECT_EQ(slider->value(), 0.f);
    s.Advance(1);
    EXPECT_NEAR(slider->value(), 0.5f, 0.02f);
}

}  // namespace
}  // namespace zelto::test

namespace zelto::test {
namespace {

// With these settings the left stroke fills from 0.5 to 1.5 s and the right one from 2 to 3 s. The
// checks at 1.6 and 3.2 s fall just after each stroke has finished.
TEST(CheckAnimationTest, StrokesFillOneAfterTheOtherWithTheirDelays) {
    SteppedScene s;
    auto& tick = s.Create("Tick");
    auto* left = s.Create("Left", &tick).AddComponent<ui::Image>();
    auto* right = s.Create("Right", &tick).AddComponent<ui::Image>();
    auto* check = tick.AddComponent<CheckAnimation>();
    check->_checkLeft = left;
    check->_checkRight = right;
    check->_startDelay = 0.5f;
    check->_durationLeft = 1;
    check->_middleDelay = 0.5f;
    check->_durationRight = 1;
    s.Load();
    EXPECT_FLOAT_EQ(left->fillAmount, 0);
    EXPECT_FLOAT_EQ(right->fillAmount, 0);
    s.Advance(1.6);
    EXPECT_FLOAT_EQ(left->fillAmount, 1);
    EXPECT_FLOAT_EQ(right->fillAmount, 0);
    s.Advance(1.6);
    EXPECT_FLOAT_EQ(right->fillAmount, 1);

    tick.SetActive(false);
    tick.SetActive(true);  // shown again: drawn from nothing
    // No frame has run since the object was shown again, so the strokes must be emptied by the
    // activation itself.
    EXPECT_FLOAT_EQ(left->fillAmount, 0);
    EXPECT_FLOAT_EQ(right->fillAmount, 0);
}

}  // namespace
}  // namespace zelto::test
