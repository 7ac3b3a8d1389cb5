/*
 * Both move calls run the same coroutine, which slides from wherever the item stands to the goal
 * picked by _open and flips that flag on arrival, so the first move goes to end.
 */
#include "core/Mover.h"

#include "core/Debug.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "ui/RectTransform.h"

namespace zelto {

void Mover::Start() {
    // Replaces a begin set before Start with the item's position at that time.
    if (auto* rect = dynamic_cast<ui::RectTransform*>(&transform())) begin = rect->anchoredPosition();
}

void Mover::MoveOverSeconds() {
    StartCoroutine(MoveOver(seconds));
}

void Mover::MoveOverSpeed() {
    StartCoroutine(MoveOver(speed));
}

void Mover::test(bool b) {
    Debug::Log()(b);
}

engine::Routine Mover::MoveOver(float duration) {
    rect_ = dynamic_cast<ui::RectTransform*>(&transform());
    if (!rect_) co_return;
    const glm::vec2 from = rect_->anchoredPosition();
    const glm::vec2 goal = _open ? end : begin;
    float elapsed = 0;
    // A duration of zero or less skips the loop, so nothing is divided by zero and the item jumps
    // to its goal.
    while (elapsed < duration) {
        rect_->SetAnchoredPosition(from + (goal - from) * (elapsed / duration));
        elapsed += static_cast<float>(engine::Time::deltaTime());
        co_await engine::WaitForEndOfFrame();
    }
    // The loop's last step falls short of the goal, since elapsed is still below duration there.
    rect_->SetAnchoredPosition(goal);
    _open = !_open;
}

}  // namespace zelto
