#pragma once

// Tells when the phone is held still: compares the AR camera's position and forward vector with the last
// frame's, raises OnDeviceStill after more than MinSecondsStill of stillness and OnDeviceMoving when it
// moves again, never two events closer than MinSecondsBetweenEvents, always alternating. A slider named
// "UseForDebugSlider" replaces the margin live. Scene component; main thread, once per frame.

#include "engine/Camera.h"
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Object.h"

#include <glm/glm.hpp>

namespace ui {
class Slider;
}

namespace zelto {

struct DeviceStillExtensions {
    static bool IsWithinDistance(const glm::vec3& v1, const glm::vec3& v2, float threshold) {
        return glm::distance(v1, v2) < threshold;
    }
};

class DeviceStillDetection : public engine::Behaviour {
    ENGINE_COMPONENT(DeviceStillDetection)

public:
    DeviceStillDetection() = default;
    DeviceStillDetection(const DeviceStillDetection& other)
        : engine::Behaviour(other),
          HoldingStillErrorMargin(other.HoldingStillErrorMargin),
          MinSecondsBetweenEvents(other.MinSecondsBetweenEvents),
          MinSecondsStill(other.MinSecondsStill) {}

    engine::Event<void()> OnDeviceStill;
    engine::Event<void()> OnDeviceMoving;

    float HoldingStillErrorMargin = 0.0032f;
    float MinSecondsBetweenEvents = 2;
    float MinSecondsStill = 3;

    bool HoldingStill() const { return _holdingStill; }

    void Start() override;
    void Update() override;

private:
    bool _holdingStill = false;
    engine::Ref<ui::Slider> debugSlider;
    engine::Ref<engine::Camera> cam;
    glm::vec3 lastPos{0.f}, lastForward{0.f};
    float cumulativeSeconds = 0;
    float cumulativeStillSeconds = 0;
};

}  // namespace zelto
