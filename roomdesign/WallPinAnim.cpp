/*
 * Steps a figure through three stops and then hands over to RuderovER. Update watches the distance
 * to the current stop and advances CurrentTarget, while a tween does the moving; the two meet in
 * the flag start, which makes the next Update ask for a move to TargetPosition. MoveComplete
 * raises that flag after each move and, once CurrentTarget is 4, ends the hint and resets it to
 * the first stop.
 */
#include "roomdesign/WallPinAnim.h"

#include "catalogue/LanguageController.h"
#include "engagement/ChatController.h"
#include "roomdesign/RuderovER.h"

#include <cmath>

namespace zelto {

// move_ and moveTarget_ are not copied, so a copy starts without a move under way. A new field has
// to be added here by hand, or copies get its default.
WallPinAnim::WallPinAnim(const WallPinAnim& other)
    : Behaviour(other),
      parent(other.parent),
      TargetPosition(other.TargetPosition),
      MoveEastype(other.MoveEastype),
      moveTime(other.moveTime),
      Point1(other.Point1),
      Point2(other.Point2),
      Point3(other.Point3),
      CurrentTarget(other.CurrentTarget),
      start(other.start),
      _animationDelay(other._animationDelay),
      line1(other.line1),
      line2(other.line2),
      Dot2(other.Dot2) {}

void WallPinAnim::OnEnable() {
    start = true;
    if (Point1) transform().SetPosition(Point1->position());
    if (RuderovER::instance) RuderovER::instance->hasPlayedWallPinAnim = true;
    if (ChatController::instance) {
        auto* language = LanguageController::Instance();
        std::string text = language ? language->GetTranslation("roomsets_room_size") : "#MISSING#roomsets_room_size";
        ChatController::instance->CreateNewPopup(text + ":TIMED", POPUPTYPE::NONE, false, nullptr);
    }
}

void WallPinAnim::Update() {
    // The stop is chosen further down, so this uses the TargetPosition of an earlier frame; a
    // newly chosen stop is moved to in the next Update at the earliest.
    if (start) {
        start = false;
        MoveTo(TargetPosition);
    }
    if (CurrentTarget == 1 && Point1) {
        TargetPosition = Point1->position();
    } else if (CurrentTarget == 2 && Point2) {
        start = true;
        TargetPosition = Point2->position();
        if (line1 && Point1) {
            line1->gameObject().SetActive(true);
            DrawUILine(Point1->localPosition(), transform().localPosition(), *line1);
        }
    } else if (CurrentTarget == 3 && Point3) {
        TargetPosition = Point3->position();
        if (Dot2) Dot2->SetActive(true);
        if (line2 && Point2) {
            line2->gameObject().SetActive(true);
            DrawUILine(Point2->localPosition(), transform().localPosition(), *line2);
        }
    }
    // Counting ends at 4, the value MoveComplete tests for. With Point1 set, OnEnable has already
    // put the figure there, so stop 1 passes without a move.
    if (glm::distance(transform().position(), TargetPosition) < 0.01f && CurrentTarget <= 3) ++CurrentTarget;
}

void WallPinAnim::MoveTo(glm::vec3 target) {
    // The second leg asks for its move every frame; a move already under way to the same stop goes on,
    // or the figure, waiting out a fresh delay each frame, would never arrive.
    if (move_.IsActive() && moveTarget_ == target) return;
    move_.Kill();
    moveTarget_ = target;
    engine::Ref<WallPinAnim> self(this);
    engine::Ref<engine::Transform> figure(&transform());
    move_ = engine::Tweens::Vector3(
                [figure](glm::vec3 p) {
                    if (figure) figure->SetPosition(p);
                },
                transform().position(), target, moveTime)
                .SetDelay(_animationDelay)
                .SetEase(MoveEastype)
                .SetTarget(*this)
                .OnComplete([self] {
                    if (self) self->MoveComplete();
                });
}

void WallPinAnim::MoveComplete() {
    start = true;
    // A move can complete before Update has counted the last stop; the flag set above then brings
    // one more move to the same place, whose completion finds 4.
    if (CurrentTarget != 4) return;
    if (RuderovER::instance) RuderovER::instance->EnterWallPlacement();
    if (parent) parent->SetActive(false);
    if (line1) line1->gameObject().SetActive(false);
    if (line2) line2->gameObject().SetActive(false);
    if (Dot2) Dot2->SetActive(false);
    CurrentTarget = 1;
    if (Point1) transform().SetPosition(Point1->position());
}

void WallPinAnim::DrawUILine(glm::vec3 pointA, glm::vec3 pointB, ui::RectTransform& line) {
    glm::vec3 d = pointB - pointA;
    line.SetSizeDelta({d.x, 10.f});
    // The pivot at the middle of the left edge makes the line turn about its start. Nothing here
    // positions the line, so that edge has to lie at pointA already.
    line.SetPivot({0.f, 0.5f});
    // Converts radians to degrees: a difference of (30, 30) gives 0.785, which becomes 45.
    line.SetLocalEulerAngles({0.f, 0.f, std::atan2(d.y, d.x) * 57.29578f});
}

}  // namespace zelto
