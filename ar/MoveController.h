#pragma once

// The free-look camera for looking through a 3D scene without AR tracking: a translation stick pushes
// the physics body that carries the camera, a rotation stick (or the phone's head orientation) turns
// the camera, and a tap on the scene toggles the animated product part under the finger. Inputs are
// read only while Interactable. Scene component; main thread only.

#include "ar/AttitudeSource.h"
#include "ar/TouchMovementHelper.h"
#include "engine/Camera.h"
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Physics.h"
#include "ui/RectTransform.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <memory>
#include <vector>

namespace zelto {

class MoveController : public engine::Behaviour {
    ENGINE_COMPONENT(MoveController)

public:
    static constexpr int kMaxHits = 10;

    // Scene settings.
    float StickRotateSpeed = 2;  // degrees per read at full deflection
    engine::Ref<engine::Camera> ViewCamera;
    engine::Ref<engine::SphereCollider> CameraCollider;
    engine::Ref<ui::RectTransform> SceneTouchRegion, TranslationStickRegion, RotationStickRegion;

    // State.
    bool lerp = true;
    bool wasInteractingWithScene = false;
    engine::Ref<engine::Rigidbody> body;
    std::unique_ptr<TouchMovementHelper> touchHelper;
    std::unique_ptr<AttitudeSource> attitudeSource;

    MoveController();

    // Each read first reads the inputs.
    glm::vec2 TranslationOffset();
    glm::vec2 RotationOffset();
    glm::quat CurrentOrientation();

    bool Interactable() const { return interactable_; }
    void SetInteractable(bool value) { interactable_ = value; }

    void SetYawBase(float yaw);
    void ToggleRotationStick(bool on);
    void ToggleLerp() { lerp = !lerp; }

    void Awake() override;
    void Update() override;

private:
    void UpdateInputs();
    void ToggleAnimationUnder(glm::vec2 screenPoint);

    glm::vec2 _translationOffset{0.f}, _rotationOffset{0.f};
    glm::quat _currentOrientation{1.f, 0.f, 0.f, 0.f};
    bool interactable_ = false;
    std::vector<engine::RaycastHit> hits;
};

}  // namespace zelto
