/*
 * Checks the path from a drawn room outline to the list of furniture that goes into a request. The
 * first test gives corner lists to the triangulation, and the floor mesh test builds on it, since
 * a mesh needs the walking order that clips fully. The other room tests make customisation rows
 * with CustomizeLayout, move the inverted sliders and read customizedFurnitureData back through
 * Sent. The fixture wires the floor, row template, holder and button before the scene loads and
 * fills the room properties after it. The minimum and maximum lists are tested last, on a scene of
 * their own.
 */
#include "roomdesign/RuderovER.h"

#include "engine/Input.h"
#include "roomdesign/CustomizeableDropdown.h"
#include "roomdesign/CustomizeableSlider.h"
#include "roomdesign/EarClipper.h"
#include "roomdesign/RuderoverSlider.h"
#include "tests/support/SteppedScene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zelto::test {
namespace {

std::vector<Vector2z> Corners(std::vector<std::pair<float, float>> xz) {
    std::vector<Vector2z> out;
    for (auto [x, z] : xz) out.emplace_back(x, z);
    return out;
}

// An outline of n corners that clips fully gives n - 2 triangles of three indices each: 6 for the
// square, 9 for five corners. The reversed square stops after one triangle, and such a short list
// is the sign of the wrong walking order.
TEST(EarClipperTest, TriangulatesAsTheOutlineTurns) {
    struct Case {
        const char* name;
        std::vector<Vector2z> points;
        std::vector<int> expected;
    };
    auto square = Corners({{0, 0}, {2, 0}, {2, 2}, {0, 2}});
    // In the row with a corner on an edge, triangle 3, 2, 0 has corner 1 at (1, 0) on its side
    // from (0, 0) to (2, 0) and is still clipped. Triangle 2, 1, 0 has no area there, nor in the
    // row with the doubled corner, yet both are emitted, so the count stays at 9.
    std::vector<Case> cases{
        {"triangle", Corners({{0, 0}, {1, 0}, {0, 1}}), {2, 1, 0}},
        {"counter-clockwise square clips fully", square, {3, 2, 0, 2, 1, 0}},
        {"clockwise square finds no ear", EarClipper::Reverse(square), {2, 1, 0}},
        {"a corner on an ear's edge does not block it",
         Corners({{0, 0}, {1, 0}, {2, 0}, {2, 2}, {0, 2}}),
         {4, 3, 0, 3, 2, 0, 2, 1, 0}},
        {"two corners at one spot count as convex",
         Corners({{0, 0}, {2, 0}, {2, 0}, {2, 2}, {0, 2}}),
         {4, 3, 0, 3, 2, 0, 2, 1, 0}},
        {"two corners", Corners({{0, 0}, {1, 0}}), {}},
    };
    for (const auto& c : cases) EXPECT_EQ(EarClipper::Triangulate(c.points), c.expected) << c.name;
    // The inside test is strict: (1, 0) lies on a side and counts as outside, while (0.5, 0.5) is
    // within. Counting the sides as inside would let corners in a straight line block an ear.
    EXPECT_FALSE(EarClipper::IntersectsTriangle2({0, 0}, {2, 0}, {0, 2}, {1, 0}));
    EXPECT_TRUE(EarClipper::IntersectsTriangle2({0, 0}, {2, 0}, {0, 2}, {0.5f, 0.5f}));
}

class RuderovERTest : public ::testing::Test {
protected:
    RuderovERTest() {
        auto& floor = scene.Create("Floor");
        floor.AddComponent<engine::MeshFilter>()->sharedMesh = mesh;
        floor.AddComponent<engine::MeshRenderer>();
        // Starts switched off so that the floor mesh test can see UpdateFloorMesh switch it on.
        floor.SetActive(false);

        // The row template: its data and its inverted count slider.
        auto& row = scene.Create("Row");
        auto* cs = row.AddComponent<CustomizeableSlider>();
        auto& sliderObject = scene.Create("Slider", &row);
        auto* slider = sliderObject.AddComponent<ui::Slider>();
        auto* rs = sliderObject.AddComponent<RuderoverSlider>();
        rs->maxSlider = slider;
        rs->maxLabel = sliderObject.AddComponent<ui::Text>();
        // Links the slider to its row's data, where a move of the slider writes selectedMax.
        rs->cs = cs;
        // The template stays inactive and outside the holder, so Sliders finds the rows made from
        // it and not the template itself.
        row.SetActive(false);

        auto& holder = scene.Create("Holder");
        auto& button = scene.Create("Furnish");
        ruderover = scene.Create("RuderovER").AddComponent<RuderovER>();
        ruderover->activeFloor = &floor;
        ruderover->_sliderCustomizeableItem = &row;
        ruderover->_customizeableItemsHolder = &holder;
        ruderover->_buttonBackground = button.AddComponent<ui::Button>();
        scene.Load();
        ruderover->FillRoomProperties(true);
    }

