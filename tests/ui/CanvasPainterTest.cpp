/*
 * Paints small scenes through the static CanvasPainter onto a CPU texture and checks single
 * pixels, the texts handed to a text painter, and the list of visible texts that Paint returns.
 * The fixture owns the 200 x 100 texture; its helpers place items in pixels from the bottom-left
 * corner, and At reads back in the same coordinates. A test builds its hierarchy, installs a text
 * painter if it needs one, paints, then checks. The text painter is global state shared between
 * tests, so TearDown removes it after each one.
 */
#include "engine/Application.h"
#include "tests/support/RootCanvas.h"
#include "tests/support/SteppedScene.h"
#include "ui/Canvas.h"
#include "ui/CanvasGroup.h"
#include "ui/CanvasPainter.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/InputField.h"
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

// A grey that none of the painted colours equals, so a pixel still at 100 was left untouched.
// Being neither black nor white, it also shows in the sum when something translucent is blended
// over it.
constexpr Color32 kGrey{100, 100, 100, 255};

// A 200 x 100 screen, grey, with one root canvas over it.
class CanvasPainterTest : public RootCanvasTest {
protected:
    // Filled before a test body runs, since the expected blends count on 100 in each channel
    // underneath.
    CanvasPainterTest() : RootCanvasTest(200, 100) { screen.Fill(kGrey); }
    // The installed painters are lambdas that capture locals of the test body by reference. Left
    // in place, the next Paint in another test would call into variables that no longer exist.
    void TearDown() override { ui::CanvasPainter::SetTextPainter(nullptr); }
    // An item with its bottom-left corner at (x, y) of the parent, in screen pixels.
    RectTransform& Item(const std::string& name, RectTransform& parent, float x, float y, float w, float h) {
        // The scene returns a game object whose transform was created as a RectTransform, which is
        // what makes the downcast valid.
        auto& rt = static_cast<RectTransform&>(s.scene().CreateGameObject<RectTransform>(name, &parent).transform());
        // With both anchors and the pivot at (0, 0), the size delta is the plain size and the
        // anchored position is the bottom-left corner, so the arguments need no conversion.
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
    // Drops the visible texts that the painter returns; tests that need them call
    // CanvasPainter::Paint directly.
    void Paint() { ui::CanvasPainter::Paint(s.scene(), screen); }

    engine::Texture2D screen{200, 100};
};

// Checks paint order and alpha. Red spans x 10 to 50 and blue 30 to 70, so x 15 is red alone, x 40
// is both and x 60 is blue over the grey screen.
TEST_F(CanvasPainterTest, ImagesInHierarchyOrderWithTheirAlphaAndTheirGroupsAlpha) {
    Square("Red", *root, 10, 10, 40, {1, 0, 0, 1});
    Square("Half blue", *root, 30, 10, 40, {0, 0, 1, 0.5f});  // later: on top
    auto& faded = Square("Faded green", *root, 100, 10, 20, {0, 1, 0, 1});
    // The group's 0.5 multiplies the image's own alpha of 1, so green blends at half strength: 100
    // * 0.5 = 50 for red and blue, and 255 * 0.5 + 50 = 177.5, rounded to 178, for green.
    faded.gameObject().AddComponent<ui::CanvasGroup>()->alpha = 0.5f;
    // Two separate ways to leave a square out: an inactive game object here, a disabled Image on
    // an active object in the next line. Both places must stay grey.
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

// Three items stand side by side so that their pixels don't mix: the sprite from x 0, the raw
// image from x 60 and the masked window from x 100.
TEST_F(CanvasPainterTest, SpritesAndRawImagesAreStretchedAndTintedAndMasksClipTheirChildren) {
    // Two texels stretched over 40 pixels give 20 pixels each: x 10 samples the opaque white one,
    // tinted to yellow by the image colour, and x 30 the transparent one, which leaves the grey.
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
    // A white tint multiplies by 1, so the texel's 200, 100, 50 must arrive unchanged.
    rawImage->color = {1, 1, 1, 1};

    // A mask 20 wide: its child of 60 shows only inside it; the mask's own graphic is hidden.
    auto& window = Item("Window", *root, 100, 0, 20, 50);
    window.gameObject().AddComponent<ui::Image>()->color = {0, 0, 0, 1};
    window.gameObject().AddComponent<ui::Mask>()->showMaskGraphic = false;
    // Starts 20 left of the window, so it would span x 80 to 140 unclipped. The window keeps 100
    // to 120: x 95 and x 125 lie inside the child but outside the mask and stay grey.
    Square("Inside", window, -20, 0, 60, {0, 1, 0, 1});
    Paint();

    EXPECT_EQ(At(10, 20), (Color32{255, 255, 0, 255}));
    EXPECT_EQ(At(30, 20), kGrey);
    EXPECT_EQ(At(70, 10), (Color32{200, 100, 50, 255}));
    EXPECT_EQ(At(95, 10), kGrey);
    EXPECT_EQ(At(105, 10), (Color32{0, 255, 0, 255}));
    EXPECT_EQ(At(125, 10), kGrey);
}

// Checks that the sorting order of root canvases outranks the order of creation, and that a text
// reaches the painter with its final colour and rectangle.
TEST_F(CanvasPainterTest, RootCanvasesBySortingOrderAndTextsThroughTheInstalledPainter) {
    // Created without a parent, which makes its canvas a second root beside the fixture's.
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
    ui::CanvasPainter::SetTextPainter([&](engine::Texture2D&, const ui::CanvasPainter::TextRun& t, const ui::Rect& rect,
                                          const ui::Rect&, glm::vec4 color, float) {
        drawn.push_back(t.text);
        // Text alpha 0.5 times group alpha 0.5: the painter gets the product and has no group to
        // look up itself.
        EXPECT_FLOAT_EQ(color.a, 0.25f);
        EXPECT_FLOAT_EQ(rect.x, 100);
        EXPECT_FLOAT_EQ(rect.width, 80);
        return ui::Rect{};
    });
    Paint();
    EXPECT_EQ(At(10, 10), (Color32{0, 0, 255, 255}));
    // Comparing the whole list also proves that the label was handed over exactly once.
    EXPECT_EQ(drawn, std::vector<std::string>{"Hi"});

    // Without a painter texts are left out; without any canvas nothing is drawn.
    ui::CanvasPainter::SetTextPainter(nullptr);
    // One canvas is switched off by its component and the other by its game object, so both ways
    // are covered. The refill is needed because the screen still holds the first picture.
    canvas->SetEnabled(false);
    top.SetActive(false);
    screen.Fill(kGrey);
    Paint();
    EXPECT_EQ(At(10, 10), kGrey);
}

// What the picture adds where the headless toolkit draws less than a phone: an artless button's name as
// its caption (not for one with a text), an input field's text, texts kept apart from what lies under
// them, and the texts left visible with the pairs that overlap.
TEST_F(CanvasPainterTest, ArtlessButtonsGetCaptionsFieldsShowTheirTextAndTextsStayLegible) {
    // One call of the text painter, kept so that the colours can be checked after the paint.
    struct Set {
        std::string text;
        glm::vec4 color;
        ui::Rect rect;
    };
    std::vector<Set> set;
    // Returns the rectangle it was given less 2 pixels on each side, so a 40 x 40 caption reports
    // 36 x 36. Texts in neighbouring items therefore keep a gap between them.
    ui::CanvasPainter::SetTextPainter([&](engine::Texture2D&, const ui::CanvasPainter::TextRun& run,
                                          const ui::Rect& rect, const ui::Rect&, glm::vec4 color, float) {
        set.push_back({run.text, color, rect});
        return ui::Rect{rect.x + 2, rect.y + 2, rect.width - 4, rect.height - 4};
    });
    // A button with an image but no text below it: the caption "Add" comes from its name without
    // the trailing "Button".
    Square("Add Button", *root, 0, 0, 40, {1, 1, 1, 1}).gameObject().AddComponent<ui::Button>();
    auto& labelled = Square("Labelled Button", *root, 50, 0, 40, {0, 0, 1, 1});
    labelled.gameObject().AddComponent<ui::Button>();
    // The text child supplies "Go", so the name "Labelled Button" must not appear as well.
    Item("Label", static_cast<RectTransform&>(labelled.transform()), 0, 0, 40, 40)
        .gameObject()
        .AddComponent<ui::Text>()
        ->text = "Go";
    Square("Backdrop", *root, 100, 0, 40, {1, 1, 1, 1});  // takes no taps: no caption
    auto& field = Item("Name Field", *root, 0, 50, 90, 40);
    field.gameObject().AddComponent<ui::Image>()->color = {0.95f, 0.95f, 0.95f, 1};
    field.gameObject().AddComponent<ui::InputField>()->text = "Living room";
    // Text and background are almost the same colour here, which is the case where the painter has
    // to replace the text's own colour.
    auto& pale = Item("Pale", *root, 100, 50, 90, 40);
    pale.gameObject().AddComponent<ui::Image>()->color = {1, 1, 1, 1};
    auto& paleText = Item("Pale Text", pale, 0, 0, 90, 40);
    auto* whiteOnWhite = paleText.gameObject().AddComponent<ui::Text>();
    whiteOnWhite->text = "Title";
    whiteOnWhite->color = {0.95f, 0.95f, 0.95f, 1};

    auto visible = ui::CanvasPainter::Paint(s.scene(), screen);
    std::vector<std::string> texts;
    for (const auto& t : set) texts.push_back(t.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"Add", "Go", "Living room", "Title"}));
    // Stops the test here on a wrong count, because the next checks index into the list.
    ASSERT_EQ(set.size(), 4u);
    EXPECT_LT(set[0].color.r, 0.5f) << "a dark caption on the white button";
    EXPECT_LT(set[2].color.r, 0.5f) << "the field's text in ink";
    EXPECT_LT(set[3].color.r, 0.5f) << "near-white on white is drawn dark";
    EXPECT_FLOAT_EQ(set[1].color.r, 1.f) << "white on blue stands out as it is";
    // The clone mark goes first and then the "Button" ending, even without a space before it. A
    // name without that ending is kept whole.
    EXPECT_EQ(ui::CanvasPainter::CaptionOf("WorldButton(Clone)"), "World");
    EXPECT_EQ(ui::CanvasPainter::CaptionOf("Multi-user Next"), "Multi-user Next");
    EXPECT_EQ(visible.size(), 4u);
    EXPECT_TRUE(ui::CanvasPainter::Overlapping(visible).empty());

