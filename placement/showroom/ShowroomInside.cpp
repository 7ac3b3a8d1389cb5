/*
 * Switches the room's look, doorway, shelves and music between their outside and inside states.
 * Several handlers subscribe in Awake to the entered and exited events of a PortalSwitcher, and
 * PortalStateToggler does so once the portal is ready. FadeOnEnterPortal polls the switcher each
 * frame instead, while ShelfHandler combines polling with the events of InsideQuorlinCheck. Awake
 * reads the references once, so they must be set before it runs; a handler that finds its
 * reference empty does not subscribe later.
 */
#include "placement/showroom/ShowroomInside.h"

#include "engine/GameObject.h"
#include "engine/LayerMask.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "placement/showroom/Portal.h"
#include "placement/showroom/PortalSwitcher.h"
#include "placement/showroom/ShowroomCommon.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zelto {

// ---- MaterialSwitcher ----

void MaterialSwitcher::Awake() {
    if (!portalCheck) return;
    hooks_ += portalCheck->OnEnteredPortal.Subscribe([this] { SetAsInRoom(); });
    hooks_ += portalCheck->OnExitedPortal.Subscribe([this] { SetAsOutOfRoom(); });
}

void MaterialSwitcher::OnDestroy() {
    // The shared materials outlive the showroom; they are left in their outside state.
    SetAsOutOfRoom();
    hooks_.Clear();
}

void MaterialSwitcher::SetAsInRoom() {
    Switch(0, true, "InPortal");
}

void MaterialSwitcher::SetAsOutOfRoom() {
    Switch(1, false, "Default");
}

void MaterialSwitcher::Switch(float stencil, bool inside, std::string_view layer) {
    for (const auto& m : stencilMaterials)
        if (m) m->SetFloat(kStencilId, stencil);
    _isInsideRoom = inside;
    // The materials and the flag are already switched by now, so a missing model only skips the
    // layers.
    if (!model) return;
    // The clamp turns a negative lookup result into layer 0. The model's own layer is set here
    // because the recursive call covers just the nodes below it.
    model->layer = std::max(0, engine::LayerMask::NameToLayer(layer));
    ChangeLayersRecursively(model->transform(), layer);
}

void MaterialSwitcher::ChangeLayersRecursively(engine::Transform& trans, std::string_view layerName) {
    showroom::ChangeLayersRecursively(trans, std::max(0, engine::LayerMask::NameToLayer(layerName)));
}

// ---- BackboardHandler ----

void BackboardHandler::Awake() {
    if (!_portalCheck) return;
    hooks_ += _portalCheck->OnEnteredPortal.Subscribe([this] {
        showroom::SetActive(_backboard, false);
        showroom::SetActive(_reverseBackboard, true);
        showroom::SetActive(_insideBackboard, false);
    });
    hooks_ += _portalCheck->OnExitedPortal.Subscribe([this] {
        showroom::SetActive(_backboard, true);
        showroom::SetActive(_reverseBackboard, false);
    });
}

// ---- InsideQuorlinCheck ----

void InsideQuorlinCheck::Awake() {
    _camera = showroom::MainCamera(gameObject().scene());
}

void InsideQuorlinCheck::Update() {
    if (!collider || !_camera) return;
    // The collider's axis-aligned world bounds.
    const engine::Transform& t = collider->transform();
    const glm::vec3 half = collider->size * 0.5f;
    glm::vec3 lo(1e30f), hi(-1e30f);
    // The bits of `i` choose the signs: 5 is binary 101 and gives +x, -y, +z. For a rotated box
    // the bounds exceed the box itself: a 2 by 2 base turned 45 degrees spans about 2.83 each way,
    // so a camera beside the box can still count as inside.
    for (int i = 0; i < 8; ++i) {
        const glm::vec3 corner{i & 1 ? half.x : -half.x, i & 2 ? half.y : -half.y, i & 4 ? half.z : -half.z};
        const glm::vec3 w = t.TransformPoint(collider->center + corner);
        lo = glm::min(lo, w);
        hi = glm::max(hi, w);
    }
    const glm::vec3 p = _camera->transform().position();
    const bool contains = glm::all(glm::greaterThanEqual(p, lo)) && glm::all(glm::lessThanEqual(p, hi));
    // Events are raised on a change only, and a camera that starts outside raises none. The flag
    // is set first, so a handler that asks IsInside sees the new state.
    if (contains && !_isInside) {
        _isInside = true;
        OnInside();
        engine::PlatformLog::Log("Inside");
    } else if (!contains && _isInside) {
        _isInside = false;
        OnOutside();
        engine::PlatformLog::Log("Outside");
    }
}

// ---- ShelfHandler ----

void ShelfHandler::Awake() {
    if (!_insideQuorlinCheck) return;
    hooks_ += _insideQuorlinCheck->OnInside.Subscribe([this] { InsideQuorlin(); });
    hooks_ += _insideQuorlinCheck->OnOutside.Subscribe([this] { OutsideQuorlin(); });
}

void ShelfHandler::InsideQuorlin() {
    // Does not touch the shelves itself; the next Update that reaches its distance test sees the
    // flag and shows both sides.
    _shouldToggle = false;
#if ZELTO_DEBUG_BUILD
    engine::PlatformLog::Log("Inside Quorlin");
#endif
}

