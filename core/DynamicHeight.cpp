/*
 * Each frame Update polls the field's focus and the keyboard, then puts the result of
 * KeyboardHeight into the text and the image's y position.
 */
#include "core/DynamicHeight.h"

#include "engine/Application.h"
#include "engine/Input.h"
#include "engine/Transform.h"

#include <string>

namespace zelto {

int DynamicHeight::KeyboardHeight() {
    auto frame = engine::TouchScreenKeyboard::VisibleDisplayFrameHeight();
    // A screen 2400 high with a visible frame of 1500 gives 900.
    return frame ? engine::Screen::height - *frame : 0;
}

void DynamicHeight::Update() {
    if (!input) return;
    focus = input->isFocused;
    if (!focus || !engine::TouchScreenKeyboard::visible()) return;
    const int height = KeyboardHeight();
    input->text = std::to_string(height);
    if (image) {
        glm::vec3 p = image->transform().position();
        p.y = static_cast<float>(height);
        image->transform().SetPosition(p);
    }
}

}  // namespace zelto