    // A text over another overlaps; an opaque panel drawn over a text hides it from the count.
    auto& over = Item("Over", *root, 10, 55, 60, 30);
    over.gameObject().AddComponent<ui::Text>()->text = "Over";
    auto overlaps = ui::CanvasPainter::Overlapping(ui::CanvasPainter::Paint(s.scene(), screen));
    ASSERT_EQ(overlaps.size(), 1u);
    EXPECT_EQ(overlaps[0], (std::pair<std::string, std::string>{"Living room", "Over"}));
    // Covers x 0 to 95 from y 45 up, which hides "Living room" and "Over". "Add" and "Go" end at y
    // 40 and "Title" starts at x 100, so three texts remain.
    Square("Cover", *root, 0, 45, 95, {0, 0, 0, 1}).transform().SetAsLastSibling();
    auto hidden = ui::CanvasPainter::Paint(s.scene(), screen);
    EXPECT_EQ(hidden.size(), 3u);
    EXPECT_TRUE(ui::CanvasPainter::Overlapping(hidden).empty());
}

// Checks when captions are drawn relative to a button's children, and which disabled buttons still
// get one.
TEST_F(CanvasPainterTest, CaptionsGoOverABlankPictureOnTheButtonAndOnButtonsSwitchedOff) {
    // The painter fills the rectangle it is given, so the picture shows what lies on top.
    std::vector<std::string> set;
    ui::CanvasPainter::SetTextPainter([&](engine::Texture2D& target, const ui::CanvasPainter::TextRun& run,
                                          const ui::Rect& rect, const ui::Rect&, glm::vec4, float) {
        set.push_back(run.text);
        // The rectangle's values go to BlendPixel as they are, without turning y round.
        for (int y = static_cast<int>(rect.y); y < static_cast<int>(rect.y + rect.height); ++y)
            for (int x = static_cast<int>(rect.x); x < static_cast<int>(rect.x + rect.width); ++x)
                ui::CanvasPainter::BlendPixel(target, x, y, {1, 0, 0, 1});
        return rect;
    });
    auto& heart = Square("Favorite Button", *root, 0, 0, 40, {1, 1, 1, 1});
    heart.gameObject().AddComponent<ui::Button>();
    // An opaque white child as large as the button. A caption painted before the children would
    // vanish under it and (20, 20) would read white.
    Square("Favorite Empty", static_cast<RectTransform&>(heart.transform()), 0, 0, 40, {1, 1, 1, 1});
    auto& row = Square("Rooms Button", *root, 50, 0, 40, {0, 0, 0, 0.2f});  // greyed out
    row.gameObject().AddComponent<ui::Button>()->SetEnabled(false);
    // A layer over the screen with its press switched off is no button.
    auto& layer = Item("Dimmer", *root, 0, 0, 200, 100);
    layer.gameObject().AddComponent<ui::Image>()->color = {0, 0, 0, 0.5f};
    layer.gameObject().AddComponent<ui::Button>()->SetEnabled(false);
    // Moved behind the other items so that its half-black layer darkens the screen and not the
    // buttons.
    layer.SetAsFirstSibling();

    Paint();
    EXPECT_EQ(set, (std::vector<std::string>{"Favorite", "Rooms"}));
    EXPECT_EQ(At(20, 20), (Color32{255, 0, 0, 255})) << "the caption over the blank heart";
}

}  // namespace
}  // namespace zelto::test
