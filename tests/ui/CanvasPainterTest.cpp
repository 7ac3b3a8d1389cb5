#include "engine/Application.h"
#include "tests/support/RootCanvas.h"
#include "tests/support/SteppedScene.h"
#include "ui/Canvas.h"
#include "ui/CanvasGroup.h"
#include "ui/CanvasPainter.h"
#include "ui/Image.h"
#include "ui/Mask.h"
#include "ui/RawImage.h"
#include "ui/RectTransform.h"
#include "ui/Text.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace zelto::test {
namespace {

using engine::Color32;
using ui::RectTransform;

constexpr Color32 kGrey{100, 100, 100, 255};

// A 200 x 100 screen, grey, with one root canvas over it.
class CanvasPainterTest : public RootCanvasTest {
protected:
    CanvasPainterTest() : RootCanvasTest(200, 100) { screen.Fill(kGrey); }
    void TearDown() override { ui::CanvasPainter::SetTextPainter(nullptr); }
    // An item with its bottom-left corner at (x, y) of the parent, in screen pixels.
    RectTransform& Item(const std::string& name, RectTransform& parent, float x, float y, float w, float h) {
        auto& rt = static_cast<RectTransform&>(s.scene().CreateGameObject<RectTransform>(name, &parent).transform());
        rt.SetAnchors({0, 0}, {0, 0});
        rt.SetPivot({0, 0});
        rt.SetSizeDelta({w, h});
        rt.SetAnchoredPosition({x, y});
        return rt;
    }
    ui::Image& Square(const std::string& name, RectTransform& parent, float x, float y, float side, glm::vec4 color) {
        auto* image = Item(name, parent, x, y, side, side).gameObject().AddComponent<ui::Image>();
        image->color = color;
        return *image;
    }
    // Pixel from the bottom-left corner.
    Color32 At(int x, int y) const { return screen.GetPixel(x, screen.height() - 1 - y); }
    void Paint() { ui::CanvasPainter::Paint(s.scene(), screen); }

    engine::Texture2D screen{200, 100};
};

TEST_F(CanvasPainterTest, ImagesInHierarchyOrderWithTheirAlphaAndTheirGroupsAlpha) {
    Square("Red", *root, 10, 10, 40, {1, 0, 0, 1});
    Square("Half blue", *root, 30, 10, 40, {0, 0, 1, 0.5f});  // later: on top
    auto& faded = Square("Faded green", *root, 100, 10, 20, {0, 1, 0, 1});
    faded.gameObject().AddComponent<ui::CanvasGroup>()->alpha = 0.5f;
    Square("Hidden", *root, 150, 10, 20, {1, 1, 1, 1}).gameObject().SetActive(false);
    Square("Disabled", *root, 150, 50, 20, {1, 1, 1, 1}).SetEnabled(false);
    Paint();

    EXPECT_EQ(At(15, 20), (Color32{255, 0, 0, 255}));
    EXPECT_EQ(At(40, 20), (Color32{128, 0, 128, 255}));  // half blue over red
    EXPECT_EQ(At(60, 20), (Color32{50, 50, 178, 255}));  // half blue over grey
    EXPECT_EQ(At(110, 20), (Color32{50, 178, 50, 255}));
    EXPECT_EQ(At(160, 20), kGrey);
    EXPECT_EQ(At(160, 60), kGrey);
    EXPECT_EQ(At(5, 5), kGrey);
}

TEST_F(CanvasPainterTest, SpritesAndRawImagesAreStretchedAndTintedAndMasksClipTheirChildren) {
    auto sprite = std::make_shared<engine::Texture2D>(2, 1);
    sprite->SetPixel(0, 0, {255, 255, 255, 255});
    sprite->SetPixel(1, 0, {255, 255, 255, 0});  // the right half is transparent
    auto& image = Square("Sprite", *root, 0, 0, 40, {1, 1, 0, 1});
    image.sprite = sprite;

    auto texture = std::make_shared<engine::Texture2D>(1, 1);
    texture->SetPixel(0, 0, {200, 100, 50, 255});
    auto& raw = Item("Raw", *root, 60, 0, 20, 20);
    auto* rawImage = raw.gameObject().AddComponent<ui::RawImage>();
    rawImage->texture = texture;
    rawImage->color = {1, 1, 1, 1};

    // A mask 20 wide: its child of 60 shows only inside it; the mask's own graphic is hidden.
    auto& window = Item("Window", *root, 100, 0, 20, 50);
    window.gameObject().AddComponent<ui::Image>()->color = {0, 0, 0, 1};
    window.gameObject().AddComponent<ui::Mask>()->showMaskGraphic = false;
    Square("Inside", window, -20, 0, 60, {0, 1, 0, 1});
    Paint();

    EXPECT_EQ(At(10, 20), (Color32{255, 255, 0, 255}));
    EXPECT_EQ(At(30, 20), kGrey);
    EXPECT_EQ(At(70, 10), (Color32{200, 100, 50, 255}));
    EXPECT_EQ(At(95, 10), kGrey);
    EXPECT_EQ(At(105, 10), (Color32{0, 255, 0, 255}));
    EXPECT_EQ(At(125, 10), kGrey);
}

TEST_F(CanvasPainterTest, RootCanvasesBySortingOrderAndTextsThroughTheInstalledPainter) {
    auto& top = s.scene().CreateGameObject<RectTransform>("Top canvas");
    top.AddComponent<ui::Canvas>()->sortingOrder = 5;
    auto& topRoot = static_cast<RectTransform&>(top.transform());
    Square("Over", topRoot, 0, 0, 50, {0, 0, 1, 1});
    Square("Under", *root, 0, 0, 50, {1, 0, 0, 1});  // created later but on the lower canvas

    auto& label = Item("Label", *root, 100, 0, 80, 30);
    auto* text = label.gameObject().AddComponent<ui::Text>();
    text->text = "Hi";
    text->color = {1, 1, 1, 0.5f};
    label.gameObject().AddComponent<ui::CanvasGroup>()->alpha = 0.5f;
    std::vector<std::string> drawn;
    ui::CanvasPainter::SetTextPainter(
        [&](engine::Texture2D&, const ui::Text& t, const ui::Rect& rect, const ui::Rect&, glm::vec4 color, float) {
            drawn.push_back(t.text);
            EXPECT_FLOAT_EQ(color.a, 0.25f);
            EXPECT_FLOAT_EQ(rect.x, 100);
            EXPECT_FLOAT_EQ(rect.width, 80);
        });
    Paint();
    EXPECT_EQ(At(10, 10), (Color32{0, 0, 255, 255}));
    EXPECT_EQ(drawn, std::vector<std::string>{"Hi"});

    // Without a painter texts are left out; without any canvas nothing is drawn.
    ui::CanvasPainter::SetTextPainter(nullptr);
    canvas->SetEnabled(false);
    top.SetActive(false);
    screen.Fill(kGrey);
    Paint();
    EXPECT_EQ(At(10, 10), kGrey);
}

}  // namespace
}  // namespace zelto::test
