/*
 * Judges once a frame whether a short sideways touch was a back swipe. The first frame with a
 * finger down stores start and time, and the frame with none left compares the distance.
 */
#include "browse/SwipeBack.h"

#include "core/PressManager.h"
#include "engine/Application.h"
#include "engine/Input.h"
#include "engine/Time.h"

namespace zelto {

void SwipeBack::Update() {
    using engine::Input;
    using engine::TouchPhase;
    bool down = false;
    for (const auto& t : Input::touches()) {
        if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) continue;
        down = true;
    }
    if (Input::touchCount() > 0) lastPos_ = Input::GetTouch(0).position;
    if (touchPresent) {
        if (down) return;
        const double duration = engine::Time::time() - time;
        if (duration < kMaxSeconds) {
            // Start minus end, so a move to the right is negative: on a 1000 wide screen, going
            // from 100 to 700 gives -600, beyond the limit of -500.
            const float dx = startPos.x - lastPos_.x;
            const float limit = static_cast<float>(engine::Screen::width) * kWidthShare;
            const bool swipe = ToRight ? dx < -limit : dx > limit;
            if (swipe && PressManager::instance) {
                PressManager::instance->BackButton(true);
                OnSwipedBack.Raise();
            }
        }
        touchPresent = false;
        return;
    }
    if (down) {
        startPos = glm::vec2(lastPos_.x, 0);
        time = engine::Time::time();
        touchPresent = true;
    }
}

}  // namespace zelto
