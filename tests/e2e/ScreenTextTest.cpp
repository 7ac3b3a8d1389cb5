#include "app/ScreenText.h"
#include "engine/Application.h"
#include "tests/support/SteppedScene.h"
#include "ui/Canvas.h"
#include "ui/CanvasPainter.h"
#include "ui/Mask.h"
#include "ui/RectTransform.h"
#include "ui/Text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace zelto::test {
namespace {

using ui::RectTransform;

// The box of the lit pixels, from the bottom-left corner; zero width when there are none.
ui::Rect Ink(const engine::Texture2D& t) {
    int x0 = t.width(), y0 = t.height(), x1 = -1, y1 = -1;
    for (int y = 0; y < t.height(); ++y)
        for (int x = 0; x < t.width(); ++x)
            if (t.GetPixel(x, t.height() - 1 - y).r > 128) {
                x0 = std::min(x0, x), x1 = std::max(x1, x);
                y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
    if (x1 < 0) return {};
    return {float(x0), float(y0), float(x1 - x0 + 1), float(y1 - y0 + 1)};
}

// A 400 x 200 screen with one white label of 20 pixels on a canvas, drawn with the system font.
class ScreenTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Screen::width = 400;
        engine::Screen::height = 200;
        auto& canvasObject = s.scene().CreateGameObject<RectTransform>("Canvas");
        canvasObject.AddComponent<ui::Canvas>();
        auto& rt = static_cast<RectTransform&>(
            s.scene().CreateGameObject<RectTransform>("Label", &canvasObject.transform()).transform());
        rt.SetAnchors({0, 0}, {0, 0});
        rt.SetPivot({0, 0});
        label = &rt;
        text = rt.gameObject().AddComponent<ui::Text>();
        text->fontSize = 20;
        text->color = {1, 1, 1, 1};
    }
    void TearDown() override {
        engine::Screen::width = 1080;
        engine::Screen::height = 1920;
    }
    ui::Rect Draw(const std::string& value, glm::vec2 at, glm::vec2 size) {
        label->SetSizeDelta(size);
        label->SetAnchoredPosition(at);
        text->text = value;
        screen.Fill({0, 0, 0, 255});
        ui::CanvasPainter::Paint(s.scene(), screen);
        return Ink(screen);
    }

    SteppedScene s;
    app::ScreenText fonts;
    RectTransform* label = nullptr;
    ui::Text* text = nullptr;
    engine::Texture2D screen{400, 200};
};

TEST_F(ScreenTextTest, TextsAreSetCentredInTheirRectangleWrappedAndWithoutTags) {
    if (!fonts.available()) GTEST_SKIP() << "no DejaVuSans.ttf on this machine";
    ui::Rect one = Draw("Hello", {100, 50}, {200, 100});
    ASSERT_GT(one.width, 20);
    EXPECT_NEAR(one.x + one.width / 2, 200, 3);   // centred across
    EXPECT_NEAR(one.y + one.height / 2, 100, 6);  // and up and down
    EXPECT_LT(one.height, 24);

    // Tags are not shown: the same ink as the bare word.
    ui::Rect tagged = Draw("<b>Hello</b>", {100, 50}, {200, 100});
    EXPECT_FLOAT_EQ(tagged.width, one.width);

    // Too wide for its rectangle: wrapped onto more lines, each within the rectangle.
    ui::Rect wrapped = Draw("Hello Hello Hello Hello", {150, 20}, {100, 160});
    EXPECT_GT(wrapped.height, 3 * one.height);
    EXPECT_LE(wrapped.width, 100);

    // A mask above the label clips its glyphs: only the part left of x = 200 shows.
    auto& window =
        static_cast<RectTransform&>(s.scene().CreateGameObject<RectTransform>("Window", label->parent()).transform());
    window.SetAnchors({0, 0}, {0, 0});
    window.SetPivot({0, 0});
    window.SetSizeDelta({200, 200});
    window.SetAnchoredPosition({0, 0});
    window.gameObject().AddComponent<ui::Mask>();
    label->SetParent(&window, false);
    ui::Rect clipped = Draw("Hello", {100, 50}, {200, 100});
    EXPECT_FLOAT_EQ(clipped.x, one.x);
    EXPECT_LE(clipped.x + clipped.width, 200);
    EXPECT_LT(clipped.width, one.width);
}

// The text font has no emoji: the chat's replies that are one ("👀") come from the symbol font, as wide
// as a letter or more, and a letter beside one still comes from the text font.
TEST_F(ScreenTextTest, AnEmojiTheTextFontLacksIsDrawnFromTheSymbolFont) {
    if (!fonts.available() || !fonts.symbolsAvailable()) GTEST_SKIP() << "no DejaVuSans.ttf or Symbola on this machine";
    ui::Rect letter = Draw("o", {100, 50}, {200, 100});
    ui::Rect eyes = Draw("\xF0\x9F\x91\x80", {100, 50}, {200, 100});
    EXPECT_GE(eyes.width, letter.width);
    EXPECT_GT(eyes.height, 0);
    ui::Rect both = Draw("o\xF0\x9F\x91\x80", {100, 50}, {200, 100});
    EXPECT_GT(both.width, eyes.width);
}

}  // namespace
}  // namespace zelto::test
