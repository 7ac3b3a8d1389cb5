/*
 * Checks the sets of main buttons, the two-state swap button and the bar that spreads buttons
 * across the screen. The main fixture has a floating and a live set whose members slide in and
 * out, and the tests switch the sets, let the moves finish and ask each animation whether it is
 * in. The swap button is judged by the pictures it hands to its image and its button component.
 * The bar is judged by the positions it gives its items once the scene has started.
 */
#include "core/AnimationAndSound.h"
#include "core/ButtonBarBehaviour.h"
#include "core/ButtonSwapBehaviour.h"
#include "core/Buttons.h"
#include "core/PressHandler.h"
#include "engine/Application.h"
#include "engine/Texture2D.h"
#include "tests/support/SlidingPanel.h"
#include "tests/support/SteppedScene.h"
#include "ui/Button.h"
#include "ui/Canvas.h"
#include "ui/CanvasGroup.h"
#include "ui/Image.h"
#include "ui/RectTransform.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace zelto::test {
namespace {

// Two floating-state buttons (the second keeps its animation on a child) and two live buttons, all
// moving in and out over 0.25 s.
class ButtonsTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto& sets = s.Create("Buttons");
        buttons = sets.AddComponent<Buttons>();
        floatA = Animated(s.Create("Float A", &sets), false);
        auto& floatB = s.Create("Float B", &sets);
        floatBAnim = Animated(s.Create("Float B Picture", &floatB), false);
        // The empty entry in the middle of both lists is intended: each method that walks them has
        // to pass over it, and the later positions must not shift.
        buttons->_floating = {&floatA->gameObject(), nullptr, &floatB};
        liveA = Animated(s.Create("Live A", &sets), true);
        liveB = Animated(s.Create("Live B", &sets), true);
        buttons->_nonFloating = {liveA, nullptr, liveB};
        s.Load();
        s.StepFrames(1);
    }

    AnimationAndSound* Animated(engine::GameObject& go, bool onScreen) {
        return SlidingPanel(go, onScreen, 300, 0.25f);
    }
    // Twice the move time of 0.25 s, so a started move has ended.
    void Settle() { s.Advance(0.5); }
    bool FloatingIn() const { return floatA->IsIn() && floatBAnim->IsIn(); }
    // Not the opposite of FloatingIn: when just one of the two buttons is in, both helpers give
    // false, so a set that moved only partly fails either check.
    bool FloatingOut() const { return !floatA->IsIn() && !floatBAnim->IsIn(); }
    bool LiveIn() const { return liveA->IsIn() && liveB->IsIn(); }
    bool LiveOut() const { return !liveA->IsIn() && !liveB->IsIn(); }

    SteppedScene s;
    Buttons* buttons = nullptr;
    AnimationAndSound *floatA = nullptr, *floatBAnim = nullptr, *liveA = nullptr, *liveB = nullptr;
};

TEST_F(ButtonsTest, StartFindsEachFloatingButtonsAnimationAndKeepsEmptyEntries) {
    ASSERT_EQ(buttons->_floatAnim.size(), 3u);
    EXPECT_EQ(buttons->_floatAnim[0].get(), floatA);
    // The result keeps its empty place, so index 2 in the animation list still belongs to index 2
    // in the button list.
    EXPECT_EQ(buttons->_floatAnim[1].get(), nullptr);
    EXPECT_EQ(buttons->_floatAnim[2].get(), floatBAnim);
}

TEST_F(ButtonsTest, TheFloatingAndTheLiveFlagsHaveOppositeSenses) {
    buttons->EnableOnlyFloatingButtons(true);
    // True brings the floating buttons in but sends the live ones out, so equal arguments to the
    // two calls have opposite effects.
    buttons->EnableOnlyLiveButtons(true, true);
    Settle();
    EXPECT_TRUE(FloatingIn());
    EXPECT_TRUE(LiveOut());

    buttons->EnableOnlyLiveButtons(false, true);
    Settle();
    EXPECT_TRUE(LiveIn());
    EXPECT_TRUE(FloatingIn()) << "the live flag leaves the floating buttons alone";
}

