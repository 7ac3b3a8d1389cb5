/*
 * Writes the tracked object's local position, rotation and scale to a debug text in each
 * LateUpdate, choosing the object by the current tracking mode.
 */
#include "placement/ObjectDebugBehaviour.h"

#include "core/TilkController.h"
#include "ui/Text.h"

#include <cmath>
#include <cstdio>

namespace zelto {
namespace {

// For example -0.04 becomes 0.0, while -0.06 is kept and prints as -0.1.
std::string VectorText(glm::vec3 v) {
    // What rounds to zero shows as 0.0, never as -0.0.
    for (int i = 0; i < 3; ++i)
        if (std::abs(v[i]) < 0.05f) v[i] = 0.f;
    char buffer[96];
    // Given the buffer size, snprintf cuts an overlong text short instead of writing past the end.
    std::snprintf(buffer, sizeof buffer, "(%.1f, %.1f, %.1f)", v.x, v.y, v.z);
    return buffer;
}

engine::Transform* FirstChild(const engine::Ref<engine::Transform>& root) {
    if (!root || root->childCount() == 0) return nullptr;
    return root->GetChild(0);
}

}  // namespace

std::string ObjectDebugBehaviour::PoseText(const engine::Transform* tracked) {
    if (!tracked) return {};
    return "pos: " + VectorText(tracked->localPosition()) + "\nrot: " + VectorText(tracked->localEulerAngles()) +
           "\nsca: " + VectorText(tracked->localScale());
}

void ObjectDebugBehaviour::Start() {
    // With one of the three references missing, the component switches itself off.
    if (!_debugText || !_markerTracking || !_markerlessTracking) SetEnabled(false);
}

void ObjectDebugBehaviour::LateUpdate() {
    // Stays null without a hub, in other modes and when the root has no child; PoseText then gives
    // an empty text, which clears an old pose.
    engine::Transform* tracked = nullptr;
    if (auto* hub = TilkController::instance) {
        if (hub->CurrentMode() == TilkController::Mode::VIO) tracked = FirstChild(_markerTracking);
        if (hub->CurrentMode() == TilkController::Mode::GYRO) tracked = FirstChild(_markerlessTracking);
    }
    if (_debugText) _debugText->SetText(PoseText(tracked));
}

}  // namespace zelto
