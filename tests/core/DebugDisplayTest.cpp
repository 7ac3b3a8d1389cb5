/*
 * Checks the debug overlay and the debug text field. The overlay colours its labels, fills in
 * frame rate and backend, and shows or hides its panel on a touch with several fingers; the text
 * field drops its oldest line when it grows too long.
 */
#include "core/DebugDisplay.h"
#include "engine/Input.h"
#include "tests/support/SteppedScene.h"
#include "ui/Text.h"

#include <gtest/gtest.h>

#include <string>

namespace zelto::test {
namespace {

using engine::Input;

TEST(DebugDisplayTest, ColoursPanelLabelsAndTogglesOnceForSeveralNewFingers) {
    SteppedScene s;
    auto& overlay = s.Create("Overlay");
    auto& panel = s.Create("Panel", &overlay);
    auto* fps = s.Create("Fps", &panel).AddComponent<ui::Text>();
    auto* backend = s.Create("Backend", &panel).AddComponent<ui::Text>();
    auto* display = overlay.AddComponent<DebugDisplay>();
    display->_textColor = {1, 0, 0, 1};
    display->_fps = fps;
    display->_backend = backend;
    s.Load();
    s.StepFrames(1);
    // The test never assigns _panel; the display has found its child object by itself.
    EXPECT_EQ(display->_panel.get(), &panel);
    EXPECT_EQ(fps->color, glm::vec4(1, 0, 0, 1));
    EXPECT_EQ(fps->text, "FPS: 60.00");
    EXPECT_EQ(backend->text.rfind("Backend: ", 0), 0u);

    Input::BeginTouch(0, {10, 10});
    Input::BeginTouch(3, {40, 10});
    s.StepFrames(1);
    EXPECT_TRUE(panel.activeSelf());  // two fingers do nothing
    // Both fingers land in one frame and take the count from two to four. A toggle for each would
    // hide the panel and show it again.
    Input::BeginTouch(1, {20, 10});
    Input::BeginTouch(2, {30, 10});
    s.StepFrames(1);
    EXPECT_FALSE(panel.activeSelf());
    s.StepFrames(1);  // fingers held still: no further toggle
    EXPECT_FALSE(panel.activeSelf());
    for (int id : {0, 1, 2, 3}) Input::EndTouch(id);
    s.StepFrames(1);
}

TEST(DebugTextFieldTest, KeepsAtMostMaxLinesPlusOne) {
    SteppedScene s;
    auto& go = s.Create("Field");
    auto* field = go.AddComponent<DebugTextField>();
    field->text = go.AddComponent<ui::Text>();
    field->maxLines = 2;
    s.Load();
    for (const char* line : {"a", "b", "c"}) field->AddText(line);
    // With maxLines at 2 three lines still fit; the fourth pushes out "a".
    EXPECT_EQ(field->text->text, "a\nb\nc");
    field->AddText("d");
    EXPECT_EQ(field->text->text, "b\nc\nd");
    EXPECT_EQ(field->lines, 4);
}

}  // namespace
}  // namespace zelto::test
