/*
 * Builds the AR scene on a stepped engine and checks how its objects are wired and how they react.
 * The fixture assembles the scene anew for each test. A test then finds its objects by button
 * group or by type, drives them with touches or toggles where needed, steps the engine and reads
 * the resulting state.
 */
#include "app/SceneAR.h"
#include "core/AnimationAndSound.h"
#include "core/Buttons.h"
#include "core/PressHandler.h"
#include "engagement/CountryDropdown.h"
#include "engine/Instantiate.h"
#include "engine/Assets.h"
#include "multiuser/MultiZelto.h"
#include "multiuser/MultiZeltoTransformable.h"
#include "multiuser/MultizeltoCloudAnchorController.h"
#include "multiuser/MultizeltoViews.h"
#include "multiuser/NearbyDevices.h"
#include "multiuser/SyncedState.h"
#include "placement/ExternalAssetController.h"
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
    // Members are initialised in declaration order, so s and its engine exist before BuildSceneAR
    // uses them, and scene is destroyed before s. Moving scene above s would break both.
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
    // Time has to pass before the values are read: the dimming must hold for as long as the finger
    // is down, not only at the press.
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

// Templates are assets: no search of the scene, inactive objects included, meets one.
TEST_F(SceneARTest, TemplatesAreKeptOutsideTheScene) {
    auto& sceneAR = s.scene();
    EXPECT_EQ(sceneAR.FindObjectOfType<MultiZeltoAnchor>(true), nullptr);
    EXPECT_TRUE(sceneAR.FindObjectsOfType<MultiZeltoTransformable>(true).empty());
    EXPECT_TRUE(sceneAR.FindObjectsOfType<NearbyDeviceSelector>(true).empty());
    auto* placement = sceneAR.FindObjectOfType<ExternalAssetController>(true);
    ASSERT_TRUE(placement && placement->Poc);
    EXPECT_TRUE(engine::Assets::IsAsset(*placement->Poc));
    auto* anchors = sceneAR.FindObjectOfType<MultizeltoCloudAnchorController>(true);
    ASSERT_TRUE(anchors && anchors->_anchorTemplate);
    EXPECT_TRUE(engine::Assets::IsAsset(*anchors->_anchorTemplate));
}

// The views that both phones leave together: a hidden waiting button each, and the next views that the
// scene gives.
TEST_F(SceneARTest, TheSynchronisedViewsHaveWaitingButtonsAndTheirNextViews) {
    auto& sceneAR = s.scene();
    auto views = sceneAR.FindObjectsOfType<SyncedState>(true);
    // The exact count also keeps the loop from passing on an empty result; a fifth synchronised
    // view needs this number changed.
    ASSERT_EQ(views.size(), 4u);
    for (auto* view : views) {
        ASSERT_TRUE(view->WaitingBottomButton) << view->TypeName();
        // activeSelf reads the button's own flag. activeInHierarchy would be false under an
        // inactive view whatever the button's flag was, and so would prove nothing here.
        EXPECT_FALSE(view->WaitingBottomButton->activeSelf()) << view->TypeName();
        EXPECT_TRUE(view->WaitingBottomButton->transform().IsChildOf(view->transform())) << view->TypeName();
    }
    auto* sideBySide = sceneAR.FindObjectOfType<MPSideBySideExplanationView>(true);
    ASSERT_TRUE(sideBySide && sideBySide->NextView);
    EXPECT_EQ(sideBySide->NextView->TypeName(), "MPSideBySideExplanationTwo");
    auto* scanning = sceneAR.FindObjectOfType<MPScanningExplanationView>(true);
    ASSERT_TRUE(scanning && scanning->NextView);
    EXPECT_EQ(scanning->NextView->TypeName(), "MPScanningOrderView");
    auto* found = sceneAR.FindObjectOfType<MPDeviceFoundView>(true);
    ASSERT_TRUE(found && found->ViewportImage);
    EXPECT_FALSE(found->ViewportImage->enabled()) << "shown while the view is";
}

// The settings screen's market list closed again after a pick shows its header alone: with the content
// back at its top, the rows lie below the list's frame.
TEST_F(SceneARTest, TheMarketListClosedAfterAPickShowsOnlyItsHeader) {
    auto* list = s.scene().FindObjectOfType<CountryDropdown>(true);
    ASSERT_TRUE(list && list->_dropdownItemPrefab && list->_content && list->_defaultDropdownItem);
    for (int i = 0; i < 3; ++i) engine::Instantiate(*list->_dropdownItemPrefab, list->_content.get()).SetActive(true);
    // The first toggle opens the list and the second closes it, each with a frame to take effect;
    // the assertion on ContentVisible confirms that it ended closed.
    list->ToggleVisible();
    s.StepFrames(1);
    list->ToggleVisible();
    s.StepFrames(1);
    ASSERT_FALSE(list->ContentVisible());
    ui::Rect frame = list->_viewport->GetScreenRect();
    for (auto* row : list->_content->children()) {
        ui::Rect r = static_cast<ui::RectTransform*>(row)->GetScreenRect();
        // y grows upwards, so y plus height is a row's top edge, and it may stand at most one unit
        // above the frame's bottom. With the frame's y at 300, a row at y 200 of height 100 tops
        // out at 300 and passes; one at y 210 reaches 310 and fails the limit of 301.
        EXPECT_LE(r.y + r.height, frame.y + 1) << "a row below the closed frame";
    }
}

}  // namespace
}  // namespace zelto::test
