/*
 * Checks picking by pixels: roots are drawn in colours that encode their ids, and the most
 * frequent colour in a window around the pointer is decoded back to a root. The early tests take
 * the colour conversion, the layer setting and the counting on their own. The later ones build a
 * PickingScene, add boxes, and load and step the scene once so that the roots register. Requests
 * mostly go through PickAt, which drives touch, request and frames in the needed order. Screen
 * size and touch input are static engine state.
 */
#include "placement/PixelSelection.h"

#include "engine/Application.h"
#include "engine/Input.h"
#include "engine/Mesh.h"
#include "placement/UniqueObjectRoot.h"
#include "tests/support/Boxes.h"
#include "tests/support/SteppedScene.h"
#include "ui/RectTransform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zelto::test {
namespace {

constexpr int kLayer = 9;

// A small screen, so that the picking render stays cheap; restored after the test.
struct SmallScreen {
    int width = engine::Screen::width, height = engine::Screen::height;
    SmallScreen(int w, int h) {
        engine::Screen::width = w;
        engine::Screen::height = h;
    }
    ~SmallScreen() {
        engine::Screen::width = width;
        engine::Screen::height = height;
    }
};

// A camera at the origin looking along +z with the picking on it, and pickable boxes in front of it: a
// root object carrying UniqueObjectRoot and a box child drawn on `layer`.
struct PickingScene {
    SteppedScene s;
    SmallScreen screen{120, 200};  // after the engine, which starts with the phone's screen
    engine::Camera* camera = nullptr;
    PixelSelection* picking = nullptr;

    PickingScene() {
        auto& cameraObject = s.Create("AR Camera");
        camera = cameraObject.AddComponent<engine::Camera>();
        picking = cameraObject.AddComponent<PixelSelection>();
        picking->_selectionLayer->Set(kLayer);
        // The shader ignores its input and returns one global colour, so a box is drawn flat; a
        // shaded or blended pixel would decode to another id.
        picking->_selectionShader = std::make_shared<engine::Shader>(
            "Hidden/PixelSelect", std::vector<std::string>{},
            [](const engine::PixelInput&) { return engine::Shader::GetGlobalColor("pixelselect_objectcolor"); });
    }

    // Only the child is moved and drawn; the root stays where it was made, and the component on it
    // is what a pick has to answer.
    UniqueObjectRoot& Root(const std::string& name, glm::vec3 position, glm::vec3 size = glm::vec3(1), int layer = 0) {
        auto& root = s.Create(name);
        auto& part = s.Create(name + " part", &root);
        part.transform().SetPosition(position);
        part.layer = layer;
        part.AddComponent<engine::MeshFilter>()->sharedMesh = BoxMesh(size);
        part.AddComponent<engine::MeshRenderer>()->sharedMaterials.push_back(std::make_shared<engine::Material>());
        return *root.AddComponent<UniqueObjectRoot>();
    }

    glm::vec2 ScreenOf(glm::vec3 world) const { return glm::vec2(camera->WorldToScreenPoint(world)); }

