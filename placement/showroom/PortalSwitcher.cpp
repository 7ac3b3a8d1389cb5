/*
 * Decides whether the visitor is inside by casting a ray along each physics step of the follow
 * point and seeing which door collider it meets. Nothing is tested until OnPortalReady arrives.
 * Entering and leaving raise events that RoomCollider uses to start and stop watching the camera;
 * its state changes can in turn make Portal call ExitPortal.
 */
#include "placement/showroom/PortalSwitcher.h"

#include "engine/GameObject.h"
#include "placement/showroom/Lamp.h"
#include "placement/showroom/Portal.h"
#include "placement/showroom/ShowroomCommon.h"

namespace zelto {

void PortalSwitcher::Awake() {
    if (animationUpdater) ready_ = animationUpdater->OnPortalReady.Subscribe([this] { PortalReady(); });
}

void PortalSwitcher::OnDestroy() {
    ready_.reset();
}

void PortalSwitcher::PortalReady() {
    ready_.reset();
    // The first crossing test starts where the visitor stands now, not at the world origin, so that
    // standing still cannot cross the doorway.
    if (_cameraFollowPoint) _lastPos = _cameraFollowPoint->position();
    // Raised directly, because ExitPortal stays silent for a visitor already outside; listeners
    // such as the lamps thereby start from the outside state.
    OnExitedPortal();
    _portalReady = true;
}

void PortalSwitcher::FixedUpdate() {
    if (!_portalReady || !_cameraFollowPoint) return;
    const glm::vec3 to = _cameraFollowPoint->position();
    const float d = glm::distance(_lastPos, to);
    const glm::vec3 from = _lastPos;
    _lastPos = to;
    if (d <= 0.f) return;
    hits_.assign(1, engine::RaycastHit{});
    // The ray is only as long as the step: moving 0.03 tests 0.03 ahead, so a door counts when
    // passed, not when faced.
    if (engine::Physics::RaycastNonAlloc({from, (to - from) / d}, hits_, d) == 0) return;
    const engine::Collider* hit = hits_.front().collider;
    if (hit != entryCollider.get() && hit != exitCollider.get()) return;
    OnHitPortal();
    if (hit == entryCollider.get()) {
        EnterPortal();
    } else {
        ExitPortal();
    }
}

void PortalSwitcher::EnterPortal() {
    if (_isInsidePortal) return;
    _isInsidePortal = true;
    OnEnteredPortal();
}

void PortalSwitcher::ExitPortal() {
    if (!_isInsidePortal) return;
    _isInsidePortal = false;
    OnExitedPortal();
}

void PortalSwitcher::ToggleState() {
    if (!_portalReady) return;
    if (_isInsidePortal) {
        ExitPortal();
    } else {
        EnterPortal();
    }
}

void RoomCollider::Awake() {
    if (!_camera) _camera = showroom::MainCamera(gameObject().scene());
    if (_portal) {
        hooks_ += _portal->OnEnteredPortal.Subscribe([this] { StartListening(); });
        hooks_ += _portal->OnExitedPortal.Subscribe([this] { StopListening(); });
    }
}

void RoomCollider::SetState(RoomState state) {
    if (state == _state) return;
    _state = state;
    OnStateChange();
}

bool RoomCollider::ColliderContains(const engine::BoxCollider& box, const glm::vec3& point) {
    return Lamp::ColliderContains(box, point);
}

void RoomCollider::Update() {
    if (!_isListening || !_camera) return;
    const glm::vec3 p = _camera->transform().position();
    // The inside box is tested first and wins where the two overlap. An empty box reference counts
    // as not containing the camera, so with neither set the state is BROKEN.
    if (insideCollider && ColliderContains(*insideCollider, p)) {
        SetState(RoomState::STABLE);
    } else if (outsideCollider && ColliderContains(*outsideCollider, p)) {
        SetState(RoomState::UNSTABLE);
    } else {
        SetState(RoomState::BROKEN);
    }
}

}  // namespace zelto
