#include "placement/showroom/Lamp.h"

#include "engine/GameObject.h"
#include "engine/Time.h"

#include <cmath>

namespace zelto {

Lamp::Lamp(const Lamp& other)
    : engine::Behaviour(other),
      _lampOnMaterial(other._lampOnMaterial),
      _lampOffMaterial(other._lampOffMaterial),
      _renderer(other._renderer),
      _lightSource(other._lightSource),
      _collider(other._collider),
      _followPoint(other._followPoint),
      _lightCurve(other._lightCurve),
      _speedModifier(other._speedModifier),
      _baseValue(other._baseValue) {}

void Lamp::Awake() {
    TurnOff();
}

void Lamp::TurnOff() {
    if (!_isOn) return;
    if (_renderer && !_renderer->sharedMaterials.empty()) _renderer->sharedMaterials[0] = _lampOffMaterial;
    if (_lightSource) _lightSource->gameObject().SetActive(false);
    _isOn = false;
}

void Lamp::TurnOn() {
    if (_isOn || !_canTurnOnLamp) return;
    if (_renderer && !_renderer->sharedMaterials.empty()) _renderer->sharedMaterials[0] = _lampOnMaterial;
    if (_lightSource) _lightSource->gameObject().SetActive(true);
    _isOn = true;
}

void Lamp::SetPortalSwitcher(PortalSwitcher* portalSwitcher) {
    Unhook();
    _portalSwitcher = portalSwitcher;
    if (!portalSwitcher) return;
    entered_ = portalSwitcher->OnEnteredPortal.Subscribe([this] { CanTurnOnLamp(); });
    exited_ = portalSwitcher->OnExitedPortal.Subscribe([this] { CantTurnOnLamp(); });
}

void Lamp::CantTurnOnLamp() {
    _canTurnOnLamp = false;
    TurnOff();
}

void Lamp::DisableColliderChecks() {
    _disableColliderChecks = true;
    Unhook();
    _canTurnOnLamp = true;
}

void Lamp::Unhook() {
    entered_.reset();
    exited_.reset();
}

bool Lamp::ColliderContains(const engine::BoxCollider& check, const glm::vec3& pos) {
    const glm::vec3 centre = check.transform().TransformPoint(check.center);
    const float distance = glm::distance(pos, centre);
    // At the centre there is no direction to cast in; the point is as inside as a point can be.
    if (distance <= 0.f) return true;
    engine::Ray ray{pos, (centre - pos) / distance};
    float hit = 0;
    if (!check.Raycast(ray, distance * 1.1f, hit)) return true;
    // A ray that starts inside the box meets it at once, not at a face ahead; the round trip through the
    // box's space leaves that distance a hair above zero.
    return hit <= 1e-4f;
}

void Lamp::Update() {
    if (_isOn && _lightSource) {
        const double t = engine::Time::timeSinceLevelLoad() * _speedModifier;
        _lightSource->intensity = _baseValue + _lightCurve.Evaluate(static_cast<float>(t - std::floor(t)));
    }
    if (_disableColliderChecks) return;
    if (_collider && _followPoint && ColliderContains(*_collider, _followPoint->position())) {
        TurnOn();
    } else {
        TurnOff();
    }
}

void Lamp::OnDestroy() {
    Unhook();
}

}  // namespace zelto
