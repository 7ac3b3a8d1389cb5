/*
 * Turns stick touches and the phone's attitude into the view camera's rotation and a push on the
 * body behind its collider, and toggles animated parts when their buttons in the scene are
 * touched. UpdateInputs is the hub: Update, SetYawBase and the offset and orientation getters run
 * it before using the shared offsets and orientation. Awake has to come first, since it creates
 * the attitude source and touch helper, without which UpdateInputs leaves the stored values alone.
 */
#include "ar/MoveController.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Time.h"
#include "placement/WorldButton.h"

namespace zelto {
namespace {

// Limits a diagonal push to full deflection: (3, 4) has length 5 and becomes (0.6, 0.8), while
// (0.3, 0.4) passes unchanged. Zero is never divided.
glm::vec2 ClampLength(glm::vec2 v) {
    const float length = glm::length(v);
    return length > 1 ? v / length : v;
}

// The normalised straight blend, the short way round.
glm::quat Nlerp(glm::quat from, glm::quat to, float t) {
    // A quaternion and its negative are the same rotation, so flipping the sign keeps the blend
    // off the long way round.
    if (glm::dot(from, to) < 0) to = -to;
    return glm::normalize(glm::quat(from.w + (to.w - from.w) * t, from.x + (to.x - from.x) * t,
                                    from.y + (to.y - from.y) * t, from.z + (to.z - from.z) * t));
}

bool MeetsAButton(const engine::Ray& ray) {
    if (!engine::Engine::Running()) return false;
    for (const auto& [ref, object] : engine::Engine::Current().scene().BehavioursOfType<WorldButton>()) {
        if (!ref) continue;
        for (auto* collider : static_cast<WorldButton*>(object)->gameObject().GetComponents<engine::Collider>()) {
            float distance = 0;
            if (collider->isActiveAndEnabled() && collider->Raycast(ray, engine::Physics::kFarthest, distance))
                return true;
        }
    }
    return false;
}

}  // namespace

MoveController::MoveController() : hits(kMaxHits) {}

void MoveController::Awake() {
    body = CameraCollider ? CameraCollider->attachedRigidbody() : nullptr;
    if (engine::Input::supportsGyroscope())
        attitudeSource = std::make_unique<GyroSource>();
    else
        attitudeSource = std::make_unique<TouchSource>();
    touchHelper = std::make_unique<TouchMovementHelper>(*this);
    interactable_ = false;
}

void MoveController::UpdateInputs() {
    if (!attitudeSource || !touchHelper) return;
    glm::vec2 r(0.f);
    if (interactable_) {
        touchHelper->Update();
        _translationOffset = ClampLength(touchHelper->CurrentTranslation());
        r = ClampLength(touchHelper->CurrentRotation());
    } else {
        // Only the sticks are ignored here; the attitude is still read below with a zero delta, so
        // the view keeps following the phone.
        _translationOffset = glm::vec2(0.f);
    }
    _rotationOffset = r;
    // Each read adds the stick's delta to the source's angles, so the number of UpdateInputs calls
    // in a frame affects how fast a held stick turns the view.
    _currentOrientation = attitudeSource->GetAttitude(r * StickRotateSpeed);

    glm::vec2 p(0.f);
    const bool ok = touchHelper->SceneSelectPosition(p);
    // Only a touch's first reading toggles: false, true, true fires once, even across several
    // calls in one frame. The flag is kept while not interactable too, so a finger already down
    // then does not fire later.
    if (interactable_ && ok && !wasInteractingWithScene) ToggleAnimationUnder(p);
    wasInteractingWithScene = ok;
}

void MoveController::ToggleAnimationUnder(glm::vec2 screenPoint) {
    if (!ViewCamera) return;
    const engine::Ray ray = ViewCamera->ScreenPointToRay(screenPoint);
    // Only a hit on a button's object can answer: with none of those under the point the answer is
    // nothing, and a room full of products need not be cast against.
    if (!MeetsAButton(ray)) return;
    const int count = engine::Physics::RaycastNonAlloc(ray, hits);
    for (int i = 0; i < count; ++i) {
        auto* button = hits[i].collider ? hits[i].collider->GetComponent<WorldButton>() : nullptr;
        if (!button) continue;
        if (auto* part = button->parentController.get()) part->Toggle();
        // Ends at the first button among the hits, even one without a controller, so one touch
        // toggles at most one part.
        return;
    }
}

glm::vec2 MoveController::TranslationOffset() {
    UpdateInputs();
    return _translationOffset;
}

glm::vec2 MoveController::RotationOffset() {
    UpdateInputs();
    return _rotationOffset;
}

glm::quat MoveController::CurrentOrientation() {
    UpdateInputs();
    return _currentOrientation;
}

void MoveController::SetYawBase(float yaw) {
    if (attitudeSource) attitudeSource->SetYawBase(yaw);
    UpdateInputs();
    // Set directly, without Update's blend, so the new yaw shows at once.
    if (ViewCamera) ViewCamera->transform().SetLocalRotation(_currentOrientation);
}

void MoveController::ToggleRotationStick(bool on) {
    if (RotationStickRegion) RotationStickRegion->gameObject().SetActive(on);
}

void MoveController::Update() {
    // The phone's attitude stands in for the head; without a reading the head stays where it was.
    if (auto* gyro = dynamic_cast<GyroSource*>(attitudeSource.get())) {
        const engine::Gyroscope& g = engine::Input::gyro();
        if (g.enabled && glm::length(g.gravity) > 0) gyro->HeadUpdated(g.attitude);
    }

    UpdateInputs();
    if (ViewCamera) {
        engine::Transform& cam = ViewCamera->transform();
        // With lerp on, each frame closes about three quarters of the gap: 40 degrees off becomes
        // roughly 10.
        cam.SetLocalRotation(lerp ? Nlerp(cam.localRotation(), _currentOrientation, 0.75f) : _currentOrientation);
    }
    UpdateInputs();
    if (_translationOffset != glm::vec2(0.f) && body && ViewCamera) {
        const glm::vec3 force = ViewCamera->transform().localRotation() *
                                glm::vec3(_translationOffset.x, 0, _translationOffset.y) *
                                static_cast<float>(engine::Time::fixedDeltaTime());
        body->AddForce(force, engine::ForceMode::Impulse);
    }
}

}  // namespace zelto
