/*
 * Checks how UI items are registered by name, anchored by preset and shifted by a safe-area
 * offset, and what sizes the browse grid and the safe area come out at. Each test gets its own
 * stepped scene holding a controller, while the item registry is static and is emptied before and
 * after it. The tests that register items load the scene first, and those on the offset and the
 * grid also step one frame before they look at the result.
 */
#include "core/SetCanvasBounds.h"
#include "core/UIController.h"
#include "engine/Scene.h"
#include "tests/support/SteppedScene.h"
#include "ui/LayoutGroup.h"
#include "ui/RectTransform.h"

#include <gtest/gtest.h>

namespace zelto::test {
namespace {

class UIControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The registry outlives the fixture's scene, so a name left over from an earlier test
        // would still count as taken.
        UIController::_uiItems.clear();
        UIController::_uiDictionary.clear();
        controller = s.Create("UIController").AddComponent<UIController>();
    }
    void TearDown() override {
        UIController::_uiItems.clear();
        UIController::_uiDictionary.clear();
    }
    // The object is created with a RectTransform as its transform, which is what makes the
    // downcast valid.
    ui::RectTransform& Item(const std::string& name) {
        return static_cast<ui::RectTransform&>(s.scene().CreateGameObject<ui::RectTransform>(name).transform());
    }

    SteppedScene s;
    UIController* controller = nullptr;
};

TEST_F(UIControllerTest, AnchorPresetsPlaceByTheirCorner) {
    struct Case {
        AnchorPresets preset;
        glm::vec2 anchor, position;
    } cases[] = {{AnchorPresets::AlignTopRight, {1, 1}, {-10, -20}},
                 {AnchorPresets::AlignMiddleLeft, {0, 0.5f}, {10, 0}},
                 {AnchorPresets::AlignBottomMiddle, {0.5f, 0}, {0, 20}},
                 {AnchorPresets::AlignCenter, {0.5f, 0.5f}, {0, 0}}};
    for (auto& c : cases) {
        auto& rt = Item("Item");
        // Offsets count inwards from the anchored edge, so 10, 20 at the top right becomes (-10,
        // -20). A centred axis drops its offset: AlignMiddleLeft keeps x = 10 but gets y = 0.
        UIController::SetAnchor(&rt, c.preset, 10, 20);
        EXPECT_EQ(rt.anchorMin(), c.anchor);
        EXPECT_EQ(rt.anchorMax(), c.anchor);
        EXPECT_EQ(rt.anchoredPosition(), c.position);
    }
}

TEST_F(UIControllerTest, ANameRegisteredTwicePlacesOnlyTheFirst) {
    s.Load();
    auto& first = Item("Save Room Button");
    auto& second = Item("Other");
    controller->AddItemToList("Save Room Button", &first, 10, 20, AnchorPresets::AlignTopLeft,
                              AnchorPresets::AlignTopLeft, 0, 0);
    auto item = controller->AddItemToList("Save Room Button", &second, 30, 40, AnchorPresets::AlignTopRight,
                                          AnchorPresets::AlignTopRight, 0, 0);
    EXPECT_EQ(UIController::GetUIItem("Save Room Button"), &first);
    EXPECT_EQ(first.anchoredPosition(), glm::vec2(10, -20));
    // The second item was not placed: its anchors are still at the centre instead of the (1, 1)
    // its preset would give.
    EXPECT_EQ(second.anchorMin(), glm::vec2(0.5f));
    // The caller still gets an item wrapping its own transform, although a lookup by the name
    // finds the first.
    EXPECT_EQ(item->uiTransform.get(), &second);
    UIController::RemoveItemFromList("Save Room Button");
    EXPECT_EQ(UIController::GetUIItem("Save Room Button"), nullptr);
}

TEST_F(UIControllerTest, ASafeOffsetHalvesIntoVerticalOffsetsKeepingTheirSign) {
    s.Load();
    s.StepFrames(1);
    auto plain =
        controller->AddItemToList("A", &Item("A"), 0, -30, AnchorPresets::AlignBottomLeft, AnchorPresets::None, 0, 0);
    auto padded = controller->AddItemToList("B", &Item("B"), 0, -30, AnchorPresets::AlignBottomLeft,
                                            AnchorPresets::None, 0, 1.5f);
    SetCanvasBounds::OnGetSafeOffset.Raise(0);
    EXPECT_EQ(plain->offset.y, -30);
    SetCanvasBounds::OnGetSafeOffset.Raise(80);
    // The offset of 80 halves to 40 and takes the sign of the -30 it replaces, giving -40. The
    // last argument scales it, 40 * 1.5 = 60, hence -60 below, while 0 there leaves it unscaled.
    EXPECT_EQ(plain->offset.y, -40);
    EXPECT_EQ(padded->offset.y, -60);
    EXPECT_EQ(plain->uiTransform->anchoredPosition(), glm::vec2(0, -40));
}

TEST_F(UIControllerTest, TheBrowseGridHasTwoColumnsOfCellsScaledFromTheBrowseWidth) {
    auto& browse = Item("Browse");
    browse.SetSizeDelta({750, 1334});
    controller->_browse = &browse;
    controller->_grid = browse.gameObject().AddComponent<ui::GridLayoutGroup>();
    s.Load();
    s.StepFrames(1);
    // Two cells of 330 cover 660 of the 750 width and leave 90 free.
    EXPECT_EQ(controller->_grid->cellSize, glm::vec2(330, 500));
    EXPECT_EQ(controller->_grid->constraintCount, 2);
}

TEST_F(UIControllerTest, TheSafeAreaIsTheWholeScreen) {
    auto& panel = Item("Panel");
    auto* bounds = panel.gameObject().AddComponent<SetCanvasBounds>();
    bounds->panel = &panel;
    s.Load();
    bounds->ApplySafeArea(SetCanvasBounds::GetSafeArea());
    EXPECT_EQ(panel.anchorMin(), glm::vec2(0, 0));
    EXPECT_EQ(panel.anchorMax(), glm::vec2(1, 1));
    EXPECT_EQ(bounds->GetSafeOffset(), 0);
    EXPECT_TRUE(UIController::IsIphone());
}

}  // namespace
}  // namespace zelto::test
