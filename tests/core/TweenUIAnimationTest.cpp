/*
 * Checks the tween preset: what starts a run, how moves, scales and fades end, how passes are
 * counted, and what disabling puts back. The base fixture leaves the start to DoAnimations and
 * counts the completion action; tests change the settings before Load, then advance time and read
 * the transform or canvas group. The derived fixture starts the same preset from an
 * AnimationAndSound event, a button click or a pointer release, and tells whether it ran by the
 * resulting scale.
 */
#include "core/TweenUIAnimation.h"

#include "core/AnimationAndSound.h"
#include "engine/Scene.h"
#include "tests/support/SteppedScene.h"
#include "ui/Button.h"
#include "ui/CanvasGroup.h"
#include "ui/RectTransform.h"

#include <gtest/gtest.h>

namespace zelto::test {
namespace {

using Preset = TweenUIAnimation;

class TweenUIAnimationTest : public ::testing::Test {
protected:
    void SetUp() override {
        item = &s.Create("Item");
        // The depth of 7 would reveal a two-dimensional move that also touched z.
        item->transform().SetLocalPosition({1, 2, 7});
        group = item->AddComponent<ui::CanvasGroup>();
        preset = item->AddComponent<Preset>();
        // Keeps loading from starting a run, so that tests can finish the setup and call
        // DoAnimations themselves.
        preset->AnimationsActivatedOn = Preset::ActivationType::CALLED_EXTERNALLY;
        // Counted apart from the callback handed to DoAnimations, so a test can check both.
        preset->OnCompleteAction = [this] { ++actions; };
    }
    void MoveTo(glm::vec2 point, Preset::LoopType loop = Preset::LoopType::None) {
        preset->MoveAnimation = true;
        preset->MoveInLocalSpace = true;
        preset->MoveToPosition = point;
        preset->MoveLoopType = loop;
    }
    glm::vec3 Position() const { return item->transform().localPosition(); }

