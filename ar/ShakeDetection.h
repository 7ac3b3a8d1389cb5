#pragma once

// Recognises a shake of the phone from the accelerometer: a low-pass filter follows the slow part of the
// acceleration (tilting), and a reading far enough from it is a jolt. It only listens in the live view,
// once the floor is found and while no chat bubble is shown; otherwise the filter holds its value.
// Main thread only.

#include "engine/Component.h"
#include "engine/Event.h"

#include <glm/glm.hpp>

namespace zelto {

class ShakeDetection : public engine::Behaviour {
    ENGINE_COMPONENT(ShakeDetection)

public:
    ShakeDetection();

    // Holds a do-nothing handler from creation on, so it is never empty.
    engine::Event<void()> OnShakeDetected;

    float _accelerometerUpdateInterval = 1.0f / 60.0f;
    float _lowPassKernelWidthInSeconds = 1.0f;
    float _lowPassFilterFactor = 0;
    float _shakeDetectionThreshold = 2.0f;
    glm::vec3 _lowPassValue{0.f};
    bool _shakeEnabled = false;

    void Start() override;
    void Update() override;

private:
    engine::Connection noop_;
};

}  // namespace zelto
