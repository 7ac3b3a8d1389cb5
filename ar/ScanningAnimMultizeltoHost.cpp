/*
 * Tweens the hint's position and scale towards the current waypoint, starting the tweens in Update
 * while `started` is set and refreshing the targets after that. OnShown and StopAnim are a pair:
 * one prepares the hint and shows RotateAnim, the other stops both tweens, restores the resting
 * pose and hides everything.
 */
#include "ar/ScanningAnimMultizeltoHost.h"

#include "core/UITween.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"

namespace zelto {

void ScanningAnimMultizeltoHost::OnShown() {
    CurrentTarget = 0;
    // Zero scale keeps the hint unseen until a scale tween enlarges it.
    transform().SetLocalScale({0, 0, 0});
    if (RotateAnim) RotateAnim->SetActive(true);
}

void ScanningAnimMultizeltoHost::Update() {
    if (started) StartStepTweens();
    if (auto* point = Waypoint(CurrentTarget)) TargetPosition = point->position();
    glm::vec2 s = WaypointScale(CurrentTarget);
    TargetScale = {s.x, s.y, 0};
}

void ScanningAnimMultizeltoHost::StartStepTweens() {
    UITween::Stop(gameObject(), UITween::Kind::Move);
    UITween::MoveTo(gameObject(), TargetPosition, UITween::Settings(MoveTime, MoveDelay, MoveEastype), false);
    UITween::Stop(gameObject(), UITween::Kind::Scale);
    UITween::ScaleTo(gameObject(), TargetScale, UITween::Settings(ScaleTime, ScaleDelay, ScaleEastype));
}

void ScanningAnimMultizeltoHost::StopAnim() {
    started = false;
    UITween::Stop(gameObject(), UITween::Kind::Move);
    UITween::Stop(gameObject(), UITween::Kind::Scale);
    // The hint rests at a tilt of 20 degrees about z; OnShown does not set the rotation, so the
    // next showing starts with this one.
    transform().SetLocalEulerAngles({0, 0, 20});
    if (PointStart) transform().SetPosition(PointStart->position());
    transform().SetLocalScale({0, 0, 0});
    if (auto* parent = transform().parent()) parent->gameObject().SetActive(false);
    gameObject().SetActive(false);
    // RotateAnim is a reference of its own, so it is switched off explicitly; OnShown turns it on
    // again.
    if (RotateAnim) RotateAnim->SetActive(false);
}

engine::Transform* ScanningAnimMultizeltoHost::Waypoint(int index) const {
    return ForWaypoint<engine::Transform*>({PointStart.get(), Point1.get(), Point2.get()}, index, nullptr);
}

glm::vec2 ScanningAnimMultizeltoHost::WaypointScale(int index) const {
    return ForWaypoint({PointStartScale, Point1Scale, Point2Scale}, index, PointStartScale);
}

}  // namespace zelto
