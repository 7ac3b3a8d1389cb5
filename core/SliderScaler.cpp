/*
 * Sets a flag and a smaller scale on pointer down, then polls the touch count each frame to undo
 * both.
 */
#include "core/SliderScaler.h"

#include "engine/Input.h"
#include "engine/Transform.h"

namespace zelto {

void SliderScaler::OnPointerDown(ui::PointerEventData&) {
    pressed = true;
    transform().SetLocalScale({0.85f, 0.85f, 0.f});
}

void SliderScaler::Update() {
    if (!pressed || engine::Input::touchCount() > 0) return;
    pressed = false;
    transform().SetLocalScale({1.f, 1.f, 0.f});
}

}  // namespace zelto
