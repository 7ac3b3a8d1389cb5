/*
 * Drives the crop box with simulated fingers and checks where its handles, its mask and the
 * corners it reports end up. The fixture builds a canvas with one box and loads the scene; a test
 * then places the box with SetInitialPosition and moves handles through Drag, which runs begin,
 * move, drag and end with frames between them. Handle positions count from the canvas centre with
 * y upwards, while reported corners are fractions of the picture with y downwards from the top.
 * The handles lie 5 units inside the mask's edges, so a 400 wide box has them at -195 and 195.
 */
#include "engine/Application.h"
#include "engine/Input.h"
#include "tests/support/SteppedScene.h"
#include "ui/Canvas.h"
#include "ui/RectTransform.h"
#include "visualsearch/VSBoundingBox.h"

#include <gtest/gtest.h>

namespace zelto {
namespace {

// Floats, so that expressions such as 340 / kW in the cases below are not cut to 0 by integer
// division.
constexpr float kW = 1080, kH = 1920;

void ExpectPoint(glm::vec2 p, float x, float y) {
    EXPECT_NEAR(p.x, x, 1e-4f);
    EXPECT_NEAR(p.y, y, 1e-4f);
}

// A 400 x 300 box on a canvas the size of the screen (one pixel per canvas unit).
class CropBoxTest : public ::testing::Test {
protected:
    // The screen size is static state and is set before the canvas exists, so pixels and canvas
    // units agree from the load on.
    void SetUp() override {
        engine::Screen::width = static_cast<int>(kW);
        engine::Screen::height = static_cast<int>(kH);
        auto& go = s.scene().CreateGameObject<ui::RectTransform>("Canvas");
        go.AddComponent<ui::Canvas>();
        auto& boxObject = s.scene().CreateGameObject<ui::RectTransform>("VSBoundingBox", &go.transform());
        static_cast<ui::RectTransform&>(boxObject.transform()).SetSizeDelta({400, 300});
        box = boxObject.AddComponent<VSBoundingBox>();
        s.Load();
    }
    // Touches are static input state too: a finger left down by a test that stopped early would
    // still be there for the next one. The extra frame lets the scene see them end.
    void TearDown() override {
        for (int id : {1, 2}) engine::Input::EndTouch(id);
        s.StepFrames(1);
    }

    // A finger down on the handle, moved by `by`, lifted: the drag events as the handle's bindings send them.
    void Drag(const engine::Ref<ui::RectTransform>& handle, void (VSBoundingBox::*onDrag)(ui::RectTransform*),
              glm::vec2 by) {
        // The start is read once, before anything moves, so `by` counts from the handle's resting
        // place and not from where the drag has taken it.
        glm::vec2 at = handle->GetScreenRect().center();
        engine::Input::BeginTouch(1, at);
        s.StepFrames(1);
        // The drag calls pass the handle but no finger, so the touch has to be down, and a frame
        // old, before the box is told.
        box->BeginDrag(handle.get());
        engine::Input::MoveTouch(1, at + by);
        s.StepFrames(1);
        (box.get()->*onDrag)(handle.get());
        s.StepFrames(1);  // the layout pass
        box->EndDrag(handle.get());
        engine::Input::EndTouch(1);
        s.StepFrames(1);
    }

