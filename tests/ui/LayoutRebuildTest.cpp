/*
 * Checks when and how often vertical and horizontal layout groups place their children. The
 * fixture builds a canvas with one list, top padding 5 and spacing 10, and steps a frame so that
 * the first layout is done. Tests then change the hierarchy or sizes and read positions after a
 * frame or a forced update. A group that disturbs another layout from within its own pass checks
 * that rebuilds don't nest or loop.
 */
#include "engine/Scene.h"
#include "tests/support/SteppedScene.h"
#include "ui/Canvas.h"
#include "ui/LayoutGroup.h"
#include "ui/LayoutRebuilder.h"
#include "ui/RectTransform.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zelto::test {
namespace {

using ui::RectTransform;

// A group that, while it is laid out, disturbs another layout and asks for an immediate update.
class MeddlingGroup : public ui::VerticalLayoutGroup {
    ENGINE_COMPONENT(MeddlingGroup)

public:
    // The item to disturb; while it is null the group behaves like a plain vertical one.
    RectTransform* other = nullptr;
    int passes = 0;
    void SetLayout() override {
        // Counted before the layout, so a nested call would show up in the number too.
        ++passes;
        VerticalLayoutGroup::SetLayout();
        if (other) {
            // One unit more on each pass, so the item's height tells how many passes have touched
            // it.
            other->SetSizeDelta(other->sizeDelta() + glm::vec2(0, 1));
            // Called while a rebuild is running, where laying out at once would re-enter the
            // layout.
            ui::Canvas::ForceUpdateCanvases();
        }
    }
};

// Tiles 50 high in this list start at 5, 65, 125 and so on: the padding, then 60 for each tile and
// its gap.
class LayoutRebuildTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto& go = s.scene().CreateGameObject<RectTransform>("Canvas");
        go.AddComponent<ui::Canvas>();
        canvas = static_cast<RectTransform*>(&go.transform());
        list = &Item("List", *canvas, {400, 1000});
        group = list->gameObject().AddComponent<ui::VerticalLayoutGroup>();
        group->spacing = 10;
        group->padding.top = 5;
        s.Load();
        // Gets the empty list's first layout out of the way, so that what a test sees later comes
        // from its own changes.
        s.StepFrames(1);
    }
    RectTransform& Item(const std::string& name, RectTransform& parent, glm::vec2 size) {
        auto& rt = static_cast<RectTransform&>(s.scene().CreateGameObject<RectTransform>(name, &parent).transform());
        rt.SetSizeDelta(size);
        return rt;
    }
    // The distance from the list's top edge to the item's top edge.
    static float Top(const RectTransform& rt) { return -rt.anchoredPosition().y - rt.rect().height * 0.5f; }

    SteppedScene s;
    RectTransform* canvas = nullptr;
    RectTransform* list = nullptr;
    ui::VerticalLayoutGroup* group = nullptr;
};

// One frame must be enough for the whole batch: the last tile has index 11 and starts at 5 + 660 =
// 665.
TEST_F(LayoutRebuildTest, TwelveTilesAddedInOneFrameHaveTheirPlacesAfterIt) {
    std::vector<RectTransform*> tiles;
    for (int i = 0; i < 12; ++i) tiles.push_back(&Item("Tile" + std::to_string(i), *list, {300, 50}));
    s.StepFrames(1);
    for (int i = 0; i < 12; ++i) EXPECT_FLOAT_EQ(Top(*tiles[i]), 5.f + 60.f * i) << i;
}