    // Keeps the order of the list, so one comparison covers types, counts and order. Types with a
    // count of 0 are included.
    std::vector<std::pair<std::string, int>> Sent() const {
        std::vector<std::pair<std::string, int>> out;
        for (const auto& f : ruderover->customizedFurnitureData) out.emplace_back(f.type, f.targetCount);
        return out;
    }
    std::vector<RuderoverSlider*> Sliders() const {
        return ruderover->_customizeableItemsHolder->GetComponentsInChildren<RuderoverSlider>();
    }

    SteppedScene scene;
    std::shared_ptr<engine::Mesh> mesh = std::make_shared<engine::Mesh>();
    RuderovER* ruderover = nullptr;
};

TEST_F(RuderovERTest, FloorMeshKeepsTheOrderThatClipsFullyAndGivesItsArea) {
    struct Case {
        std::vector<glm::vec3> pts;
        bool clockwise;
        float area;
    };
    // The first two rows are one 2 by 2 square walked in opposite directions; both must clip
    // fully, and wallsAreClockwise tells which way it was given. The flag is true for the order
    // that the triangulation test calls counter-clockwise. The third row is 1 by 1.9, an area that
    // is no whole number.
    std::vector<Case> cases{
        {{{0, 0, 0}, {2, 0, 0}, {2, 0, 2}, {0, 0, 2}}, true, 4.0f},
        {{{0, 0, 2}, {2, 0, 2}, {2, 0, 0}, {0, 0, 0}}, false, 4.0f},
        {{{0, 0, 0}, {1, 0, 0}, {1, 0, 1.9f}, {0, 0, 1.9f}}, true, 1.9f},
    };
    for (const auto& c : cases) {
        ruderover->pts = c.pts;
        // The same mesh is rebuilt for each row, so 6 indices also show that the earlier ones are
        // replaced and not added to.
        ruderover->UpdateFloorMesh(*mesh);
        EXPECT_EQ(ruderover->wallsAreClockwise, c.clockwise);
        EXPECT_EQ(mesh->subMeshes.at(0).size(), 6u);
        EXPECT_NEAR(ruderover->GetActiveFloorSurfaceArea(), c.area, 1e-5);
        EXPECT_EQ(mesh->uv.size(), 4u);
    }
    EXPECT_TRUE(ruderover->activeFloor->activeSelf());

    // Fewer than three corners leave the mesh as it was.
    auto before = mesh->subMeshes;
    ruderover->pts = {{0, 0, 0}, {5, 0, 0}};
    ruderover->UpdateFloorMesh(*mesh);
    EXPECT_EQ(mesh->subMeshes, before);
}

TEST_F(RuderovERTest, AFreshDiningRoomSendsTheTableDefaultsAndAllZeroDisablesFurnishing) {
    ruderover->CustomizeLayout(0);
    ruderover->GetUpdatedData();
    std::vector<std::pair<std::string, int>> defaults{
        {"dining_table", 1}, {"dining_chair", 4}, {"sideboard", 0}, {"shelf", 0}};
    EXPECT_EQ(Sent(), defaults);
    EXPECT_TRUE(ruderover->_buttonBackground->interactable);

    // A slider at its maximum end means a count of 0. Once no count is above 0 the button goes
    // dead, without waiting for GetUpdatedData.
    for (auto* slider : Sliders()) slider->maxSlider->SetValue(slider->maxSlider->maxValue);
    EXPECT_FALSE(ruderover->_buttonBackground->interactable);
    ruderover->GetUpdatedData();
    for (const auto& [type, count] : Sent()) EXPECT_EQ(count, 0) << type;
}

TEST_F(RuderovERTest, InvertedSliderRoundsHalvesToEvenAndSnapsOnceTheFingerLifts) {
    ruderover->CustomizeLayout(1);  // living: every row 0 to 3
    auto* rs = Sliders().at(0);
    // The count is maxValue less the slider's value. With 4, a value of 2.6 leaves 1.4, which
    // counts as 1, and the slider later snaps to 4 - 1 = 3.
    rs->maxSlider->maxValue = 4;
    auto& cs = *rs->cs;

    engine::Input::BeginTouch(1, {10, 10});
    rs->maxSlider->SetValue(2.6f);
    EXPECT_EQ(rs->maxLabel->text, "1");
    EXPECT_EQ(cs.selectedMax, 1);
    scene.Advance(0.5);  // the finger is still down: no snap yet
    EXPECT_FLOAT_EQ(rs->maxSlider->value(), 2.6f);
    engine::Input::EndTouch(1);
    scene.Advance(0.3);
    EXPECT_FLOAT_EQ(rs->maxSlider->value(), 3.f);

    // Here 4 - 1.5 leaves exactly 2.5, which goes to the even 2; rounding halves up would give 3.
    // The slider then settles on 4 - 2 = 2.
    rs->maxSlider->SetValue(1.5f);
    EXPECT_EQ(cs.selectedMax, 2);
    EXPECT_EQ(rs->maxLabel->text, "2");
    scene.Advance(0.3);
    EXPECT_FLOAT_EQ(rs->maxSlider->value(), 2.f);

    // A slider whose row belongs to another type moves only its label.
    rs->itemId = "other";
    rs->maxSlider->SetValue(4.f);
    EXPECT_EQ(cs.selectedMax, 2);
    EXPECT_EQ(rs->maxLabel->text, "0");
}

TEST_F(RuderovERTest, SmartSuggestionsSendTheChairFootprintAndTwoChairsForASmallTable) {
    ruderover->CustomizeLayout(5);
    // The first argument is the table's size in metres, and 0.8 by 0.8 counts as small, hence two
    // chairs. With no chair box given, the footprint falls back to 0.45 by 0.512.
    ruderover->GetUpdatedDataSmartSuggestions({0.8f, 0.75f, 0.8f}, std::nullopt, "30412286");
    auto sent = Sent();
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[1], (std::pair<std::string, int>{"dining_chair", 2}));
    auto* box = dynamic_cast<Box*>(ruderover->customizedFurnitureData[0].shape.get());
    ASSERT_TRUE(box);
    EXPECT_DOUBLE_EQ(box->a, 0.45);
    EXPECT_DOUBLE_EQ(box->b, 0.512);
    EXPECT_TRUE(ruderover->customizedFurnitureData[3].customData.has_value());

