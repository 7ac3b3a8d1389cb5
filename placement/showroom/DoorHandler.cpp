/*
 * Takes the doors over from their animation and then sets their angles every frame. The
 * portal-ready event disables the animator and starts a delayed coroutine, which measures how far
 * the animated pose is from the wanted one; Update shrinks that offset to nothing while following
 * the camera distance. Portal events swap the material and hold the doors open, and each frame's
 * turn of the right door sets the volume in DoorSound.
 */
#include "placement/showroom/DoorHandler.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "placement/showroom/Portal.h"
#include "placement/showroom/PortalSwitcher.h"

#include <algorithm>
#include <cmath>

namespace zelto {
namespace {

// Also works with a greater than b, as the door distances need: with 3 closed and 1 opened, a
// distance of 2 gives (2 - 3) / (1 - 3) = 0.5. Equal ends give 0 instead of a division by zero.
float InverseLerp(float a, float b, float v) {
    if (a == b) return 0;
    return std::clamp((v - a) / (b - a), 0.f, 1.f);
}

float Lerp(float a, float b, float t) {
    return a + (b - a) * t;
}

}  // namespace

void DoorHandler::Start() {
    if (_animationUpdater) ready_ = _animationUpdater->OnPortalReady.Subscribe([this] { OnPortalReady(); });
}

void DoorHandler::OnDestroy() {
    ready_.reset();
    hooks_.Clear();
}

void DoorHandler::OnPortalReady() {
    // Update writes the door angles itself, so the animator must stop posing them first.
    if (_animator) _animator->SetEnabled(false);
    StartCoroutine(AllowDoorOpening());
}

float DoorHandler::GetDoorOpenAmount() const {
    // Distance 0 stands for fully open, so doors held open or a missing transform give 1 with the
    // default distances.
    float d = 0;
    if (!_doorStayOpen && _cameraFollowPoint && _distanceTransform)
        d = glm::distance(_cameraFollowPoint->position(), _distanceTransform->position());
    return InverseLerp(_doorsClosedDistance, _doorsOpenedDistance, d);
}

engine::Routine DoorHandler::AllowDoorOpening() {
    co_await engine::WaitForSeconds(2);
    engine::PlatformLog::Log("PortalReady");
    if (_leftDoor) _leftDoorCurrentAngle = _leftDoor->localEulerAngles();
    if (_rightDoor) _rightDoorCurrentAngle = _rightDoor->localEulerAngles();
    if (_portalCheck) {
        hooks_ += _portalCheck->OnEnteredPortal.Subscribe([this] { EnteredPortal(); });
        hooks_ += _portalCheck->OnExitedPortal.Subscribe([this] { ExitedPortal(); });
    }
    const float a = GetDoorOpenAmount();
    // With a target of 90 and an animated angle of 30 the offset is 60, so the first blended angle
    // is 90 - 60 = 30 and the door does not jump.
    _leftOffset = Lerp(_leftDoorMinOpenedDegree, _leftDoorMaxOpenedDegree, a) - _leftDoorCurrentAngle.z;
    _rightOffset = Lerp(_rightDoorMinOpenedDegree, _rightDoorMaxOpenedDegree, a) - _rightDoorCurrentAngle.z;
    _offsetRatio = 1;
    _portalReady = true;
}

void DoorHandler::Update() {
    if (!_portalReady) return;
    // Falls by 0.3 a second, so the blend is over after about 3.3 s.
    _offsetRatio = std::max(0.f, _offsetRatio - 0.3f * static_cast<float>(engine::Time::deltaTime()));
    const float a = GetDoorOpenAmount();
    const float tL = Lerp(_leftDoorMinOpenedDegree, _leftDoorMaxOpenedDegree, a);
    const float tR = Lerp(_rightDoorMinOpenedDegree, _rightDoorMaxOpenedDegree, a);
    const float e = doorFromAnimationEase.Evaluate(_offsetRatio);
    float L = tL - e * _leftOffset;
    // The lower limit grows from 0 to the minimum as the blend ends: a minimum of 10 counts as 5
    // at e = 0.5.
    if (L > _leftDoorMaxOpenedDegree) {
        L = _leftDoorMaxOpenedDegree;
    } else if (L < _leftDoorMinOpenedDegree * (1 - e)) {
        L = _leftDoorMinOpenedDegree * (1 - e);
    }
    float R = tR - e * _rightOffset;
    // The right door opens towards negative angles, so its minimum is the upper limit and its
    // maximum the lower one.
    if (R > _rightDoorMinOpenedDegree * (1 - e)) {
        R = _rightDoorMinOpenedDegree * (1 - e);
    } else if (R < _rightDoorMaxOpenedDegree) {
        R = _rightDoorMaxOpenedDegree;
    }
    // Has to come before the new angle is stored, or the difference would be 0. It is raised for a
    // still door too, which silences the sound.
    OnOpening(std::abs(_rightDoorCurrentAngle.z - R));
    _leftDoorCurrentAngle.z = L;
    _rightDoorCurrentAngle.z = R;
    if (_leftDoor) _leftDoor->SetLocalEulerAngles(_leftDoorCurrentAngle);
    if (_rightDoor) _rightDoor->SetLocalEulerAngles(_rightDoorCurrentAngle);
}

void DoorHandler::EnteredPortal() {
    SetSharedMaterial(_insideMaterial);
    _doorStayOpen = true;
}

void DoorHandler::ExitedPortal() {
    SetSharedMaterial(_outsideMaterial);
    _doorStayOpen = false;
}

// Only the first material slot is replaced; further slots keep theirs.
void DoorHandler::SetSharedMaterial(const std::shared_ptr<engine::Material>& material) {
    for (auto& r : _renderers) {
        if (!r) continue;
        if (r->sharedMaterials.empty()) {
            r->sharedMaterials.push_back(material);
        } else {
            r->sharedMaterials[0] = material;
        }
    }
}

void DoorSound::Awake() {
    _audioRef = GetComponent<engine::AudioSource>();
    if (_audioRef) _audioRef->volume = 0;
    if (_door) hook_ = _door->OnOpening.Subscribe([this](float amount) { OnOpening(amount); });
}

void DoorSound::OnOpening(float amount) {
    // With a sensitivity of 2, a turn of 1 degree in a frame gives half volume and 2 degrees or
    // more give full volume.
    if (_audioRef) _audioRef->volume = std::min(amount / sensitivity, 1.f);
}

}  // namespace zelto
