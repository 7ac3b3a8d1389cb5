/*
 * Each Update moves a smoothed acceleration towards the current reading and raises OnShakeDetected
 * when the two are far enough apart. Start has to run first: it enables detection, works out the
 * filter factor and seeds the filter.
 */
#include "ar/ShakeDetection.h"

#include "ar/ScanningController.h"
#include "core/Debug.h"
#include "core/FiniteStateMachine.h"
#include "core/TilkController.h"
#include "engagement/ChatController.h"
#include "engine/Input.h"

#include <algorithm>

namespace zelto {

namespace {

bool ChatPopupShown() {
    return ChatController::instance && ChatController::instance->ArePopUpsActive();
}

bool FloorReady() {
    return ScanningController::instance && ScanningController::instance->IsReady;
}

bool InLiveView() {
    auto* hub = TilkController::instance;
    return hub && hub->FSM && hub->FSM->IsCurrentState("LiveView");
}

}  // namespace

ShakeDetection::ShakeDetection() {
    noop_ = OnShakeDetected.Subscribe([] {});
}

void ShakeDetection::Start() {
    _shakeEnabled = true;
    // With the default values this is 1/60, so each Update closes about a sixtieth of the gap.
    _lowPassFilterFactor = _accelerometerUpdateInterval / _lowPassKernelWidthInSeconds;
    // Compared with a squared length, so 3 means a difference of about 1.73. It replaces any value
    // set before Start.
    _shakeDetectionThreshold = 3.0f;
    // Seeded with a real reading; from zero, gravity alone would look like a large difference at
    // first.
    _lowPassValue = engine::Input::acceleration();
}

void ShakeDetection::Update() {
    if (!_shakeEnabled || ChatPopupShown() || !FloorReady()) return;
    glm::vec3 acceleration = engine::Input::acceleration();
    _lowPassValue += (acceleration - _lowPassValue) * std::clamp(_lowPassFilterFactor, 0.f, 1.f);
    glm::vec3 delta = acceleration - _lowPassValue;
    if (glm::dot(delta, delta) >= _shakeDetectionThreshold && InLiveView()) {
        Debug::Log()("Shake detected!");
        OnShakeDetected.Raise();
    }
}

}  // namespace zelto
