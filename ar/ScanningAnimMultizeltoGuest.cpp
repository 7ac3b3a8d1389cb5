/*
 * Moves the hint from waypoint to waypoint and leaves its scale alone. Update starts the tween
 * while `started` is set and then refreshes the target; StopAnim ends the run without a fade.
 */
#include "ar/ScanningAnimMultizeltoGuest.h"

#include "core/UITween.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"

namespace zelto {

void ScanningAnimMultizeltoGuest::Update() {
    if (started) StartStepTweens();
    // A null waypoint keeps the previous target position.
    if (auto* point = Waypoint(CurrentTarget)) TargetPosition = point->position();
}

void ScanningAnimMultizeltoGuest::StartStepTweens() {
    UITween::Stop(gameObject(), UITween::Kind::Move);
    UITween::MoveTo(gameObject(), TargetPosition, UITween::Settings(MoveTime, MoveDelay, MoveEastype), false);
}

void ScanningAnimMultizeltoGuest::StopAnim() {
    started = false;
    // Stopped before the position is set, which a running tween would overwrite.
    UITween::Stop(gameObject(), UITween::Kind::Move);
    if (PointStart) transform().SetPosition(PointStart->position());
    if (auto* parent = transform().parent()) parent->gameObject().SetActive(false);
    gameObject().SetActive(false);
}

engine::Transform* ScanningAnimMultizeltoGuest::Waypoint(int index) const {
    return ForWaypoint<engine::Transform*>({PointStart.get(), Point1.get(), Point2.get()}, index, nullptr);
}

}  // namespace zelto