void ShelfHandler::OutsideQuorlin() {
    _shouldToggle = true;
#if ZELTO_DEBUG_BUILD
    engine::PlatformLog::Log("Outside Quorlin");
#endif
}

void ShelfHandler::Toggle(bool enable) {
    ToggleLeft(enable);
    ToggleRight(enable);
}

void ShelfHandler::ToggleLeft(bool enable) {
    showroom::SetActive(leftShelfs, enable);
}

void ShelfHandler::ToggleRight(bool enable) {
    showroom::SetActive(rightShelfs, enable);
}

void ShelfHandler::Update() {
    if (!_portal || !_portal->GetCam()) return;
    const glm::vec3 P = _portal->transform().position();
    const glm::vec3 C = _portal->GetCam()->transform().position();
    const float D = glm::distance(P, C);
    const float theta = std::atan2(P.x - C.x, P.z - C.z);
    const float psi = _portal->transform().eulerAngles().y;
    const float a = theta + std::numbers::pi_v<float> / 2 - psi * std::numbers::pi_v<float> / 180;
    // Equals D times the cosine of theta minus psi: the offset to the portal along its yaw
    // direction. With psi 0, equal heights and the camera 2 behind in z, theta is 0 and f is 2, so
    // the left shelves alone show; 2 ahead gives -2 and the right ones; 2 to the side gives 0 and
    // both.
    const float f = D * std::sin(a);
    if (D < 1.5f || (_switcher && _switcher->IsInsidePortal()) || !_shouldToggle) {
        // Shows both sides once on entering this case; the flag is cleared below, so the next time
        // it is entered shows them again.
        if (!toggledLastUpdate) {
            Toggle(true);
            toggledLastUpdate = true;
        }
        return;
    }
    toggledLastUpdate = false;
    if (f > doorOpening) {
        ToggleRight(false);
        ToggleLeft(true);
    } else if (f < -doorOpening) {
        ToggleRight(true);
        ToggleLeft(false);
    } else {
        Toggle(true);
    }
}

// ---- FadeOnEnterPortal ----

void FadeOnEnterPortal::Awake() {
    _audioRef = GetComponent<engine::AudioSource>();
    // Must be read before the volume is set to 0 below, or every later fade would be scaled by 0.
    if (_audioRef) _volumeDefault = _audioRef->volume;
    if (!_switcher || !_switcher->IsInsidePortal()) SetVolume(0);
}

void FadeOnEnterPortal::UpdateSound() {
    if (_audioRef) _audioRef->volume = _volume;
}

void FadeOnEnterPortal::Update() {
    const bool inside = _switcher && _switcher->IsInsidePortal();
    if ((inside && _ratio >= 1) || (!inside && _ratio <= 0)) return;
    const float step = static_cast<float>(engine::Time::deltaTime()) / _fadeTimeInSecs;
    // With a fade time of 1, a frame of 0.02 moves the ratio by 0.02, so a full fade takes 50
    // frames. Turning back midway reverses from the ratio reached, without a jump. The fade time
    // must not be 0, as it is the divisor.
    _ratio = std::clamp(_ratio + (inside ? step : -step), 0.f, 1.f);
    SetVolume(_fadeCurve.Evaluate(_ratio) * _volumeDefault);
}

void FadeOnEnterPortal::OnDestroy() {
    if (_audioRef) _audioRef->Stop();
}

// ---- ReflectionProbeController ----

void ReflectionProbeController::Awake() {
    if (!_portalSwitcher) return;
    hooks_ += _portalSwitcher->OnEnteredPortal.Subscribe([this] { OnEnteredPortal(); });
    hooks_ += _portalSwitcher->OnExitedPortal.Subscribe([this] { OnExitedPortal(); });
}

// ---- PortalStateToggler ----

void PortalStateToggler::Awake() {
    if (animationUpdater) ready_ = animationUpdater->OnPortalReady.Subscribe([this] { PortalReady(); });
}

void PortalStateToggler::OnDestroy() {
    ready_.reset();
    hooks_.Clear();
}

void PortalStateToggler::PortalReady() {
    // Dropping this connection first keeps a repeated ready event from subscribing the handlers
    // below twice.
    ready_.reset();
    if (!portalCheck) return;
    hooks_ += portalCheck->OnEnteredPortal.Subscribe([this] { EnteredPortal(); });
    hooks_ += portalCheck->OnExitedPortal.Subscribe([this] { ExitedPortal(); });
}

void PortalStateToggler::EnteredPortal() {
    ShowCamera();
}

void PortalStateToggler::ExitedPortal() {
    ShowRoom();
}

void PortalStateToggler::ShowRoom() {
    _showingRoom = true;
    showroom::SetActive(entryPortal, true);
    showroom::SetActive(exitPortal, false);
}

void PortalStateToggler::ShowCamera() {
    _showingRoom = false;
    showroom::SetActive(entryPortal, false);
    showroom::SetActive(exitPortal, true);
}

void PortalStateToggler::Toggle() {
    // Goes by the flag, not by which object is active. The flag starts as true, so a first Toggle
    // shows the exit side.
    if (_showingRoom) {
        ShowCamera();
    } else {
        ShowRoom();
    }
}

// ---- InsidesHandler ----

void InsidesHandler::Hide() {
    // Runs from Awake, so the list must be filled by then; this class has no method that shows the
    // objects again.
    showroom::SetActive(insides, false);
}

}  // namespace zelto
