/*
 * Checks a text component that turns labels round for right-to-left display and wraps them by
 * glyph widths. The reordering of words is tested alone, without a scene; the other tests load a
 * real font, build a label with a chosen line limit, run the conversion by hand and read back the
 * text and the results cached for portrait and landscape. Screen size and device orientation are
 * global state that decides which cache is used, so the fixture resets them after a test.
 */
#include "core/RightToLeftText.h"
#include "engine/Application.h"
#include "engine/Input.h"
#include "platform/FontMetrics.h"
#include "tests/support/SteppedScene.h"
#include "ui/RectTransform.h"
#include "ui/Text.h"

#include <gtest/gtest.h>

#include <string>

namespace zelto::test {
namespace {

class RightToLeftTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto file = platform::FontMetrics::FindSystemFont("DejaVuSans.ttf");
        // Widths cannot be measured without this font, so the tests are skipped rather than failed
        // where it is absent. A font that is found but does not load is a failure.
        if (!file) GTEST_SKIP() << "fonts-dejavu-core is not installed";
        auto loaded = platform::FontMetrics::Load(*file, 20);
        ASSERT_TRUE(loaded.ok());
        font = loaded.value();
        engine::Screen::width = 1080;
        engine::Screen::height = 1920;
    }
    void TearDown() override {
        engine::Screen::width = 1080;
        engine::Screen::height = 1920;
        engine::Input::SetDeviceOrientation(engine::DeviceOrientation::Portrait);
    }
    // Adds up the advances of the loaded font, so that limits can be placed exactly between two
    // characters without fixed pixel numbers.
    int Width(const std::u32string& s) const {
        int w = 0;
        for (char32_t c : s) w += font->Advance(c);
        return w;
    }
    // A label whose line limit (half its width) is `limit`.
    RightToLeftText& Label(const std::string& text, float limit, bool multiline = false) {
        auto& go = s.scene().CreateGameObject<ui::RectTransform>("Label");
        go.GetComponent<ui::RectTransform>()->SetSizeDelta({limit * 2, 100});
        go.AddComponent<ui::Text>()->SetText(text);
        // The marker is added before the converter, so it is already there when the converter is
        // attached.
        if (multiline) go.AddComponent<IsMultiline>();
        auto* rtl = go.AddComponent<RightToLeftText>();
        rtl->font = font;
        return *rtl;
    }

    SteppedScene s;
    std::shared_ptr<platform::FontMetrics> font;
};

TEST(RightToLeftTextReverseTest, MirrorsWordsAndMovesTags) {
    struct Case {
        std::string in;
        bool last;
        std::string out;
    };
    // Reverse swaps the order of the words and leaves the letters inside them alone: "cba fed"
    // becomes "fed cba", with a space in front when the flag is true. Tags still enclose the text,
    // the opening one first, and a "~" drops the letters around it.
    for (const Case& c : {Case{"cba fed", true, " fed cba"}, Case{"cba fed", false, "fed cba"},
                          Case{"cba ", true, " cba"}, Case{" ", true, ""}, Case{"", true, ""}, Case{"a~b", false, "~"},
                          Case{"<b>cba</b> fed", true, "<b> fed cba</b>"}}) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(RightToLeftText::Reverse(c.in, c.last), c.out);
    }
}