    test::SteppedScene s;
    engine::Ref<VSBoundingBox> box;
};

TEST_F(CropBoxTest, PlacingKeepsTheWholeBoxOnTheCanvas) {
    struct Case {
        const char* what;
        glm::vec2 tap, lt, rb;
    };
    // The tap is the wished centre. In the middle, x runs from 540 - 200 = 340 to 740 and y from
    // 960 - 150 = 810 to 1110. At the left border the box would span -200 to 200 and is pushed to
    // 0 to 400. The tap at the top, y = 1920, gives corners from y = 0, since corners count
    // downwards.
    for (const auto& c : {
             Case{"centre", {540, 960}, {340 / kW, 810 / kH}, {740 / kW, 1110 / kH}},
             Case{"left border", {0, 960}, {0, 810 / kH}, {400 / kW, 1110 / kH}},
             Case{"top right corner", {kW, kH}, {680 / kW, 0}, {1, 300 / kH}},
         }) {
        SCOPED_TRACE(c.what);
        box->SetInitialPosition(c.tap);
        auto corners = box->CornerCoordinates(RotatePosition::Portrait);
        ASSERT_EQ(corners.size(), 2u);
        ExpectPoint(corners[0], c.lt.x, c.lt.y);
        ExpectPoint(corners[1], c.rb.x, c.rb.y);
    }
    box->SetInitialPosition({540, 960});
    ExpectPoint(box->_mask->anchoredPosition(), 0, 0);
}

TEST_F(CropBoxTest, ABoxOverTheWholeCanvasSendsTheUnitSquare) {
    box->SetInitialPosition({540, 960});
    // Each distance is far more than the canvas has room for, so the handles stop at its borders,
    // -540 and 540 across and -960 and 960 in height.
    Drag(box->_left, &VSBoundingBox::OnDragLeft, {-2000, 0});
    Drag(box->_right, &VSBoundingBox::OnDragRight, {2000, 0});
    Drag(box->_top, &VSBoundingBox::OnDragTop, {0, 3000});
    Drag(box->_bottom, &VSBoundingBox::OnDragBottm, {0, -3000});
    // The padding makes the box ten units wider and higher than the canvas.
    EXPECT_NEAR(box->_mask->sizeDelta().x, kW + 10, 1e-3f);
    EXPECT_NEAR(box->_mask->sizeDelta().y, kH + 10, 1e-3f);
    // The mask reaches 5 units past each border, which would give corners just outside 0 to 1;
    // they are cut to the unit square.
    auto corners = box->CornerCoordinates(RotatePosition::None);
    ExpectPoint(corners[0], 0, 0);
    ExpectPoint(corners[1], 1, 1);
    // Moving it clamps between crossed bounds and still gives the whole picture.
    Drag(box->_mask, &VSBoundingBox::OnDragTotal, {30, 30});
    corners = box->CornerCoordinates(RotatePosition::None);
    ExpectPoint(corners[0], 0, 0);
    ExpectPoint(corners[1], 1, 1);
}

TEST_F(CropBoxTest, RotatedCornersAreTurnedAndStoredOnesKept) {
    box->_lt = {0.1f, 0.2f};
    box->_rb = {0.3f, 0.4f};
    struct Case {
        RotatePosition rotation;
        glm::vec2 min, max;
    };
    // With x to the right and y down, Left maps (x, y) to (y, 1 - x): (0.1, 0.2) becomes (0.2,
    // 0.9) and (0.3, 0.4) becomes (0.4, 0.7). A turn therefore changes which point is the smaller
    // one, and the result is sorted again into minimum {0.2, 0.7} and maximum {0.4, 0.9}.
    for (const auto& c : {Case{RotatePosition::Left, {0.2f, 0.7f}, {0.4f, 0.9f}},
                          Case{RotatePosition::Right, {0.6f, 0.1f}, {0.8f, 0.3f}},
                          Case{RotatePosition::UpsideDown, {0.7f, 0.6f}, {0.9f, 0.8f}},
                          Case{RotatePosition::None, {0.1f, 0.2f}, {0.3f, 0.4f}}}) {
        SCOPED_TRACE(RotatePositionName(c.rotation));
        auto corners = box->CornerCoordinates(c.rotation);
        ExpectPoint(corners[0], c.min.x, c.min.y);
        ExpectPoint(corners[1], c.max.x, c.max.y);
    }
    // The turn works on a copy. Were it written back, a second call, as a retry makes, would turn
    // the box twice.
    ExpectPoint(box->_lt, 0.1f, 0.2f);
}

TEST_F(CropBoxTest, DraggingTheLeftEdgePastTheRightFlipsTheBox) {
    box->SetInitialPosition({540, 960});
    Drag(box->_left, &VSBoundingBox::OnDragLeft, {500, 0});
    EXPECT_TRUE(box->_horizontallyFlipped);
    EXPECT_LT(box->_ltc->localScale().x, 0);
    // The left edge handle now lies at 195 + 500 - 390 = 305 right of the old right edge's 195.
    auto corners = box->CornerCoordinates(RotatePosition::None);
    // Although the edges have crossed, the first corner is still the left one, so a receiver never
    // gets a negative width.
    EXPECT_LT(corners[0].x, corners[1].x);
    ExpectPoint(corners[0], (540 + 195 - 5) / kW, 810 / kH);
    ExpectPoint(corners[1], (540 + 305 + 5) / kW, 1110 / kH);
    // Dragged back, it flips back.
    Drag(box->_left, &VSBoundingBox::OnDragLeft, {-500, 0});
    EXPECT_FALSE(box->_horizontallyFlipped);
    EXPECT_GT(box->_ltc->localScale().x, 0);
}

TEST_F(CropBoxTest, EdgesStayOnTheScreenAndTheBodyMovesWhole) {
    box->SetInitialPosition({540, 960});
    // The right edge dragged far out stops at the canvas border; the top edge handle follows by half.
    Drag(box->_right, &VSBoundingBox::OnDragRight, {2000, 0});
    EXPECT_NEAR(box->HandlePosition(box->_right.get()).x, kW / 2, 1e-3f);
    // The top handle sits midway between the side handles: (-195 + 540) / 2 = 172.5.
    EXPECT_NEAR(box->HandlePosition(box->_top.get()).x, (-195 + kW / 2) / 2, 1e-3f);
    EXPECT_NEAR(box->CornerCoordinates(RotatePosition::None)[1].x, 1, 1e-4f);
    // A finger on the body moves the box and its handles together, clamped to the canvas.
    glm::vec2 before = box->_mask->anchoredPosition();
    Drag(box->_mask, &VSBoundingBox::OnDragTotal, {0, -100});
    EXPECT_NEAR(box->_mask->anchoredPosition().y, before.y - 100, 1e-3f);
    // The top handle started at 150 - 5 = 145 above the centre, so it has to come down by the same
    // 100 as the mask.
    EXPECT_NEAR(box->HandlePosition(box->_top.get()).y, before.y - 100 + 145, 1e-3f);
    Drag(box->_mask, &VSBoundingBox::OnDragTotal, {0, -5000});
    EXPECT_NEAR(box->CornerCoordinates(RotatePosition::None)[1].y, 1, 1e-4f);
}

TEST_F(CropBoxTest, TwoFingersOnTwoCornersResizeInOneFrame) {
    box->SetInitialPosition({540, 960});
    // Both centres are read before either finger goes down, so neither drag can shift the other's
    // starting point.
    glm::vec2 lt = box->_ltc->GetScreenRect().center(), rb = box->_rbc->GetScreenRect().center();
    engine::Input::BeginTouch(1, lt);
    engine::Input::BeginTouch(2, rb);
    s.StepFrames(1);
    box->BeginDrag(box->_ltc.get());
    box->BeginDrag(box->_rbc.get());
    engine::Input::MoveTouch(1, lt + glm::vec2(-50, 20));
    engine::Input::MoveTouch(2, rb + glm::vec2(30, -40));
    s.StepFrames(1);
    // Both handlers run without a frame between them, so the second has to build on the first
    // one's result. Left by 50 and right by 30 widen the box by 80; up by 20 and down by 40 make
    // it 60 higher.
    box->OnDragLTCorner(box->_ltc.get());
    box->OnDragRBCorner(box->_rbc.get());
    s.StepFrames(1);
    box->EndDrag(box->_ltc.get());
    box->EndDrag(box->_rbc.get());
    EXPECT_NEAR(box->_mask->sizeDelta().x, 400 + 80, 1e-3f);
    EXPECT_NEAR(box->_mask->sizeDelta().y, 300 + 60, 1e-3f);
    // Each EndDrag has to drop its own finger's entry; a leftover would feed a stale position into
    // a later drag.
    EXPECT_TRUE(box->currentMousePositions.empty());
}

}  // namespace
}  // namespace zelto
