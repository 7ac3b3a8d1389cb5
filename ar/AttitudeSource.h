#pragma once

// Where the free-look camera's orientation comes from: the phone's head orientation plus a yaw turned
// by the stick (GyroSource), or yaw and pitch turned by the stick alone on phones without a gyroscope
// (TouchSource). Each read advances the accumulated angles by the stick's delta. Main thread only.

#include "engine/Input.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace zelto {

class AttitudeSource {
public:
    virtual ~AttitudeSource() = default;
    // `delta`: the stick's deflection times the rotation speed, in degrees.
    virtual glm::quat GetAttitude(glm::vec2 delta) = 0;
    virtual void SetYawBase(float yawBase) = 0;
};

class GyroSource : public AttitudeSource {
public:
    bool firstHeadUpdate = true;
    glm::quat headOrientation{1.f, 0.f, 0.f, 0.f};
    float headStartYaw = 0;
    float yawBase = 0;
    float yawOffset = 0;
    engine::DeviceOrientation lastOrientation = engine::DeviceOrientation::Unknown;
    glm::quat currentOrientationCorrection{1.f, 0.f, 0.f, 0.f};

    glm::quat GetAttitude(glm::vec2 delta) override;
    void SetYawBase(float y) override {
        yawBase = y;
        yawOffset = 0;
    }
    // The head's local rotation; the first one fixes the starting yaw.
    void HeadUpdated(const glm::quat& head);
};

class TouchSource : public AttitudeSource {
public:
    float yawBase = 0, yaw = 0, pitch = 0;

    glm::quat GetAttitude(glm::vec2 delta) override;
    void SetYawBase(float y) override { yawBase = y; }
};

}  // namespace zelto
