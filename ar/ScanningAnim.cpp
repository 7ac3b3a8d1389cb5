/*
 * Keeps a position and a scale target for the current waypoint and tweens the hint towards them.
 * Update starts the tweens while `started` is set and refreshes the targets on each call;
 * DeActivate clears the flag and ends in Park, which resets the object for its next showing.
 */
#include "ar/ScanningAnim.h"

#include "core/UITween.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"

namespace zelto {

void ScanningAnim::OnShown() {
    CurrentTarget = 0;
    transform().SetLocalScale({0, 0, 0});
}

void ScanningAnim::Update() {
    // Runs before the refresh below, so these tweens take the targets worked out in the previous
    // Update.
    if (started) StartStepTweens();
    if (auto* point = Waypoint(CurrentTarget)) TargetPosition = point->position();
    glm::vec2 s = WaypointScale(CurrentTarget);
    TargetScale = {s.x, s.y, 0};
}

// Each start replaces the running tween of its kind, so the newest target wins.
void ScanningAnim::StartStepTweens() {
    UITween::Stop(gameObject(), UITween::Kind::Move);
    UITween::MoveTo(gameObject(), TargetPosition, UITween::Settings(MoveTime, MoveDelay, MoveEastype), false);
    UITween::Stop(gameObject(), UITween::Kind::Scale);
    UITween::ScaleTo(gameObject(), TargetScale, UITween::Settings(ScaleTime, ScaleDelay, ScaleEastype));
}

void ScanningAnim::DeActivate() {
    started = false;
    // A hint that is not on screen has no fade to show, so it is parked without waiting for
    // FadeOutTime.
    if (!gameObject().activeInHierarchy()) {
        Park();
        return;
    }
    FadeOut();
    StartCoroutine(ParkAfterFade());
}

engine::Routine ScanningAnim::ParkAfterFade() {
    co_await engine::WaitForSeconds(FadeOutTime);
    Park();
}

void ScanningAnim::Park() {
    // The tweens stop first, or they would go on moving and scaling the hint away from the values
    // set here.
    UITween::Stop(gameObject(), UITween::Kind::Move);
    UITween::Stop(gameObject(), UITween::Kind::Scale);
    if (PointStart) transform().SetPosition(PointStart->position());
    transform().SetLocalScale({0, 0, 0});
    gameObject().SetActive(false);
}

engine::Transform* ScanningAnim::Waypoint(int index) const {
    return ForWaypoint<engine::Transform*>({PointStart.get(), Point1.get(), Point2.get(), Point3.get(), Point4.get()},
                                           index, nullptr);
}

glm::vec2 ScanningAnim::WaypointScale(int index) const {
    return ForWaypoint({PointStartScale, Point1Scale, Point2Scale, Point3Scale, Point4Scale}, index, PointStartScale);
}

}  // namespace zelto
