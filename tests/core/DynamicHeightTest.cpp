/*
 * Steps a scene frame by frame with a simulated touch keyboard and checks that DynamicHeight, once
 * its input field has focus, writes the keyboard height into the field and uses it as the image's
 * y.
 */
#include "core/DynamicHeight.h"
#include "engine/Input.h"
#include "tests/support/SteppedScene.h"
#include "ui/Image.h"
#include "ui/InputField.h"
#include "ui/RectTransform.h"

#include <gtest/gtest.h>

namespace zelto::test {
namespace {

using engine::TouchScreenKeyboard;

TEST(DynamicHeightTest, FocusedFieldShowsTheKeyboardHeightAndLiftsTheImage) {
    SteppedScene s;
    auto* field = s.scene().CreateGameObject<ui::RectTransform>("Field").AddComponent<ui::InputField>();
    auto* image = s.scene().CreateGameObject<ui::RectTransform>("Marker").AddComponent<ui::Image>();
    // The x and z of this position must survive: (10, 5, 0) becomes (10, 640, 0) below.
    image->transform().SetPosition({10, 5, 0});
    auto* probe = s.Create("DynamicHeight").AddComponent<DynamicHeight>();
    probe->input = field;
    probe->image = image;
    s.Load();

    TouchScreenKeyboard::Show(640);
    s.StepFrames(1);
    EXPECT_FALSE(probe->focus);
    EXPECT_EQ(field->text, "");  // not focused: untouched

    field->ActivateInputField();
    s.StepFrames(1);
    EXPECT_TRUE(probe->focus);
    EXPECT_EQ(field->text, "640");
    EXPECT_EQ(image->transform().position(), glm::vec3(10, 640, 0));

    TouchScreenKeyboard::SetDisplayFrameUnavailable(true);  // the activity cannot be asked
    s.StepFrames(1);
    // A height that cannot be read counts as 0, so text and image drop back instead of keeping
    // 640.
    EXPECT_EQ(field->text, "0");
    EXPECT_EQ(image->transform().position().y, 0);
}

}  // namespace
}  // namespace zelto::test
