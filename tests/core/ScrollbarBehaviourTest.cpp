/*
 * Checks scroll arrows on a strip: an arrow and its fade image become visible with the scroll
 * position, and holding an arrow scrolls at a steady speed until it is let go or the end is
 * reached.
 */
#include "core/ScrollbarBehaviour.h"
#include "tests/support/SteppedScene.h"
#include "ui/Image.h"
#include "ui/RectTransform.h"
#include "ui/ScrollRect.h"

#include <gtest/gtest.h>

namespace zelto::test {
namespace {

TEST(ScrollbarBehaviourTest, LeftArrowFadesInOverTheFirstItemAndScrollsWhileHeld) {
    SteppedScene s;
    auto& view = s.scene().CreateGameObject<ui::RectTransform>("Strip");
    view.GetComponent<ui::RectTransform>()->SetSizeDelta({200, 50});
    auto* scroll = view.AddComponent<ui::ScrollRect>();
    auto& content = s.scene().CreateGameObject<ui::RectTransform>("Content", &view.transform());
    content.GetComponent<ui::RectTransform>()->SetSizeDelta({800, 50});
    scroll->content = content.GetComponent<ui::RectTransform>();
    // The number of items sets the width of the fade zone: four items give 1 / 4 = 0.25.
    for (int i = 0; i < 4; ++i) s.scene().CreateGameObject<ui::RectTransform>("Item", &content.transform());
    auto* bar = view.AddComponent<ScrollbarBehaviour>();
    bar->_scrollRect = scroll;
    bar->_scrollMultiplier = 100;
    ui::Image* images[4];
    const char* names[] = {"ArrowL", "FadeL", "ArrowR", "FadeR"};
    for (int i = 0; i < 4; ++i) images[i] = s.Create(names[i]).AddComponent<ui::Image>();
    bar->_scrollArrowLeft = images[0];
    bar->_scrollFadeLeft = images[1];
    bar->_scrollArrowRight = images[2];
    bar->_scrollFadeRight = images[3];
    s.Load();
    s.StepFrames(1);
    EXPECT_FLOAT_EQ(bar->_edgetrigger, 0.25f);
    EXPECT_FLOAT_EQ(scroll->horizontalNormalizedPosition, -0.1f);

    // Half of the 0.25 zone, so the arrow and its fade image must both stand at alpha 0.125 / 0.25
    // = 0.5.
    scroll->horizontalNormalizedPosition = 0.125f;
    bar->OnScrolled();
    EXPECT_TRUE(images[0]->gameObject().activeSelf());
    EXPECT_FLOAT_EQ(images[0]->color.a, 0.5f);
    EXPECT_FLOAT_EQ(images[1]->color.a, 0.5f);

    bar->OnArrowLeftPress();
    s.Advance(1);
    EXPECT_NEAR(scroll->horizontalNormalizedPosition, 0.125f + 0.5f, 1e-2);  // 100 / 200 per second
    bar->OnArrowLeave();

    // The right arrow is held when the position reaches 0. There the left arrow and its fade must
    // be switched off, and the right scroll has to stop by itself, without OnArrowLeave being
    // called.
    bar->OnArrowRightPress();
    scroll->horizontalNormalizedPosition = 0;
    bar->OnScrolled();
    EXPECT_FALSE(images[0]->gameObject().activeSelf());
    EXPECT_FALSE(images[1]->gameObject().activeSelf());
    EXPECT_FALSE(bar->_scrollRight);
}

}  // namespace
}  // namespace zelto::test