TEST_F(ButtonsTest, TheFloatingStateSwapsTheSetsAndHideAllTakesEveryButtonOut) {
    buttons->EnableFloatingStateButtons(true, true);
    // One frame lets the moves get under way before the question is asked.
    s.StepFrames(1);
    EXPECT_TRUE(buttons->AreButtonsAnimating());
    Settle();
    EXPECT_FALSE(buttons->AreButtonsAnimating());
    EXPECT_TRUE(FloatingIn());
    EXPECT_TRUE(LiveOut());

    buttons->EnableFloatingStateButtons(false, true);
    Settle();
    EXPECT_TRUE(FloatingOut());
    EXPECT_TRUE(LiveIn());

    // At this point only the live set is in. Bringing the floating one in as well gives HideAll
    // something to take out in both sets.
    buttons->EnableOnlyFloatingButtons(true);
    Settle();
    buttons->HideAll();
    Settle();
    EXPECT_TRUE(FloatingOut());
    EXPECT_TRUE(LiveOut());
}

TEST_F(ButtonsTest, AMovingButtonWhoseObjectIsInactiveDoesNotCount) {
    buttons->EnableOnlyLiveButtons(true, true);
    // The moves have been started, and both moving buttons are then switched off before they can
    // finish; the answer must be false although their moves never ended.
    liveA->gameObject().SetActive(false);
    liveB->gameObject().SetActive(false);
    EXPECT_FALSE(buttons->AreButtonsAnimating());
}

TEST_F(ButtonsTest, ShowNFActivatesTheLiveButtonsAtTheGivenPositions) {
    liveA->gameObject().SetActive(false);
    liveB->gameObject().SetActive(false);
    // Position 2 is the second live button. Position 0 is not in the list, so the first one stays
    // inactive.
    buttons->ShowNF({2, 1, 7, -1});  // 1 is an empty entry, 7 and -1 lie outside
    EXPECT_FALSE(liveA->gameObject().activeSelf());
    EXPECT_TRUE(liveB->gameObject().activeSelf());
}

TEST_F(ButtonsTest, HideOnRecordTakesOutTheButtonsWithAnAnimation) {
    auto& bare = s.Create("Bare", &buttons->gameObject());
    // The list mixes a button that can move, one without an animation and an empty entry. Only the
    // first can be taken out, and the other two must not stop the call.
    buttons->_hideOnRecord = {&liveA->gameObject(), &bare, nullptr};
    buttons->HideOnRecord();
    Settle();
    EXPECT_TRUE(liveA->animatedOut);
    EXPECT_FALSE(liveB->animatedOut);
}

TEST_F(ButtonsTest, FindsAPressHandlerByGroupAlsoOnAnInactiveButton) {
    // The handler sits on a child of the button, and the button is switched off below, so the
    // search has to go down the tree and include inactive objects.
    auto& reload = s.Create("Reload", &liveB->gameObject());
    auto* handler = reload.AddComponent<PressHandler>();
    handler->_group = BUTTONENUM::RELOAD;
    liveB->gameObject().SetActive(false);
    EXPECT_EQ(buttons->GetButtonByPressHandler(BUTTONENUM::RELOAD), handler);
    EXPECT_EQ(buttons->GetButtonByPressHandler(BUTTONENUM::CONTINUE), nullptr);
}

class ButtonSwapBehaviourTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto& go = s.Create("Swap");
        image = go.AddComponent<ui::Image>();
        button = go.AddComponent<ui::Button>();
        swap = go.AddComponent<ButtonSwapBehaviour>();
        swap->_activeSprite = on;
        swap->_inactiveSprite = off;
        swap->_disabledSprite = disabled;
        // Set before loading, so that the first picture is already the one for the on state.
        swap->_isOn = true;
        s.Load();
        s.StepFrames(1);
    }

    SteppedScene s;
    // Three separate textures of equal size: the checks compare pointers, so the contents don't
    // matter.
    std::shared_ptr<engine::Texture2D> on = std::make_shared<engine::Texture2D>(1, 1);
    std::shared_ptr<engine::Texture2D> off = std::make_shared<engine::Texture2D>(1, 1);
    std::shared_ptr<engine::Texture2D> disabled = std::make_shared<engine::Texture2D>(1, 1);
    ui::Image* image = nullptr;
    ui::Button* button = nullptr;
    ButtonSwapBehaviour* swap = nullptr;
};

TEST_F(ButtonSwapBehaviourTest, ShowsItsStateAndPreviewsTheOtherWhilePressed) {
    EXPECT_EQ(image->sprite, on);
    // The pressed picture is the one for the state that a press would lead to, so it has to change
    // along with each toggle.
    EXPECT_EQ(button->spriteState.pressedSprite, off);
    EXPECT_EQ(button->spriteState.highlightedSprite, off);
    EXPECT_EQ(button->spriteState.disabledSprite, disabled);
    swap->ToggleButton();
    EXPECT_FALSE(swap->IsOn());
    EXPECT_EQ(image->sprite, off);
    EXPECT_EQ(button->spriteState.pressedSprite, on);
}

TEST_F(ButtonSwapBehaviourTest, AButtonThatCannotBePressedKeepsItsStateAndPicture) {
    swap->DisableButton(true);
    EXPECT_TRUE(swap->IsDisabled());
    // Both forms are tried, the one with a given state and the one that flips. Each must be
    // refused, since two accepted calls would also end in the on state only by luck: false, then
    // back to true.
    swap->ToggleButton(false);
    swap->ToggleButton();
    EXPECT_TRUE(swap->IsOn());
    EXPECT_EQ(image->sprite, on);
    swap->DisableButton(false);
    swap->ToggleButton(false);
    EXPECT_FALSE(swap->IsOn());
}

TEST(ButtonBarBehaviourTest, SpreadsTheButtonsEvenlyBetweenTheOuterOffsets) {
    SteppedScene s;
    auto& canvasObject = s.scene().CreateGameObject<ui::RectTransform>("Canvas");
    canvasObject.AddComponent<ui::Canvas>();
    auto* bar = s.Create("Bar").AddComponent<ButtonBarBehaviour>();
    bar->_outerButtonsOffset = 0.1f;
    std::vector<ui::RectTransform*> items;
    for (int i = 0; i < 5; ++i) {
        auto& go =
            s.scene().CreateGameObject<ui::RectTransform>("Item " + std::to_string(i), &canvasObject.transform());
        auto* rt = static_cast<ui::RectTransform*>(&go.transform());
        // Every item gets its own height, from 0 to 160 in steps of 40, so that a bar that also
        // changed y would be noticed.
        rt->SetAnchoredPosition({0, 40.f * static_cast<float>(i)});
        items.push_back(rt);
    }
    // The heights are read before the scene is loaded, because the bar places the items when it
    // starts.
    std::vector<float> ys;
    for (auto* rt : items) ys.push_back(rt->position().y);
    bar->_buttons.assign(items.begin(), items.end());
    s.Load();
    s.StepFrames(1);

    const float w = static_cast<float>(engine::Screen::width);
    // The outer items sit at 0.1 and 0.9 of the width. The 0.8 between them is shared by four
    // gaps, which gives steps of 0.2.
    const float expected[] = {0.1f * w, 0.3f * w, 0.5f * w, 0.7f * w, 0.9f * w};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(items[i]->position().x, expected[i], 0.01f);
        EXPECT_FLOAT_EQ(items[i]->position().y, ys[i]);
    }
}

}  // namespace
}  // namespace zelto::test
