/*
 * Multiplies the two fractions by the current screen size and keeps z: 0.5 of a 1080-wide screen
 * gives x = 540.
 */
#include "core/AlignToRes.h"

#include "engine/Application.h"
#include "engine/Transform.h"

namespace zelto {

void AlignToRes::Update() {
    screenWidth = engine::Screen::width;
    screenHeight = engine::Screen::height;
    offsetValueX = percentageResX * static_cast<float>(screenWidth);
    offsetValueY = percentageResY * static_cast<float>(screenHeight);
    transform().SetPosition({offsetValueX, offsetValueY, transform().position().z});
}

}  // namespace zelto
