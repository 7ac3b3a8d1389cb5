/*
 * Checks two input helpers: touches asked for by an index that has none, and a panel that moves
 * with the on-screen keyboard.
 */
#include "core/InputHelper.h"
#include "core/KeyboardHandler.h"
#include "engine/Input.h"
#include "tests/support/SteppedScene.h"
#include "ui/RectTransform.h"

#include <gtest/gtest.h>

namespace zelto::test {
namespace {

using engine::Input;

TEST(InputHelperTest, TouchBeyondTheCountIsAllZero) {
    SteppedScene s;
    s.Load();
    // A non-zero finger and position tell a real touch from the all-zero one returned for an index
    // out of range, be it too high or negative.
    Input::BeginTouch(7, {300, 400});
    s.StepFrames(1);
    ASSERT_EQ(InputHelper::touchCount(), 1);
    EXPECT_EQ(InputHelper::GetTouch(0).fingerId, 7);
    EXPECT_EQ(InputHelper::GetTouches().size(), 1u);
    for (int index : {1, 2, -1}) {
        const engine::Touch t = InputHelper::GetTouch(index);
        EXPECT_EQ(t.fingerId, 0);
        EXPECT_EQ(t.position, glm::vec2(0.f));
        EXPECT_EQ(t.deltaPosition, glm::vec2(0.f));
        EXPECT_EQ(static_cast<int>(t.phase), 0);
        EXPECT_EQ(t.tapCount, 0);
    }
}

TEST(KeyboardHandlerTest, TrackedPanelRidesOnTheKeyboard) {
    SteppedScene s;
    auto& panel = s.scene().CreateGameObject<ui::RectTransform>("Search Bar");
    panel.transform().SetPosition({40, 900, 0});
    auto* handler = s.Create("Keyboard").AddComponent<KeyboardHandler>();
    // The cast holds because the panel was created with a RectTransform.
    handler->target = static_cast<ui::RectTransform*>(&panel.transform());
    handler->offSet = 120;
    s.Load();

    s.Advance(0.1);  // not tracking: left alone
    EXPECT_EQ(panel.transform().position().y, 900);

    handler->SetTracking(true);
    s.Advance(0.1);
    EXPECT_EQ(panel.transform().position(), glm::vec3(40, 120, 0));  // keyboard hidden: exactly the offset

    engine::TouchScreenKeyboard::Show(700);
    s.Advance(0.1);
    // Keyboard height plus offset, 700 + 120 = 820, replaces y while x stays 40. It is set afresh
    // rather than added up, so hiding the keyboard gives 120 again.
    EXPECT_EQ(panel.transform().position(), glm::vec3(40, 820, 0));

    engine::TouchScreenKeyboard::Hide();
    s.Advance(0.1);
    EXPECT_EQ(panel.transform().position().y, 120);
}

}  // namespace
}  // namespace zelto::test
