#include "app/SceneAR.h"
#include "core/AnimationAndSound.h"
#include "core/Buttons.h"
#include "core/PressHandler.h"
#include "tests/support/SteppedScene.h"
#include "ui/CanvasGroup.h"
#include "ui/Image.h"
#include "ui/PointerEventData.h"

#include <gtest/gtest.h>

namespace zelto::test {
namespace {

// The assembled scene "AR" itself, without a session: what its scene values make of its buttons.
class SceneARTest : public ::testing::Test {
protected:
    SceneARTest() : scene(app::BuildSceneAR(s.engine())) { s.Advance(1); }
    PressHandler* Button(BUTTONENUM group) const {
        auto* buttons = scene.hub->ButtonScript();
        return buttons ? buttons->GetButtonByPressHandler(group) : nullptr;
    }

    SteppedScene s;
    app::SceneAR scene;
};

TEST_F(SceneARTest, AHeldButtonStaysDimmedAndComesBackOnRelease) {
    auto* menu = Button(BUTTONENUM::MENUVIEW);
    ASSERT_TRUE(menu);
    auto* look = menu->gameObject().GetComponent<ui::CanvasGroup>();
    auto* picture = menu->gameObject().GetComponent<ui::Image>();
    ui::PointerEventData touch;
    menu->OnPointerDown(touch);
    s.Advance(1);
    EXPECT_FLOAT_EQ(look->alpha, 0.5f);
    EXPECT_FLOAT_EQ(picture->color.a, 0.5f);
    EXPECT_TRUE(menu->gameObject().activeInHierarchy());
    menu->OnPointerUp(touch);
    s.Advance(1);
    EXPECT_FLOAT_EQ(look->alpha, 1.f);
    EXPECT_FLOAT_EQ(picture->color.a, 1.f);
}

TEST_F(SceneARTest, TheInterruptionViewHasItsContinueAndCloseButtons) {
    for (auto group : {BUTTONENUM::CONTINUE, BUTTONENUM::CLOSEBUTTON}) {
        auto* button = Button(group);
        ASSERT_TRUE(button) << static_cast<int>(group);
        ASSERT_TRUE(button->_anim);
        EXPECT_FALSE(button->gameObject().activeInHierarchy()) << "waits off screen";
    }
}

}  // namespace
}  // namespace zelto::test
