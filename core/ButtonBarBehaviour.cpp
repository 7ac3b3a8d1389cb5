/*
 * Places the buttons once in Start from the width at that moment, so a later width change moves
 * nothing.
 */
#include "core/ButtonBarBehaviour.h"

#include "engine/Application.h"
#include "ui/RectTransform.h"

namespace zelto {
namespace {

void MoveToX(ui::RectTransform* button, float x) {
    if (!button) return;
    glm::vec3 p = button->position();
    button->SetPosition({x, p.y, p.z});
}

}  // namespace

void ButtonBarBehaviour::Start() {
    const int n = static_cast<int>(_buttons.size());
    const float w = static_cast<float>(engine::Screen::width);
    const float f = _outerButtonsOffset;
    if (n >= 1) MoveToX(_buttons.front().get(), f * w);
    if (n >= 2) MoveToX(_buttons.back().get(), (1 - f) * w);
    // Interpolates between the outer two: width 1000, offset 0.05 and five buttons give 50, 275,
    // 500, 725 and 950.
    for (int i = 1; i <= n - 2; ++i)
        MoveToX(_buttons[i].get(), f * w + (1 - 2 * f) * w * static_cast<float>(i) / static_cast<float>(n - 1));
}

}  // namespace zelto
