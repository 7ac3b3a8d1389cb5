#pragma once

// The wardrobe's two doors once the showroom is ready: held still for 2 s, then blended from their
// animated pose to angles that follow the camera's distance to a point of the showroom (wide open while
// the visitor is inside); the right door turns the other way. `DoorSound` turns the door sound up while
// the right door moves. Template components; main thread.

#include "engine/AnimationCurve.h"
#include "engine/Animator.h"
#include "engine/Audio.h"
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Mesh.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "placement/showroom/INeedCameraFollowPoint.h"

#include <glm/glm.hpp>

#include <memory>
#include <vector>

namespace zelto {

class PortalSwitcher;
class QuorlinAnimationUpdater;

class DoorHandler : public engine::Behaviour, public INeedCameraFollowPoint {
    ENGINE_COMPONENT(DoorHandler)

public:
    // Degrees the right door turned in the last frame.
    engine::Event<void(float)> OnOpening;
    engine::Ref<PortalSwitcher> _portalCheck;
    engine::Ref<engine::Transform> _leftDoor;
    float _leftDoorMinOpenedDegree = 0, _leftDoorMaxOpenedDegree = 90;
    engine::Ref<engine::Transform> _rightDoor;
    float _rightDoorMinOpenedDegree = 0, _rightDoorMaxOpenedDegree = -90;
    engine::Ref<engine::Transform> _distanceTransform;
    engine::Ref<engine::Transform> _cameraFollowPoint;
    float _doorsClosedDistance = 3, _doorsOpenedDistance = 1;
    std::shared_ptr<engine::Material> _outsideMaterial, _insideMaterial;
    std::vector<engine::Ref<engine::MeshRenderer>> _renderers;
    engine::Ref<QuorlinAnimationUpdater> _animationUpdater;
    engine::Ref<engine::Animator> _animator;
    engine::AnimationCurve doorFromAnimationEase = engine::AnimationCurve::Linear(0, 0, 1, 1);

    float GetDoorOpenAmount() const;
    void OnPortalReady();
    void EnteredPortal();
    void ExitedPortal();
    void SetFollowPoint(engine::Transform* followPoint) override { _cameraFollowPoint = followPoint; }
    bool Driving() const { return _portalReady; }
    bool DoorsStayOpen() const { return _doorStayOpen; }

    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    engine::Routine AllowDoorOpening();
    void SetSharedMaterial(const std::shared_ptr<engine::Material>& material);

    glm::vec3 _leftDoorCurrentAngle{0.f}, _rightDoorCurrentAngle{0.f};
    float _rightOffset = 0, _leftOffset = 0;
    float _offsetRatio = 1;
    bool _portalReady = false;
    bool _doorStayOpen = false;
    engine::Connection ready_;
    engine::ConnectionSet hooks_;
};

class DoorSound : public engine::Behaviour {
    ENGINE_COMPONENT(DoorSound)

public:
    float sensitivity = 2;
    engine::Ref<DoorHandler> _door;

    void OnOpening(float amount);
    void Awake() override;
    void OnDestroy() override { hook_.reset(); }

private:
    engine::Ref<engine::AudioSource> _audioRef;
    engine::Connection hook_;
};

}  // namespace zelto