TEST_F(LayoutRebuildTest, DeactivatingRemovingReorderingAndResizingLayOutAgain) {
    std::vector<RectTransform*> tiles;
    for (int i = 0; i < 4; ++i) tiles.push_back(&Item("Tile" + std::to_string(i), *list, {300, 50}));
    s.StepFrames(1);

    tiles[1]->gameObject().SetActive(false);
    s.StepFrames(1);
    // The inactive tile takes neither height nor spacing, so the third one moves from 125 up to
    // 65.
    EXPECT_FLOAT_EQ(Top(*tiles[2]), 65.f);

    tiles[1]->gameObject().SetActive(true);
    tiles[0]->SetSizeDelta({300, 100});
    s.StepFrames(1);
    // The first tile is now 100 high: 5 + 100 + 10 = 115. Both changes are made in one frame and
    // answered by one layout.
    EXPECT_FLOAT_EQ(Top(*tiles[1]), 115.f);

    s.scene().Destroy(tiles[0]->gameObject());  // gone at the end of the frame, laid out in the next
    tiles[3]->SetAsFirstSibling();
    // Two frames, one for the removal and one for the layout that follows it. The order is then
    // tile 3, tile 1, tile 2.
    s.StepFrames(2);
    EXPECT_FLOAT_EQ(Top(*tiles[3]), 5.f);
    EXPECT_FLOAT_EQ(Top(*tiles[1]), 65.f);
}

// The row's height depends on its cell, and the list's height on the row. The row must be sized
// first: with its initial 10 the list would come to 5 + 10 + 10 + 50 = 75 instead of 145.
TEST_F(LayoutRebuildTest, AFitterTakesItsContentsSizeWithNestedGroups) {
    auto* fitter = list->gameObject().AddComponent<ui::ContentSizeFitter>();
    fitter->verticalFit = ui::ContentSizeFitter::FitMode::PreferredSize;
    auto& row = Item("Row", *list, {300, 10});
    auto* rowFitter = row.gameObject().AddComponent<ui::ContentSizeFitter>();
    rowFitter->verticalFit = ui::ContentSizeFitter::FitMode::PreferredSize;
    row.gameObject().AddComponent<ui::HorizontalLayoutGroup>();
    Item("Cell", row, {100, 80});
    Item("Tile", *list, {300, 50});
    s.StepFrames(1);
    EXPECT_FLOAT_EQ(row.rect().height, 80.f);
    EXPECT_FLOAT_EQ(list->rect().height, 5.f + 80.f + 10.f + 50.f);
}

// No frame is stepped here, so the positions can come only from the forced update.
TEST_F(LayoutRebuildTest, ForceUpdateCanvasesLaysOutAtOnce) {
    auto& a = Item("A", *list, {300, 50});
    auto& b = Item("B", *list, {300, 50});
    ui::Canvas::ForceUpdateCanvases();
    EXPECT_FLOAT_EQ(Top(a), 5.f);
    EXPECT_FLOAT_EQ(Top(b), 65.f);
}

TEST_F(LayoutRebuildTest, ARebuildTriggeredInsideARebuildWaitsForTheNextPass) {
    auto& otherList = Item("Other", *canvas, {400, 400});
    otherList.gameObject().AddComponent<ui::VerticalLayoutGroup>();
    auto& otherTile = Item("OtherTile", otherList, {100, 20});
    auto& meddlerList = Item("Meddler", *canvas, {400, 400});
    auto* meddler = meddlerList.gameObject().AddComponent<MeddlingGroup>();
    meddler->other = &otherTile;
    s.StepFrames(1);
    // Baselines taken after the first frame, because its passes have already made the other tile
    // taller.
    int passes = meddler->passes;
    EXPECT_GE(passes, 1);
    float height = otherTile.rect().height;

    // Each pass the meddler grows the other tile; that rebuild waits for the next frame, which lays
    // the other list out and does not return to the meddler.
    ui::LayoutRebuilder::MarkLayoutForRebuild(meddlerList);
    s.StepFrames(1);
    // Exactly one more pass: the forced update inside it did not run the meddler again.
    EXPECT_EQ(meddler->passes, passes + 1);
    EXPECT_FLOAT_EQ(otherTile.rect().height, height + 1);
    EXPECT_FALSE(ui::LayoutRebuilder::IsRebuilding());
    // More frames without a new mark must leave the count alone; a rebuild that kept marking its
    // source would raise it on each frame.
    s.StepFrames(2);
    EXPECT_EQ(meddler->passes, passes + 1);
}

}  // namespace
}  // namespace zelto::test
