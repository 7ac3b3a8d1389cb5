#pragma once

// A lamp hanging in the showroom: lit (its shade's lit material, its light shown, the light's intensity
// following its curve) while the visitor's follow point stands in its zone, dark otherwise; switching on
// needs the visitor inside the showroom, or the zone test switched off by the entry sequence. Component
// of a showroom lamp; main thread.

#include "engine/AnimationCurve.h"
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Light.h"
#include "engine/Mesh.h"
#include "engine/Object.h"
#include "engine/Physics.h"
#include "engine/Transform.h"
#include "placement/showroom/INeedCameraFollowPoint.h"
#include "placement/showroom/PortalSwitcher.h"

#include <memory>

namespace zelto {

class Lamp : public engine::Behaviour, public INeedCameraFollowPoint {
    ENGINE_COMPONENT(Lamp)

public:
    Lamp() = default;
    Lamp(const Lamp& other);

    std::shared_ptr<engine::Material> _lampOnMaterial, _lampOffMaterial;
    engine::Ref<engine::MeshRenderer> _renderer;
    engine::Ref<engine::Light> _lightSource;
    engine::Ref<engine::BoxCollider> _collider;
    engine::Ref<PortalSwitcher> _portalSwitcher;
    engine::Ref<engine::Transform> _followPoint;
    engine::AnimationCurve _lightCurve;
    float _speedModifier = 1;
    float _baseValue = 0;

    bool IsOn() const { return _isOn; }
    bool CanTurnOn() const { return _canTurnOnLamp; }

    void TurnOn();
    void TurnOff();
    void SetPortalSwitcher(PortalSwitcher* portalSwitcher);
    void SetFollowPoint(engine::Transform* followPoint) override { _followPoint = followPoint; }
    void CanTurnOnLamp() { _canTurnOnLamp = true; }
    void CantTurnOnLamp();
    void DisableColliderChecks();
    // Whether the point lies inside the box: a ray from it towards the box's centre does not meet a face.
    static bool ColliderContains(const engine::BoxCollider& check, const glm::vec3& pos);

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    void Unhook();

    bool _canTurnOnLamp = false;
    bool _isOn = false;
    bool _disableColliderChecks = false;
    engine::Connection entered_, exited_;
};

// Marks the showroom's lamp group; no behaviour of its own.
class LampGenerator : public engine::Behaviour {
    ENGINE_COMPONENT(LampGenerator)
};

}  // namespace zelto