    // Touches `at`, asks, steps the frame and lifts the finger; returns what the callback got.
    std::vector<UniqueObjectRoot*> PickAt(std::optional<glm::vec2> at) {
        // The callback keeps a reference to this local, so the answer has to arrive within the
        // steps below. A vector lets a caller tell no call, one call with null and repeated calls
        // apart.
        std::vector<UniqueObjectRoot*> answers;
        if (at) engine::Input::BeginTouch(0, *at);
        s.StepFrames(1);
        picking->FindCurrentSelection([&](UniqueObjectRoot* r) { answers.push_back(r); });
        s.StepFrames(1);
        if (at) engine::Input::EndTouch(0);
        s.StepFrames(1);
        return answers;
    }
};

TEST(PixelSelectionTest, IdColoursCarryAllFourBytesOfTheIdNegativeOnesIncluded) {
    struct Case {
        int id;
        engine::Color32 colour;
    };
    // An id is laid out as 0xAARRGGBB: 0x11223344 gives red 0x22, green 0x33, blue 0x44 and alpha
    // 0x11. The id -5 is 0xfffffffb, so just blue differs from 255.
    const std::vector<Case> cases = {
        {0x11223344, {0x22, 0x33, 0x44, 0x11}},
        {5, {0, 0, 5, 0}},
        {-1, {255, 255, 255, 255}},
        {-5, {255, 255, 0xfb, 255}},
        {static_cast<int>(0x80000000u), {0, 0, 0, 0x80}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PixelSelection::IntToColor32(c.id), c.colour) << c.id;
        EXPECT_EQ(PixelSelection::ColorToInt(c.colour), c.id) << c.id;
        EXPECT_EQ(PixelSelection::ColorToInt(PixelSelection::IntToColor(c.id)), c.id) << c.id;
    }
}

TEST(PixelSelectionTest, SingleLayerRefusesLayerZeroAndIndicesFrom32) {
    SingleLayer layer;
    layer.Set(7);
    // A refused value leaves the index at 7 instead of being clamped. The mask has one bit per
    // layer, so 31 is the highest index that fits.
    for (int refused : {0, 32, -1}) {
        layer.Set(refused);
        EXPECT_EQ(layer.LayerIndex(), 7) << refused;
    }
    EXPECT_EQ(layer.Mask(), 1 << 7);
}

TEST(PixelSelectionTest, AColourAnswersOnlyWithAtLeastTwoPixelsAndTheFirstToTheTopCountWins) {
    const engine::Color32 bg{1, 2, 3, 4}, a{10, 0, 0, 255}, b{0, 20, 0, 255}, c{0, 0, 30, 255};
    struct Pixel {
        int x, y;
        engine::Color32 colour;
    };
    struct Case {
        const char* name;
        std::vector<Pixel> pixels;  // on a 3 x 2 window of background; y 1 is the bottom row, read first
        engine::Color32 expected;
    };
    // Pixels are counted from left to right within a row. In the last case the order is a, a, b,
    // then b, b, a: b reaches three on the fifth pixel and a on the sixth, so b wins although a
    // was first to two.
    const std::vector<Case> cases = {
        {"background only", {}, bg},
        {"one pixel is not enough", {{1, 1, a}}, bg},
        {"only colours seen once", {{0, 1, a}, {1, 1, b}, {2, 0, c}}, bg},
        {"two pixels are enough", {{0, 1, a}, {2, 0, a}}, a},
        {"two beat one", {{0, 1, a}, {1, 1, b}, {1, 0, b}}, b},
        {"two each: the first to reach two", {{0, 1, b}, {1, 1, a}, {2, 1, a}, {1, 0, b}}, a},
        {"three each: the first to reach three", {{0, 1, a}, {1, 1, a}, {2, 1, b}, {0, 0, b}, {1, 0, b}, {2, 0, a}}, b},
    };
    // One map serves the cases in turn. MostFrequentColor has to hand it back empty, or counts
    // from one window would add to the next.
    std::map<uint32_t, int> scratch;
    for (const auto& k : cases) {
        engine::Texture2D window(3, 2);
        window.Fill(bg);
        for (const auto& p : k.pixels) window.SetPixel(p.x, p.y, p.colour);
        EXPECT_EQ(PixelSelection::MostFrequentColor(window, bg, scratch), k.expected) << k.name;
        EXPECT_TRUE(scratch.empty()) << k.name;
    }
}

TEST(PixelSelectionTest, AnswersTheRootUnderTheTouchAndPutsEveryLayerBack) {
    PickingScene w;
    // Left starts on layer 8 and the others on 0, so putting every part back to one fixed layer
    // would fail the final loop.
    auto& left = w.Root("Left", {-1, 0, 5}, glm::vec3(1), 8);
    auto& right = w.Root("Right", {1, 0, 5});
    auto& behind = w.Root("Behind", {0, 0, 9}, glm::vec3(6, 1, 1));
    w.s.Load();
    w.s.StepFrames(1);
    ASSERT_EQ(w.picking->Roots().size(), 3u);

    struct Case {
        const char* name;
        std::optional<glm::vec2> at;
        UniqueObjectRoot* expected;
    };
    // The points lie on the front faces: a box one deep at z 5 begins at 4.5, the far one at 8.5.
    // The far box spans x from -3 to 3, and x 0 falls in the gap between -0.5 and 0.5.
    const std::vector<Case> cases = {
        {"left box", w.ScreenOf({-1, 0, 4.5f}), &left},
        {"right box, nearer than the one behind", w.ScreenOf({1, 0, 4.5f}), &right},
        {"the box behind, between the two", w.ScreenOf({0, 0, 8.5f}), &behind},
        {"empty floor", w.ScreenOf({0, 3, 5}), nullptr},
        // No touch and no mouse: (-1, -1), whose window is pushed into the bottom-left corner.
        {"no pointer", std::nullopt, nullptr},
    };
    for (const auto& c : cases) {
        auto answers = w.PickAt(c.at);
        ASSERT_EQ(answers.size(), 1u) << c.name;
        EXPECT_EQ(answers[0], c.expected) << c.name;
    }
    for (auto* root : {&left, &right, &behind})
        for (auto* r : root->GetComponentsInChildren<engine::MeshRenderer>(true))
            EXPECT_EQ(r->gameObject().layer, root == &left ? 8 : 0) << r->gameObject().name();
}

TEST(PixelSelectionTest, OfCopiesInOnePlaceTheOneDrawnFirstAnswersAndACopyMovedNearerStillWins) {
    PickingScene p;
    const auto mesh = BoxMesh(glm::vec3(1));
    std::vector<UniqueObjectRoot*> copies;
    for (int i = 0; i < 4; ++i) {
        copies.push_back(&p.Root("copy " + std::to_string(i), {0, 0, 5}));
        // The shared mesh makes the copies equal in shape, place and depth, so the drawing order
        // alone decides between them.
        copies.back()->GetComponentInChildren<engine::MeshFilter>()->sharedMesh = mesh;
    }
    // Roots are drawn by id colour; at equal depth the first drawn keeps its pixels.
    auto key = [](UniqueObjectRoot* r) {
        // The cast orders ids as unsigned numbers, so a negative id such as -5, which is
        // 0xfffffffb, sorts behind the positive ones.
        return static_cast<uint32_t>(PixelSelection::ColorToInt(PixelSelection::IdColorOf(*r)));
    };
    std::sort(copies.begin(), copies.end(), [&](auto* a, auto* b) { return key(a) < key(b); });
    p.s.Load();
    p.s.StepFrames(1);
    const glm::vec2 centre = p.ScreenOf({0, 0, 5});
    EXPECT_EQ(p.PickAt(centre), std::vector{copies.front()});

    auto& lastPart = copies.back()->transform().GetChild(0)->gameObject();
    lastPart.transform().SetPosition({0, 0, 4.99f});
    EXPECT_EQ(p.PickAt(centre), std::vector{copies.back()}) << "a centimetre nearer is no copy";

    // Back in place, but moved nearer by a listener just before it is drawn.
    lastPart.transform().SetPosition({0, 0, 5});
    EXPECT_EQ(p.PickAt(centre), std::vector{copies.front()});
    // The part is level with the others again, as the check above shows, so the changed answer can
    // come from nothing but the listener.
    auto moved =
        lastPart.GetComponent<engine::MeshRenderer>()->OnWillRenderObject.Subscribe([](engine::MeshRenderer& r) {
            r.transform().SetPosition({0, 0, 4.99f});
        });
    EXPECT_EQ(p.PickAt(centre), std::vector{copies.back()});
}

TEST(PixelSelectionTest, OnlyTheLastRequestOfAFrameIsAnswered) {
    PickingScene w;
    auto& box = w.Root("Box", {0, 0, 5});
    w.s.Load();
    w.s.StepFrames(1);
    engine::Input::BeginTouch(0, w.ScreenOf({0, 0, 4.5f}));
    w.s.StepFrames(1);
    int first = 0;
    std::vector<UniqueObjectRoot*> second;
    // Both requests are made between two frames. The second replaces the first, whose callback is
    // dropped without being called, not even with null.
    w.picking->FindCurrentSelection([&](UniqueObjectRoot*) { ++first; });
    w.picking->FindCurrentSelection([&](UniqueObjectRoot* r) { second.push_back(r); });
    // Two frames rather than one: a request left in place after its answer would call back again
    // and make the count 2.
    w.s.StepFrames(2);
    EXPECT_EQ(first, 0);
    ASSERT_EQ(second.size(), 1u) << "answered once, then forgotten";
    EXPECT_EQ(second[0], &box);
}

TEST(PixelSelectionTest, WithoutRootsOrWithADestroyedOneTheAnswerIsNone) {
    PickingScene w;
    auto& box = w.Root("Box", {0, 0, 5});
    w.s.Load();
    w.s.StepFrames(1);
    // Destroying the object and stepping a frame empties the root map. The pick after that still
    // calls back once, with null.
    w.s.scene().Destroy(box.gameObject());
    w.s.StepFrames(1);
    EXPECT_TRUE(w.picking->Roots().empty());
    auto answers = w.PickAt(w.ScreenOf({0, 0, 4.5f}));
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0], nullptr);
}

