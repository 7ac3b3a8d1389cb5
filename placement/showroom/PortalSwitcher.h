#pragma once

// The showroom's inside/outside switch. `PortalSwitcher` decides by the camera's path through the entry
// and exit colliders, tested once per fixed step from readiness on, and raises `OnEnteredPortal` and
// `OnExitedPortal`; `RoomCollider` watches the camera against the room's two boxes while the visitor is
// inside and reports when it has left both. Main thread.

#include "engine/Camera.h"
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/Physics.h"
#include "engine/Transform.h"
#include "placement/showroom/INeedCameraFollowPoint.h"

#include <glm/glm.hpp>

#include <vector>

namespace zelto {

class QuorlinAnimationUpdater;

class PortalSwitcher : public engine::Behaviour, public INeedCameraFollowPoint {
    ENGINE_COMPONENT(PortalSwitcher)

public:
    engine::Ref<engine::Transform> _cameraFollowPoint;
    engine::Event<void()> OnHitPortal;
    engine::Event<void()> OnExitedPortal;
    engine::Event<void()> OnEnteredPortal;
    engine::Ref<engine::Collider> entryCollider, exitCollider;
    engine::Ref<QuorlinAnimationUpdater> animationUpdater;

    void EnterPortal();
    void ExitPortal();
    void ToggleState();
    bool IsInsidePortal() const { return _isInsidePortal; }
    bool IsReady() const { return _portalReady; }
    void SetFollowPoint(engine::Transform* followPoint) override { _cameraFollowPoint = followPoint; }

    void Awake() override;
    void FixedUpdate() override;
    void OnDestroy() override;

private:
    void PortalReady();

    glm::vec3 _lastPos{0.f};
    bool _portalReady = false;
    bool _isInsidePortal = false;
    engine::Connection ready_;
    std::vector<engine::RaycastHit> hits_ = std::vector<engine::RaycastHit>(1);
};

class RoomCollider : public engine::Behaviour {
    ENGINE_COMPONENT(RoomCollider)

public:
    enum class RoomState { STABLE = 0, UNSTABLE = 1, BROKEN = 2 };

    engine::Event<void()> OnStateChange;
    engine::Ref<engine::BoxCollider> insideCollider;
    engine::Ref<engine::BoxCollider> outsideCollider;
    engine::Ref<PortalSwitcher> _portal;

    RoomState GetState() const { return _state; }
    void SetState(RoomState state);
    void SetCamera(engine::Camera* camera) { _camera = camera; }
    void StartListening() { _isListening = true; }
    void StopListening() { _isListening = false; }
    bool IsListening() const { return _isListening; }
    // Inside when a ray from the point to the box's centre, 1.1 times as long, meets no face of it.
    static bool ColliderContains(const engine::BoxCollider& box, const glm::vec3& point);

    void Awake() override;
    void Update() override;

private:
    engine::Ref<engine::Camera> _camera;
    bool _isListening = false;
    RoomState _state = RoomState::STABLE;
    engine::ConnectionSet hooks_;
};

}  // namespace zelto
