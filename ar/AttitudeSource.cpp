/*
 * Turns stick deltas and head readings into a camera rotation. Both sources add each delta to
 * stored angles, so GetAttitude changes state and should be called once per frame's delta.
 * GyroSource also needs HeadUpdated to feed it the head rotation.
 */
#include "ar/AttitudeSource.h"

#include "engine/Transform.h"

namespace zelto {
namespace {

glm::quat AboutZ(float degrees) {
    return glm::angleAxis(glm::radians(degrees), glm::vec3(0, 0, 1));
}

}  // namespace

glm::quat GyroSource::GetAttitude(glm::vec2 delta) {
    const engine::DeviceOrientation now = engine::Input::deviceOrientation();
    if (now != lastOrientation) {
        lastOrientation = now;
        switch (now) {
            case engine::DeviceOrientation::Portrait:
                currentOrientationCorrection = AboutZ(90);
                break;
            case engine::DeviceOrientation::PortraitUpsideDown:
                currentOrientationCorrection = AboutZ(270);
                break;
            case engine::DeviceOrientation::LandscapeLeft:
                currentOrientationCorrection = glm::quat(1.f, 0.f, 0.f, 0.f);
                break;
            case engine::DeviceOrientation::LandscapeRight:
                currentOrientationCorrection = AboutZ(180);
                break;
            default:  // flat or unknown: the last correction stays
                break;
        }
    }
    yawOffset += delta.x;
    const glm::quat yaw = glm::angleAxis(glm::radians(yawOffset + headStartYaw + yawBase), glm::vec3(0, 1, 0));
    // The rightmost factor applies first: the screen correction in the phone's own frame, then the
    // head, then the yaw about the world's vertical, which keeps stick turns level while the phone
    // is tilted. delta.y is unused here.
    return yaw * headOrientation * currentOrientationCorrection;
}

void GyroSource::HeadUpdated(const glm::quat& head) {
    headOrientation = head;
    if (firstHeadUpdate) {
        headStartYaw = engine::QuatToEuler(head).y;
        firstHeadUpdate = false;
    }
}

glm::quat TouchSource::GetAttitude(glm::vec2 delta) {
    yaw += delta.x;
    pitch -= delta.y;
    return engine::EulerToQuat({pitch, yawBase + yaw, 0});
}

}  // namespace zelto
