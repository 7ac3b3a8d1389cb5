/*
 * Scales and centres the object each frame so that it covers the camera's view at a depth of dist
 * short of the far plane. Start sets the ratio from the screen and copies the main AR camera's
 * field of view. The corners are in camera space but are written as a local position, so the
 * object has to sit in that space.
 */
#include "core/SizeFix.h"

#include "ar/Travlox.h"
#include "engine/Application.h"
#include "engine/Transform.h"

#include <array>
#include <cmath>

namespace zelto {

// Grows one side and shrinks neither: 100 x 100 becomes 200 x 100 at ratio 2 and 100 x 200 at 0.5.
// A ratio that is zero, negative or NaN leaves the size alone.
glm::vec2 SizeFix::FitToRatio(glm::vec2 size, float ratio) {
    if (!(ratio > 0)) return size;
    if (size.x / ratio < size.y)
        size.x = size.y * ratio;
    else if (size.x / ratio > size.y)
        size.y = size.x / ratio;
    return size;
}

void SizeFix::Start() {
    if (engine::Screen::height > 0)
        targetRatio = static_cast<float>(engine::Screen::width) / static_cast<float>(engine::Screen::height);
    engine::Camera* main = Travlox::Instance ? Travlox::Instance->Camera : nullptr;
    if (cam && main) cam->fieldOfView = main->fieldOfView;
}

void SizeFix::Update() {
    if (!cam) return;
    // The view's corners at that depth, in the camera's own space (it looks along +z).
    const float depth = cam->farClipPlane - dist;
    const float halfH = depth * std::tan(glm::radians(cam->fieldOfView) / 2);
    const float halfW = halfH * cam->aspect();
    const std::array<glm::vec3, 4> corners{glm::vec3(-halfW, -halfH, depth), glm::vec3(-halfW, halfH, depth),
                                           glm::vec3(halfW, halfH, depth), glm::vec3(halfW, -halfH, depth)};
    glm::vec3 sum(0.f), lo(corners[0]), hi(corners[0]);
    for (auto& c : corners) {
        sum += c;
        lo = glm::min(lo, c);
        hi = glm::max(hi, c);
    }
    transform().SetLocalPosition(sum / 4.f);
    const glm::vec2 size = FitToRatio({hi.x - lo.x, hi.y - lo.y}, targetRatio);
    transform().SetLocalScale({size.x, size.y, 1});
}

}  // namespace zelto
