/*
 * Watches the AR camera frame by frame and raises an event when it comes to rest or moves again.
 * Start takes the camera and a first pose; without a camera, Update does nothing. Update keeps two
 * clocks, one since the last event and one since the last movement.
 */
#include "placement/DeviceStillDetection.h"

#include "ar/Travlox.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "ui/Slider.h"

namespace zelto {

void DeviceStillDetection::Start() {
    debugSlider = nullptr;
    for (auto* slider : gameObject().scene().FindObjectsOfType<ui::Slider>())
        if (slider->gameObject().name() == "UseForDebugSlider") {
            debugSlider = slider;
            break;
        }
    cam = Travlox::Instance ? Travlox::Instance->Camera : nullptr;
    if (cam) {
        lastPos = cam->transform().position();
        lastForward = cam->transform().forward();
    }
}

void DeviceStillDetection::Update() {
    if (!cam) return;
    const float margin = debugSlider ? debugSlider->value() : HoldingStillErrorMargin;
    const glm::vec3 pos = cam->transform().position();
    const glm::vec3 forward = cam->transform().forward();
    const float dt = static_cast<float>(engine::Time::deltaTime());
    // One margin serves both tests; between unit forward vectors 0.0032 is a turn of about 0.18
    // degrees.
    const bool still = DeviceStillExtensions::IsWithinDistance(pos, lastPos, margin) &&
                       DeviceStillExtensions::IsWithinDistance(forward, lastForward, margin);
    if (still) {
        if (!_holdingStill && cumulativeSeconds > MinSecondsBetweenEvents && cumulativeStillSeconds > MinSecondsStill) {
            // Set before the event is raised, so a handler that asks HoldingStill gets the new
            // state.
            _holdingStill = true;
            cumulativeSeconds = 0;
            OnDeviceStill.Raise();
        }
        cumulativeStillSeconds += dt;
    } else {
        cumulativeStillSeconds = 0;
        // A movement too soon after the still event raises nothing, unless the phone also moves in
        // a later frame, once the interval is over.
        if (_holdingStill && cumulativeSeconds > MinSecondsBetweenEvents) {
            _holdingStill = false;
            cumulativeSeconds = 0;
            OnDeviceMoving.Raise();
        }
    }
    lastPos = pos;
    lastForward = forward;
    cumulativeSeconds += dt;
}

}  // namespace zelto
