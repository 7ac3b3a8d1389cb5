/*
 * Each frame Update reads the acceleration, has PitchRoll turn it into a rotation and sets that on
 * the camera's parent, leaving the camera's own local rotation alone. Labels that are not wired
 * are skipped.
 */
#include "core/MoveControllerAccelerometer.h"

#include "ar/Travlox.h"
#include "engine/Input.h"
#include "engine/Transform.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace zelto {
namespace {

std::string Text(glm::vec3 v) {
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "(%.2f, %.2f, %.2f)", v.x, v.y, v.z);
    return buffer;
}

void Show(const engine::Ref<ui::Text>& label, const std::string& text) {
    if (label) label->SetText(text);
}

}  // namespace

glm::quat MoveControllerAccelerometer::PitchRoll(glm::vec3 g) {
    const float s = std::sqrt(g.x * g.x + g.y * g.y);
    // The x-y length is never negative, so pitch stays within -90 to 90 degrees: (0, -1, 0) gives
    // 0 and (0, 0, -1) gives -90.
    const float pitch = std::atan2(g.z, s);
    // With gravity almost along z, x and y are too small to give a direction, so roll is held at 0
    // instead of following noise. For (0.5, -0.5, 0) it is -45 degrees.
    const float roll = s > 0.001f ? -std::atan2(g.x, -g.y) : 0.f;
    const glm::quat q1 = glm::angleAxis(glm::radians(-pitch / glm::pi<float>() * 180.f), glm::vec3(1, 0, 0));
    const glm::quat q2 = glm::angleAxis(glm::radians(roll / glm::pi<float>() * 180.f), glm::vec3(0, 0, 1));
    Show(t3, Text(engine::QuatToEuler(q1)));
    Show(t4, Text(engine::QuatToEuler(q2)));
    return q1 * q2;
}

void MoveControllerAccelerometer::Update() {
    const glm::vec3 g = engine::Input::acceleration();
    Show(t1, Text(g));
    const glm::quat r = PitchRoll(g);
    engine::Camera* camera = Travlox::Instance ? Travlox::Instance->Camera : nullptr;
    if (camera && camera->transform().parent()) camera->transform().parent()->SetLocalRotation(r);
    Show(t2, Text(engine::QuatToEuler(r)));
}

}  // namespace zelto