    ruderover->CustomizeLayout(5);
    scene.StepFrames(1);  // the earlier rows go at the end of the frame
    // The pair holds the chair box's minimum and maximum in millimetres: 500 along x becomes a =
    // 0.5 and 550 along z becomes b = 0.55. A 1.2 m table gets four chairs.
    ruderover->GetUpdatedDataSmartSuggestions({1.2f, 0.75f, 0.8f},
                                              std::pair{glm::vec3{0, 0, 0}, glm::vec3{500, 900, 550}}, "1");
    EXPECT_EQ(Sent()[1], (std::pair<std::string, int>{"dining_chair", 4}));
    auto* chair = dynamic_cast<Box*>(ruderover->customizedFurnitureData[1].shape.get());
    ASSERT_TRUE(chair);
    EXPECT_DOUBLE_EQ(chair->a, 0.5);
    EXPECT_DOUBLE_EQ(chair->b, 0.55);
}

TEST(CustomizeableDropdownTest, TheMaximumListFollowsTheMinimumByIndex) {
    SteppedScene s;
    auto& go = s.Create("Row");
    auto* minList = s.Create("Min", &go).AddComponent<ui::Dropdown>();
    auto* maxList = s.Create("Max", &go).AddComponent<ui::Dropdown>();
    minList->AddOptions({"0", "1", "2", "3"});
    maxList->AddOptions({"0", "1", "2", "3"});
    auto* dropdown = go.AddComponent<CustomizeableDropdown>();
    dropdown->minDropdown = minList;
    dropdown->maxDropdown = maxList;
    s.Load();
    s.StepFrames(1);
    EXPECT_EQ(dropdown->min, 0);
    EXPECT_EQ(dropdown->max, 3);
    EXPECT_EQ(maxList->value(), 3);

    maxList->SetValue(1);
    EXPECT_EQ(dropdown->selectedMax, 1);
    // The minimum passes the chosen maximum of 1, so the maximum list is pulled up to index 2 and
    // selectedMax follows. Otherwise the range would end below its start.
    minList->SetValue(2);
    EXPECT_EQ(dropdown->selectedMin, 2);
    EXPECT_EQ(maxList->value(), 2);
    EXPECT_EQ(dropdown->selectedMax, 2);
}

}  // namespace
}  // namespace zelto::test
