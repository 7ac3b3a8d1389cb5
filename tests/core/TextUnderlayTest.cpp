/*
 * Checks two label helpers in a stepped scene: one writes its underlay settings into the material
 * of the label's font, the other turns a wanted line height in pixels into the label's line
 * spacing. Both are configured before the scene loads, and the results are read afterwards.
 */
#include "core/MyTextExtender.h"
#include "core/TextUnderlay.h"
#include "engine/Mesh.h"
#include "tests/support/SteppedScene.h"
#include "ui/Text.h"

#include <gtest/gtest.h>

#include <memory>

namespace zelto::test {
namespace {

TEST(TextUnderlayTest, SwitchesTheUnderlayOnInTheSharedFontMaterial) {
    SteppedScene s;
    auto font = std::make_shared<ui::FontAsset>("Body");
    font->material = std::make_shared<engine::Material>("Distance Field");
    auto& go = s.Create("Hint");
    go.AddComponent<ui::Text>()->font = font;
    auto* underlay = go.AddComponent<TextUnderlay>();
    underlay->_UnderlayColor = {0, 0, 0, 0.8f};
    underlay->_UnderlayOffsetY = -0.5f;
    underlay->_UnderlaySoftness = 0.3f;
    auto& plain = s.Create("No Font");
    plain.AddComponent<ui::Text>();
    plain.AddComponent<TextUnderlay>();  // a label without a font material: nothing to do
    s.Load();
    s.StepFrames(1);

    EXPECT_TRUE(font->material->IsKeywordEnabled("UNDERLAY_ON"));
    EXPECT_EQ(font->material->GetColor("_UnderlayColor"), glm::vec4(0, 0, 0, 0.8f));
    EXPECT_EQ(font->material->GetFloat("_UnderlayOffsetY"), -0.5f);
    EXPECT_EQ(font->material->GetFloat("_UnderlaySoftness"), 0.3f);
}

TEST(MyTextExtenderTest, LineSpacingMakesTheLineHeightComeOutInPixels) {
    SteppedScene s;
    auto font = std::make_shared<ui::FontAsset>("Body");
    font->pointSize = 90;
    font->lineHeight = 110;
    auto& go = s.Create("Paragraph");
    auto* label = go.AddComponent<MyTextExtender>();
    label->font = font;
    label->fontSize = 30;
    label->_lineheightPx = 44;
    s.Load();
    // The font's 90 units are drawn at 30 pixels, so 44 pixels are 90 * 44 / 30 = 132 units; less
    // the font's own 110, 22 are left as spacing.
    EXPECT_FLOAT_EQ(label->lineSpacing, 90.f * 44 / 30 - 110);
}

}  // namespace
}  // namespace zelto::test
