#include "ar/ScanningAnimMultizeltoHostRotate.h"

#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/Tween.h"

#include <memory>

namespace zelto {

void ScanningAnimMultizeltoHostRotate::OnShown() {
    CurrentTarget = 0;
    transform().SetLocalEulerAngles({0, 0, 20});
}

// The target is refreshed after the step that changed the waypoint has started its turn.
void ScanningAnimMultizeltoHostRotate::Update() {
    TargetRotation = WaypointRotation(CurrentTarget);
}

void ScanningAnimMultizeltoHostRotate::OnDisable() {
    started = false;
    engine::Tweens::Kill(gameObject());
    gameObject().SetActive(false);
}

// Additive: each frame adds the share of the turn since the last one, so overlapping turns add up.
void ScanningAnimMultizeltoHostRotate::StartStepTweens() {
    engine::Ref<engine::Transform> self(&transform());
    glm::vec3 amount = TargetRotation;
    auto last = std::make_shared<float>(0.f);
    engine::Tweens::Float(
        [self, amount, last](float p) {
            if (!self) return;
            self->SetLocalRotation(self->localRotation() * engine::EulerToQuat(amount * (p - *last)));
            *last = p;
        },
        0, 1, RotationTime)
        .SetTarget(gameObject())
        .SetEase(RotationEastype);
}

glm::vec3 ScanningAnimMultizeltoHostRotate::WaypointRotation(int index) const {
    return ForWaypoint({PointStartRotation, Point1Rotation, Point2Rotation}, index, PointStartRotation);
}

}  // namespace zelto
