/*
 * Changes only the target's height, keeping x and z; with the keyboard hidden it rests at offSet.
 */
#include "core/KeyboardHandler.h"

#include "engine/Input.h"

namespace zelto {

void KeyboardHandler::FixedUpdate() {
    if (!_tracking || !target) return;
    glm::vec3 p = target->position();
    p.y = offSet + (engine::TouchScreenKeyboard::visible() ? engine::TouchScreenKeyboard::areaHeight() : 0.f);
    target->SetPosition(p);
}

}  // namespace zelto
