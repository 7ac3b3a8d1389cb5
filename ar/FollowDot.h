#pragma once

// The guide dot of the multi-user scans: a sphere floating 1 m in front of the AR camera that the user is
// asked to follow with the phone while the advanced scan measures progress. It holds that progress back
// (ScanningController::CanProgressAdvScanning) until the user has looked at it, then swings to a new
// direction. Edge arrows and hint images are drawn by the multi-user hint controller, which it drives
// through the notification bus. The multi-user flow commands it through
// ScanningController::OnStartStopScanning.
//
// One scene component; main thread only.

#include "ar/ScanningController.h"
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Object.h"

#include <cstdint>
#include <functional>
#include <random>
#include <string_view>

#include <glm/glm.hpp>

namespace engine {
class Camera;
class Transform;
}  // namespace engine

namespace zelto {

// The hint images of the multi-user hint controller.
enum class CGIMAGES { NONE = -1, CIRCLE = 0, ARROW = 1, CHECK = 2, HOURGLASS = 3 };

class FollowDot : public engine::Behaviour {
    ENGINE_COMPONENT(FollowDot)

public:
    enum class DOTSTATE { NONE = 0, INIT = 1, MOVING = 2 };

    // The growing swing step: 10 after a reset, then 25, 40, 40, ...
    class AddYRotation {
    public:
        static inline int addY = 10;
        static void Reset() { addY = 10; }
        static int AddY() {
            if (addY >= 40) return addY;
            addY += 15;
            return addY;
        }
    };

    // Scene references: the pivot (rotating it swings the dot around this component) and the sphere.
    engine::Ref<engine::Transform> dotObj;
    engine::Ref<engine::Transform> dotSphere;

    void Start() override;
    void LateUpdate() override;
    std::function<void()> ResolveMethod(std::string_view name) override;

    void ShowDot(bool simulation);
    void StartDot();
    void StopDot();
    void ResetPosition();
    void Bounce();
    void TriggerMove(bool followNext);
    void CheckScreen();
    void UpdateDot();
    void SimCheck();

    DOTSTATE State() const { return state; }
    bool IsStarted() const { return isStarted; }
    bool IsSimulation() const { return isSimulation; }
    bool IsRightDirection() const { return isRightDirection; }
    bool LockedToCenter() const { return lockedToCenter; }
    bool LockedUntilOnScreen() const { return lockedUntilOnScreen; }
    bool IsAnimating() const { return isAnimating; }
    bool GoPreviousGoodPlace() const { return goPreviousGoodPlace; }
    int CountWaiting() const { return countWaiting; }
    int CountError() const { return countError; }
    float DetectedGoodSpot() const { return detectedGoodSpot; }
    glm::vec2 RefResolution() const { return refResolution; }
    // Tests fix the random draws.
    void Seed(uint32_t seed) { random_.seed(seed); }

private:
    void OnCommand(START_SCAN_STEPS step);
    void OnScanStatus(SCANNINGSTATE status);
    void OnProgress(float progress);
    void FollowCamera();
    void ShowSphere(bool show);
    void ShowPivot(bool show);
    float Random(float min, float max);
    engine::Camera* ARCamera() const;

    DOTSTATE state = DOTSTATE::NONE;
    bool isStarted = false;
    bool isSimulation = false;
    bool isRightDirection = false;
    bool lockedToCenter = false;
    bool lockedUntilOnScreen = false;
    bool isAnimating = false;
    bool goPreviousGoodPlace = false;
    int countWaiting = 0;
    int countError = 0;
    float detectedGoodSpot = 0;
    float cameraOffset = 0;
    glm::vec2 refResolution{0.f};
    float startLeftPosition = 0;
    glm::vec2 currentRange{0.f};

    std::mt19937 random_{std::random_device{}()};
    engine::ConnectionSet connections_;
};

}  // namespace zelto
