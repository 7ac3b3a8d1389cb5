/*
 * Checks that ImageSwap keeps one of two images visible and that the button's targetGraphic
 * follows the visible one.
 */
#include "core/ImageSwap.h"
#include "tests/support/SteppedScene.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/RectTransform.h"

#include <gtest/gtest.h>

namespace zelto::test {
namespace {

TEST(ImageSwapTest, ShowsTheTargetGraphicAndSwapsToTheOther) {
    SteppedScene s;
    auto& go = s.scene().CreateGameObject<ui::RectTransform>("Sound Button");
    auto* on = go.AddComponent<ui::Image>();
    auto* off = s.scene().CreateGameObject<ui::RectTransform>("Off", &go.transform()).AddComponent<ui::Image>();
    auto* button = go.AddComponent<ui::Button>();
    // The child image is the target here, so loading has to switch off the image on the button
    // itself.
    button->targetGraphic = off;
    go.AddComponent<ImageSwap>();
    s.Load();
    EXPECT_FALSE(on->enabled());
    EXPECT_TRUE(off->enabled());

    go.GetComponent<ImageSwap>()->Swap();
    EXPECT_TRUE(on->enabled());
    EXPECT_FALSE(off->enabled());
    EXPECT_EQ(button->targetGraphic.get(), on);
    // A second swap returns to the start, so the pair simply alternates.
    go.GetComponent<ImageSwap>()->Swap();
    EXPECT_TRUE(off->enabled());
    EXPECT_EQ(button->targetGraphic.get(), off);
}

}  // namespace
}  // namespace zelto::test
