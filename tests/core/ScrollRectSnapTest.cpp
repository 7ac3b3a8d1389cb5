/*
 * Checks a carousel that comes to rest on one item after a drag. The items' snap points are spread
 * evenly over the normalized scroll range from 0 to 1; a drag or SetIndex chooses an index, and
 * the scroll position then glides to its point over the following frames. The tests use no
 * touches: they set the scroll position and call the drag handlers themselves, then read the index
 * at once or the position after a wait.
 */
#include "core/ScrollRectSnap.h"
#include "tests/support/SteppedScene.h"
#include "ui/LayoutGroup.h"
#include "ui/RectTransform.h"
#include "ui/ScrollRect.h"

#include <gtest/gtest.h>

#include <vector>

namespace zelto::test {
namespace {

class ScrollRectSnapTest : public ::testing::Test {
protected:
    void Build(int items, bool wrapAround = false) {
        auto& go = s.scene().CreateGameObject<ui::RectTransform>("Carousel");
        go.GetComponent<ui::RectTransform>()->SetSizeDelta({300, 200});
        scroll = go.AddComponent<ui::ScrollRect>();
        scroll->vertical = false;
        snap = go.AddComponent<ScrollRectSnap>();
        snap->_wrapAround = wrapAround;
        // The flick tests depend on this cutoff: a speed of 500 lies above it and one of 50 below.
        snap->_inertiaCutoffMagnitude = 100;
        for (int i = 0; i < items; ++i) {
            auto& item = s.scene().CreateGameObject<ui::RectTransform>("Item", &go.transform());
            // Overwritten on each pass, so it ends up pointing at the last item's layout element.
            element = item.AddComponent<ui::LayoutElement>();
            snap->_items.emplace_back(&item);
        }
        changes = snap->OnIndexChanged.Subscribe([this](int i) { indices.push_back(i); });
        s.Load();
        // Drops index changes raised while loading, so that a test sees just those it causes
        // itself.
        indices.clear();
    }
    void Settle() { s.Advance(3); }
    // A drag that starts at `from` and ends at `to` with the given speed.
    void DragFromTo(float from, float to, glm::vec2 velocity = {0, 0}) {
        scroll->horizontalNormalizedPosition = from;
        snap->OnDrag();
        scroll->horizontalNormalizedPosition = to;
        snap->OnDrag();
        // Set right before the drag ends, so that this is the speed DragEnd works with. A negative
        // x moves on to the next item, a positive one back to the previous.
        snap->velocity = velocity;
        snap->DragEnd();
    }