    SteppedScene s;
    engine::GameObject* item = nullptr;
    ui::CanvasGroup* group = nullptr;
    Preset* preset = nullptr;
    int actions = 0;
};

TEST_F(TweenUIAnimationTest, PresetWithNothingSwitchedOnStaysIdle) {
    s.Load();
    int calls = 0;
    // With no animation enabled there is no run to end, so neither the callback nor
    // OnCompleteAction fires.
    preset->DoAnimations([&] { ++calls; });
    EXPECT_FALSE(preset->IsAnimating());
    s.Advance(2);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(actions, 0);
    EXPECT_EQ(Position(), glm::vec3(1, 2, 7));
}

TEST_F(TweenUIAnimationTest, MoveToChangesOnlyXAndYAndIgnoresASecondRunWhileBusy) {
    MoveTo({10, 20});
    s.Load();
    int first = 0, second = 0;
    preset->DoAnimations([&] { ++first; });
    EXPECT_TRUE(preset->IsAnimating());
    // The second call is dropped, not queued: its callback count stays at 0 even after the first
    // run ends.
    preset->DoAnimations([&] { ++second; });
    s.Advance(1.1);
    EXPECT_EQ(Position(), glm::vec3(10, 20, 7));
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
    EXPECT_EQ(actions, 1);
    EXPECT_FALSE(preset->IsAnimating());
}

TEST_F(TweenUIAnimationTest, MoveFromStartsAtThePointAndReturns) {
    MoveTo({-50, 40});
    preset->MoveAnimationType = Preset::MoveType::MOVE_FROM;
    s.Load();
    preset->DoAnimations();
    // The jump to the start point happens inside DoAnimations, before a frame has passed.
    EXPECT_EQ(Position(), glm::vec3(-50, 40, 7));
    s.Advance(1.1);
    EXPECT_EQ(Position(), glm::vec3(1, 2, 7));
}

TEST_F(TweenUIAnimationTest, PingPongSwitchesObjectOffAfterLimitAndOnlyThenCompletes) {
    auto& victim = s.Create("Victim");
    MoveTo({10, 20}, Preset::LoopType::PingPong);
    preset->DisableAfterNumLoops = 2;
    preset->DisableAfterNumLoopsObject = &victim;
    s.Load();
    preset->DoAnimations();
    s.Advance(3.9);  // three passes end
    EXPECT_TRUE(victim.activeSelf());
    EXPECT_EQ(actions, 0);
    // The counter starts at -1, so three passes give 2, which does not exceed the limit of 2; the
    // fourth goes beyond it, switches the object off and ends the loop.
    EXPECT_EQ(preset->currentNumLoops, 2);
    s.Advance(0.2);  // the fourth
    EXPECT_FALSE(victim.activeSelf());
    EXPECT_EQ(actions, 1);
    EXPECT_FALSE(preset->IsAnimating());
}

TEST_F(TweenUIAnimationTest, EveryTweenOfARunCountsAPass) {
    auto& victim = s.Create("Victim");
    MoveTo({10, 20});
    preset->ScaleAnimation = true;
    preset->ScaleTo = {2, 3};
    preset->ScaleLoopType = Preset::LoopType::None;
    preset->DisableAfterNumLoops = 0;
    preset->DisableAfterNumLoopsObject = &victim;
    s.Load();
    preset->DoAnimations();
    s.Advance(1.1);
    // Move and scale each add a pass: -1 + 2 = 1, which is above the limit of 0, so the object
    // goes off. The completion action still fires once for the whole run.
    EXPECT_EQ(preset->currentNumLoops, 1);
    EXPECT_FALSE(victim.activeSelf());
    EXPECT_EQ(actions, 1);
    EXPECT_EQ(item->transform().localScale(), glm::vec3(2, 3, 1));
}

TEST_F(TweenUIAnimationTest, EnablingRunsTheAlphaFadeOfTheCanvasGroup) {
    preset->AnimationsActivatedOn = Preset::ActivationType::ON_ENABLE;
    preset->AlphaAnimation = true;
    preset->AlphaFrom = 0.8f;
    preset->AlphaTo = 0.2f;
    s.Load();
    EXPECT_TRUE(preset->IsAnimating());
    EXPECT_FLOAT_EQ(group->alpha, 0.8f);
    s.Advance(0.5);
    EXPECT_GT(group->alpha, 0.2f);
    EXPECT_LT(group->alpha, 0.8f);
    s.Advance(0.6);
    EXPECT_FLOAT_EQ(group->alpha, 0.2f);
    EXPECT_EQ(actions, 1);
}

TEST_F(TweenUIAnimationTest, DisablingRestoresPositionScaleAndAlpha) {
    MoveTo({10, 20});
    preset->AlphaAnimation = true;
    preset->ScaleAnimation = true;
    preset->ScaleTo = {3, 3};
    s.Load();
    preset->DoAnimations();
    // Half a second leaves the run unfinished, so the values checked below have to come from what
    // was saved beforehand.
    s.Advance(0.5);
    item->SetActive(false);
    EXPECT_EQ(Position(), glm::vec3(1, 2, 7));
    EXPECT_EQ(item->transform().localScale(), glm::vec3(1));
    EXPECT_FLOAT_EQ(group->alpha, 1.f);
    EXPECT_FALSE(preset->IsAnimating());
    // Back to its starting value, so the next run counts from the beginning.
    EXPECT_EQ(preset->currentNumLoops, -1);
}

TEST_F(TweenUIAnimationTest, OnlyTheFirstPresetOnAnObjectRestoresThePlace) {
    preset->ScaleAnimation = true;  // no move: this one saves nothing
    auto* second = item->AddComponent<Preset>();
    second->AnimationsActivatedOn = Preset::ActivationType::CALLED_EXTERNALLY;
    second->MoveAnimation = true;
    second->MoveToPosition = {10, 20};
    second->MoveLoopType = Preset::LoopType::None;
    s.Load();
    second->DoAnimations();
    s.Advance(1.1);
    item->SetActive(false);
    // The second preset moved the item but does not put it back, so the target position stays.
    EXPECT_EQ(Position(), glm::vec3(10, 20, 7));
}

TEST_F(TweenUIAnimationTest, AnchorOverrideKeepsTheWorldPosition) {
    auto& canvas = s.scene().CreateGameObject<ui::RectTransform>("Canvas");
    auto& panel = s.scene().CreateGameObject<ui::RectTransform>("Panel", &canvas.transform());
    static_cast<ui::RectTransform&>(canvas.transform()).SetSizeDelta({400, 800});
    auto* rect = static_cast<ui::RectTransform*>(&panel.transform());
    rect->SetAnchoredPosition({30, 40});
    auto* p = panel.AddComponent<Preset>();
    p->AnimationsActivatedOn = Preset::ActivationType::CALLED_EXTERNALLY;
    p->MoveAnimation = true;
    p->MoveInLocalSpace = true;
    // The delay holds the move back, so the checks see the anchor change alone.
    p->Delay = 5;
    p->OverrideMoveToAnchors = true;
    p->AnchorMin = {0, 0};
    p->AnchorMax = {0, 0};
    s.Load();
    glm::vec3 before = rect->position();
    p->DoAnimations();
    EXPECT_EQ(rect->anchorMin(), glm::vec2(0, 0));
    EXPECT_EQ(rect->anchorMax(), glm::vec2(0, 0));
    EXPECT_EQ(rect->position(), before);
    // The anchors go from the centre of a 400 by 800 parent to its (0, 0) corner, so half the
    // parent's size is added: 30 + 200 = 230 and 40 + 400 = 440.
    EXPECT_EQ(rect->anchoredPosition(), glm::vec2(230, 440));
}

// Triggers from another object run the preset at their first firing only, until the item is enabled again.
class TweenUIAnimationTriggerTest : public TweenUIAnimationTest {
protected:
    void SetUp() override {
        TweenUIAnimationTest::SetUp();
        source = &s.Create("Source");
        preset->ActivatedOnObject = source;
        preset->ScaleAnimation = true;
        preset->ScaleTo = {2, 2};
        preset->ScaleLoopType = Preset::LoopType::None;
        preset->Time = 0.1f;
    }
    // Fires the trigger and reports whether the preset ran.
    bool FireRuns(const std::function<void()>& fire) {
        // Clears the last run's result; otherwise a trigger that did nothing would still find the
        // target scale.
        item->transform().SetLocalScale(glm::vec3(1));
        fire();
        // Twice the preset's 0.1 s, so a run has finished.
        s.Advance(0.2);
        return item->transform().localScale() == glm::vec3(2, 2, 1);
    }
    engine::GameObject* source = nullptr;
};

TEST_F(TweenUIAnimationTriggerTest, AnimationAndSoundMoveOutRunsOncePerEnabling) {
    auto* aas = source->AddComponent<AnimationAndSound>();
    preset->AnimationsActivatedOn = Preset::ActivationType::ON_AAS_ANIMATE_OUT;
    s.Load();
    auto fire = [&] { aas->OnStartingAnimateOut.Raise(); };
    EXPECT_EQ(preset->refAAS, aas);
    EXPECT_TRUE(FireRuns(fire));
    EXPECT_FALSE(FireRuns(fire));
    item->SetActive(false);
    // Enabling again arms the trigger for one more run.
    item->SetActive(true);
    EXPECT_TRUE(FireRuns(fire));
}

TEST_F(TweenUIAnimationTriggerTest, ButtonClickRunsOncePerEnabling) {
    auto* button = source->AddComponent<ui::Button>();
    preset->AnimationsActivatedOn = Preset::ActivationType::ON_BUTTON_CLICK;
    s.Load();
    item->SetActive(false);
    item->SetActive(true);  // enabling again does not add a second listener
    EXPECT_EQ(button->onClick.Count(), 1u);
    auto fire = [&] { button->onClick.Raise(); };
    EXPECT_TRUE(FireRuns(fire));
    EXPECT_FALSE(FireRuns(fire));
}

TEST_F(TweenUIAnimationTriggerTest, PointerReleaseOnTheItemRunsAtEveryRelease) {
    // Without a source object, the preset's own pointer handler is the trigger, called here
    // directly.
    preset->ActivatedOnObject = nullptr;
    preset->AnimationsActivatedOn = Preset::ActivationType::ON_BUTTON_CLICK;
    s.Load();
    ui::PointerEventData release;
    auto fire = [&] { preset->OnPointerUp(release); };
    EXPECT_TRUE(FireRuns(fire));
    EXPECT_TRUE(FireRuns(fire));
}

}  // namespace
}  // namespace zelto::test
