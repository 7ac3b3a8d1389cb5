/*
 * Animates a horizontal group's spacing between its value at start and `end`, one step a frame in
 * a coroutine.
 */
#include "core/LayoutGroupMover.h"

#include "core/Debug.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "ui/LayoutGroup.h"

namespace zelto {

void LayoutGroupMover::Start() {
    if (auto* group = GetComponent<ui::HorizontalLayoutGroup>()) begin = group->spacing;
}

void LayoutGroupMover::MoveOverSeconds() {
    StartCoroutine(MoveOver(seconds));
}

void LayoutGroupMover::MoveOverSpeed() {
    StartCoroutine(MoveOver(speed));
}

void LayoutGroupMover::test(bool b) {
    Debug::Log()(b);
}

engine::Routine LayoutGroupMover::MoveOver(float duration) {
    group_ = GetComponent<ui::HorizontalLayoutGroup>();
    if (!group_) co_return;
    // Starts from the present spacing, not from an end point: from 10 to 30 over 2 seconds, it
    // stands at 15 after 0.5.
    const float from = group_->spacing;
    const float goal = _open ? end : begin;
    float elapsed = 0;
    while (elapsed < duration) {
        group_->spacing = from + (goal - from) * (elapsed / duration);
        elapsed += static_cast<float>(engine::Time::deltaTime());
        co_await engine::WaitForEndOfFrame();
        // The group may have gone during the wait.
        if (!group_) co_return;
    }
    // Lands exactly on the goal, which the loop stops short of; a zero duration jumps straight
    // here.
    group_->spacing = goal;
}

}  // namespace zelto