TEST(PixelSelectionTest, AWindowWiderThanTheBufferIsCutToItAndStillPicks) {
    PickingScene w;
    auto& box = w.Root("Wall", {0, 0, 2}, glm::vec3(20, 20, 1));
    // The buffer is 12 x 20, from 120 and 200 times 0.1, so this window exceeds it on both sides.
    // Unclamped, the scale of 0.01 would leave about 1 x 2 pixels.
    w.picking->_filterSize = 1001;
    w.picking->_bufferScale = 0.01f;  // clamped to a tenth: a 12 x 20 buffer
    w.s.Load();
    w.s.StepFrames(1);
    auto answers = w.PickAt(glm::vec2(60, 100));
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0], &box);
    EXPECT_FLOAT_EQ(w.picking->_bufferScale, 0.1f);
    int width = 0, height = 0;
    w.picking->GetBufferSize(width, height);
    EXPECT_EQ(width, 12);
    EXPECT_EQ(height, 20);
}

TEST(PixelSelectionTest, RegisteringARootTwiceIsRefusedAndReAddKeepsIt) {
    PickingScene w;
    auto& box = w.Root("Box", {0, 0, 5});
    w.s.Load();
    w.s.StepFrames(1);
    // The box registered by itself during the load and the first frame, so this call is the
    // duplicate.
    w.picking->AddRoot(box);
    EXPECT_EQ(w.picking->Roots().size(), 1u);
    box.ReAdd();
    ASSERT_EQ(w.picking->Roots().size(), 1u);
    EXPECT_EQ(w.picking->Roots().begin()->second.get(), &box);
}

TEST(PixelSelectionTest, ScreenRectHasItsOriginAtTheTopLeft) {
    SteppedScene s;
    auto& go = s.scene().CreateGameObject<ui::RectTransform>("Panel");
    auto& rt = static_cast<ui::RectTransform&>(go.transform());
    rt.SetSizeDelta({200, 100});
    rt.SetPivot({0.5f, 0.5f});
    rt.SetLocalScale({2, 1, 1});
    rt.SetPosition({540, 1800, 0});
    // The scaled panel is 200 x 2 = 400 wide and 100 high. With the pivot in the middle its left
    // edge is 540 - 200 = 340, and its top edge is 1850 from the bottom, which is 1920 - 1850 = 70
    // from the top.
    ui::Rect r = UIHelper::GetScreenRect(rt);
    EXPECT_FLOAT_EQ(r.width, 400);
    EXPECT_FLOAT_EQ(r.height, 100);
    EXPECT_FLOAT_EQ(r.x, 340);
    EXPECT_FLOAT_EQ(r.y, 1920 - 1800 - 50);
}

}  // namespace
}  // namespace zelto::test