    SteppedScene s;
    ui::ScrollRect* scroll = nullptr;
    ScrollRectSnap* snap = nullptr;
    ui::LayoutElement* element = nullptr;
    std::vector<int> indices;
    engine::Connection changes;
};

TEST_F(ScrollRectSnapTest, DragSnapsToNearestPoint) {
    Build(5);
    // Five items give points at i / 4, and each item is made as wide as the carousel, 300.
    EXPECT_EQ(snap->_points, (std::vector<float>{0, 0.25f, 0.5f, 0.75f, 1}));
    EXPECT_FLOAT_EQ(element->preferredWidth, 300);
    EXPECT_FLOAT_EQ(element->minWidth, 300);

    // 0.6 is 0.1 away from 0.5 but 0.15 away from 0.75, so index 2 wins. The index changes at
    // once, while the position needs the wait below.
    DragFromTo(0.02f, 0.6f);
    EXPECT_EQ(snap->Index(), 2);
    EXPECT_EQ(indices, std::vector<int>{2});
    Settle();
    EXPECT_NEAR(scroll->horizontalNormalizedPosition, 0.5f, 1e-3);
    EXPECT_FALSE(snap->_lerpHorizontal);
}

TEST_F(ScrollRectSnapTest, FlickThatStaysOnItsItemMovesOnByOneWithinBounds) {
    Build(5);
    struct Case {
        float from, to;
        glm::vec2 velocity;
        int expected;
    };
    // At 0.52 the nearest point is still the one the drag began on, 0.5 at index 2, so a fast
    // flick moves one item on or back and a slow one stays. At the last item there is no next one,
    // so it remains 4. The cases share one carousel: the starting item comes from the drag's first
    // position, not from the index left by the case before.
    for (const Case& c : {Case{0.5f, 0.52f, {-500, 0}, 3}, Case{0.5f, 0.52f, {500, 0}, 1},
                          Case{0.5f, 0.52f, {-50, 0}, 2}, Case{0.98f, 0.99f, {-500, 0}, 4}}) {
        SCOPED_TRACE(c.expected);
        DragFromTo(c.from, c.to, c.velocity);
        EXPECT_EQ(snap->Index(), c.expected);
    }
}

TEST_F(ScrollRectSnapTest, IndexOutsideThePointsIsIgnored) {
    Build(5);
    snap->SetIndex(3);
    // Valid indices are 0 to 4. 7 and -1 are dropped, not clamped, so both the index and the
    // target stay those of item 3, at 0.75.
    snap->SetIndex(7);
    snap->SetIndex(-1);
    EXPECT_EQ(snap->Index(), 3);
    Settle();
    EXPECT_NEAR(scroll->horizontalNormalizedPosition, 0.75f, 1e-3);
}

TEST_F(ScrollRectSnapTest, SnapToCurrentPastTheEndsHonoursToleranceAndWrapAround) {
    struct Case {
        float position;
        bool wrap;
        float target;
    };
    // Without wrapping, a position past an end returns to that end. With it, -0.3 goes to the last
    // point and 1.3 to the first. Inside the range the nearest point counts: 0.4 is closer to 0.5
    // than to 0.25.
    for (const Case& c : {Case{-0.05f, false, 0}, Case{-0.3f, false, 0}, Case{-0.3f, true, 1}, Case{1.3f, false, 1},
                          Case{1.3f, true, 0}, Case{0.4f, false, 0.5f}}) {
        SCOPED_TRACE(testing::Message() << c.position << " wrap " << c.wrap);
        // A new scene per case lets the wrap flag and the items be set before the load.
        SteppedScene fresh;
        auto& go = fresh.scene().CreateGameObject<ui::RectTransform>("Carousel");
        auto* sr = go.AddComponent<ui::ScrollRect>();
        auto* sn = go.AddComponent<ScrollRectSnap>();
        sn->_wrapAround = c.wrap;
        for (int i = 0; i < 5; ++i) sn->_items.emplace_back(&fresh.Create("Item", &go));
        fresh.Load();
        sr->horizontalNormalizedPosition = c.position;
        sn->CalculateSize();
        EXPECT_FLOAT_EQ(sn->_targetHorizontal, c.target);
        EXPECT_TRUE(sn->_lerpHorizontal);
    }
}

TEST_F(ScrollRectSnapTest, IndicatorBarFollowsTheIndex) {
    auto& bar = s.scene().CreateGameObject<ui::RectTransform>("Bar");
    bar.GetComponent<ui::RectTransform>()->SetSizeDelta({500, 10});
    auto& fillGo = s.scene().CreateGameObject<ui::RectTransform>("Fill", &bar.transform());
    auto* fill = fillGo.GetComponent<ui::RectTransform>();
    fill->SetAnchoredPosition({0, 3});
    auto& go = s.scene().CreateGameObject<ui::RectTransform>("Carousel");
    // Built by hand because Build loads the scene, and the indicator has to be assigned before
    // that.
    scroll = go.AddComponent<ui::ScrollRect>();
    snap = go.AddComponent<ScrollRectSnap>();
    snap->fill = fill;
    for (int i = 0; i < 5; ++i) snap->_items.emplace_back(&s.Create("Item", &go));
    s.Load();
    // The bar's 500 units are shared by five items, which makes the fill 100 wide. Index 3 puts it
    // at 3 * 100 = 300, and its y of 3 must be kept.
    EXPECT_FLOAT_EQ(fill->sizeDelta().x, 100);
    DragFromTo(0.02f, 0.74f);
    EXPECT_EQ(fill->anchoredPosition(), glm::vec2(300, 3));
}

}  // namespace
}  // namespace zelto::test