TEST_F(RightToLeftTextTest, WrapsByGlyphAdvancesAndMirrorsEachLine) {
    // The wrap limits are built from real widths with half a unit of slack. "abc de" plus 0.5
    // still holds the "e" and is passed by the "f", inside a word; "abc def " less 0.5 is passed
    // by the last space itself. The limit of 1000 keeps the short texts from wrapping at all.
    const float abcSp = static_cast<float>(Width(U"abc "));
    struct Case {
        std::string text;
        float limit;
        std::string out;
    };
    for (const Case& c : {
             Case{"abc def", 1000, " fed cba"},
             // Passing the limit inside a word moves the whole word down.
             Case{"abc defg", abcSp + static_cast<float>(Width(U"de")) + 0.5f, " cba\n gfed"},
             // Passing it at a space drops the space.
             Case{"abc def ghi", abcSp + static_cast<float>(Width(U"def ")) - 0.5f, "fed cba\n ihg"},
             Case{"abc\ndef", 1000, " cba\n\n fed"},
             Case{"abc def~ghi", 1000, "fed cba\n\n ihg"},  // a typed "~" breaks the line, keeping "def"
             Case{"abc <def", 1000, " cba"},                // an unclosed tag swallows the rest
             Case{"ab\U0010FFFDc", 1000, " cba"},           // no glyph, no character
             Case{"\xD8\xA7\xD8\xA8 \xD8\xAC", 1000, " \xD8\xAC \xD8\xA8\xD8\xA7"},  // Arabic letters
         }) {
        SCOPED_TRACE(c.text);
        auto& rtl = Label(c.text, c.limit);
        // The returned text, the label and the portrait cache must agree, as the screen is upright
        // in this test.
        EXPECT_EQ(rtl.Execute2(), c.out);
        EXPECT_EQ(rtl.t->text, c.out);
        EXPECT_EQ(rtl.portrait, c.out);
        EXPECT_EQ(rtl.alignment, TextAnchor::UpperRight);
    }
}

TEST_F(RightToLeftTextTest, ExecuteOnlySwapsCachedResultsOnceBothAreFilled) {
    auto& rtl = Label("abc def", 1000);
    rtl.Execute();  // nothing cached yet: converts
    EXPECT_EQ(rtl.portrait, " fed cba");
    // Conversion would not produce these markers, so seeing one on the label proves that the
    // cached text was used.
    rtl.portrait = "P";
    rtl.landscape = "L";
    rtl.font.reset();  // measuring now would lose every character
    engine::Screen::width = 1920;
    engine::Screen::height = 1080;
    rtl.Execute();
    EXPECT_EQ(rtl.t->text, "P") << "a wide screen on an upright device is still portrait";
    engine::Input::SetDeviceOrientation(engine::DeviceOrientation::LandscapeLeft);
    rtl.Execute();
    EXPECT_EQ(rtl.t->text, "L");
    // The device is still turned sideways here. An upright screen alone gives the portrait text,
    // so landscape needs both a wide screen and a sideways device.
    engine::Screen::width = 1080;
    engine::Screen::height = 1920;
    rtl.Execute();
    EXPECT_EQ(rtl.t->text, "P");
}

TEST_F(RightToLeftTextTest, ALandscapeDeviceStoresItsOwnResult) {
    engine::Input::SetDeviceOrientation(engine::DeviceOrientation::LandscapeRight);
    engine::Screen::width = 1920;
    engine::Screen::height = 1080;
    auto& rtl = Label("abc def", 1000);
    // Both landscape conditions hold, so the result goes to that cache and the portrait one stays
    // empty, to be filled when the screen is upright.
    rtl.Execute2();
    EXPECT_EQ(rtl.landscape, " fed cba");
    EXPECT_TRUE(rtl.portrait.empty());
}

TEST_F(RightToLeftTextTest, OnAddComponentConvertsUnlessMultiline) {
    auto& single = Label("abc def", 1000);
    // A single line is converted at once and may overflow sideways. A multiline label keeps its
    // text unchanged, stores it in originalText and may overflow downwards instead.
    single.OnAddComponent();
    EXPECT_EQ(single.t->text, " fed cba");
    EXPECT_EQ(single.horizontalOverflow, WrapMode::Overflow);

    auto& multi = Label("abc def", 1000, true);
    multi.OnAddComponent();
    EXPECT_TRUE(multi.IsMultiline());
    EXPECT_EQ(multi.originalText, "abc def");
    EXPECT_EQ(multi.t->text, "abc def");
    EXPECT_EQ(multi.verticalOverflow, WrapMode::Overflow);
}

}  // namespace
}  // namespace zelto::test
