/*
 * Moves the content's local y between two rest positions that SetupBounds works out: viewHeight
 * with the top of the list in view, contentHeight with its end in view. Each frame ScrollStep
 * either follows the touch or glides, and SpringToEdge pulls the list back once it is outside that
 * range. Touch, glide and spring share scrollVelocity: dragging sets it, the glide uses it up, and
 * a starting spring zeroes it so that only one of them moves the list. The bounds are zero until
 * SetupBounds has measured the layout.
 */
#include "core/FSScrollController.h"

#include "catalogue/ApiDownloadChunk.h"
#include "core/PressHandler.h"
#include "core/TilkController.h"
#include "engine/Easing.h"
#include "engine/Input.h"
#include "engine/Time.h"

#include <algorithm>
#include <cmath>

namespace zelto {

namespace {
constexpr float kMaxTouchSpeed = 18000;
constexpr float kScrollThreshold = 3;

// The weights add up to 1; t = 0 gives p0 and t = 1 gives p3, while p1 and p2 only bend the path.
glm::vec3 CubicBezier(glm::vec3 p0, glm::vec3 p1, glm::vec3 p2, glm::vec3 p3, float t) {
    const float u = 1 - t;
    return u * u * u * p0 + 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t * p3;
}
}  // namespace

float FSScrollController::ViewportHeight() const {
    return ScrollHolder ? ScrollHolder->rect().height : 0;
}

void FSScrollController::SetupBounds(bool addextracontent, bool forceRecalculate, bool firstTime) {
    if (addextracontent) {
        // New tiles are laid out in the next frames; measure once they are.
        recalculateBound = 2;
        return;
    }
    auto* rt = GetComponent<ui::RectTransform>();
    const float h = rt ? rt->rect().height : 0;
    const float v = ViewportHeight();
    // Without padding, content 3000 high in a viewport of 1000 gives contentHeight 2500,
    // viewHeight 500 and contentOverflowY 2000, so y runs from 500 to 2500.
    contentHeight = h + PaddingRect.height - v / 2;
    viewHeight = v / 2 - PaddingRect.y;
    contentOverflowY = contentHeight - viewHeight;
    if (!forceRecalculate) SpringToEdge(firstTime);
}

void FSScrollController::CancelSpring() {
    if (spring_.IsActive()) spring_.Kill();
    animating = false;
}

void FSScrollController::StartSpring(glm::vec3 p1, glm::vec3 p2, glm::vec3 p3, double duration) {
    const glm::vec3 p0 = transform().localPosition();
    // Ends any glide: ScrollStep returns early at zero velocity and so does not write over the
    // positions the tween sets.
    scrollVelocity = 0;
    // The tween can outlive this component, so its callbacks check the reference first.
    engine::Ref<FSScrollController> self(this);
    spring_ = engine::Tweens::Float(
                  [self, p0, p1, p2, p3](float t) {
                      if (self) self->transform().SetLocalPosition(CubicBezier(p0, p1, p2, p3, t));
                  },
                  0.f, 1.f, duration)
                  .SetEase(engine::Ease::OutExpo)
                  .SetTarget(gameObject())
                  .OnComplete([self] {
                      if (self) self->animating = false;
                  });
}

void FSScrollController::SpringToEdge(bool forceFirstTime) {
    CancelSpring();
    // With spring-back off, the event is raised wherever the list stands.
    if (AnimBlocked) {
        OnReachBottom.Raise();
        return;
    }
    const glm::vec3 pos = transform().localPosition();
    const float y = pos.y;
    auto at = [&pos](float yy) { return glm::vec3(pos.x, yy, pos.z); };
    const float flick = std::abs(scrollVelocity / 400);
    if (y < viewHeight || forceFirstTime) {
        animating = true;
        OnReachTop.Raise();
        // Strength of the swing, from 0 to 100. With viewHeight 500, y 350 and velocity 4000 it is
        // 150 / 3 + 10 = 60, which gives 0.96 seconds and control points at 200 and -100: the list
        // swings further out before it returns to 500. The forced first call takes a millisecond,
        // in effect a jump to the top.
        const float c = forceFirstTime ? 20.f : std::clamp((viewHeight - y) / 3 + flick, 0.f, 100.f);
        // While a new measurement is due, the path runs straight to the edge without the outward
        // swing.
        const bool pending = recalculateBound >= 1;
        const double duration = forceFirstTime ? 0.001 : std::clamp(c / 100.f, 0.6f, 1.f) * 1.6;
        StartSpring(at(pending ? viewHeight : viewHeight - 5 * c), at(pending ? viewHeight : viewHeight - 10 * c),
                    at(viewHeight), duration);
    } else if (y > contentHeight) {
        // A short list at rest comes here too: content 600 high in a viewport of 1000 rests at
        // 500, but its contentHeight is 100.
        OnReachBottom.Raise();
        animating = true;
        const float c = std::clamp((y - contentHeight) / 3 + flick, 0.f, 100.f);
        const double duration = std::clamp(c / 100.f, 0.6f, 1.f) * 1.6;
        // A list shorter than its view rests at its top.
        if (contentHeight < viewHeight)
            StartSpring(at(viewHeight - 5 * c), at(viewHeight - 10 * c), at(viewHeight), duration);
        else
            StartSpring(at(contentHeight + 5 * c), at(contentHeight + 10 * c), at(contentHeight), duration);
    }
}

float FSScrollController::NormalizedY() const {
    // A list with too little overflow to scroll counts as fully scrolled.
    if (contentHeight < viewHeight + PaddingRect.y) return 1;
    const float y = transform().localPosition().y;
    // 0 at the top, 1 at the end: with the bounds 500 and 2500, y = 1500 gives 1000 / 2000 = 0.5.
    return std::clamp((y + PaddingRect.y - ViewportHeight() / 2) / contentOverflowY, 0.f, 1.f);
}

void FSScrollController::RaiseOnScroll() {
    // Without a subscriber the pressed product is not reset either.
    if (OnScroll.empty()) return;
    if (TilkController::instance) {
        if (auto* pressed = TilkController::instance->ProductPressed.get()) pressed->ResetPress();
    }
    const glm::vec3 d = scrollPosition - lastScrollPosition;
    OnScroll.Raise(glm::vec2(d.x, d.y));
}

void FSScrollController::WriteBack() {
    transform().SetLocalPosition(scrollPosition);
}

bool FSScrollController::ScrollStep() {
    if (Blocked) return false;
    lastScrollPosition = scrollPosition;
    // Read back from the transform, as a spring may have moved the list since the last step.
    scrollPosition = transform().localPosition();
    const float now = static_cast<float>(engine::Time::time());
    const float dt = static_cast<float>(engine::Time::deltaTime());

    if (engine::Input::touchCount() == 0) {
        if (scrollVelocity == 0) return false;
        const float t = (now - timeTouchPhaseEnded) / Inertia;
        // The speed falls in a straight line from the release: with Inertia 0.95, half of
        // scrollVelocity is left after 0.475 seconds.
        const float speed = scrollVelocity * (1 - std::clamp(t, 0.f, 1.f));
        scrollPosition.y += speed * dt;
        if (t >= Inertia) scrollVelocity = 0;
        RaiseOnScroll();
        WriteBack();
        // After the write-back, so a spring-back starts from where the glide left the list.
        SpringToEdge(false);
        return false;
    }

    // A touch takes over from a running spring.
    CancelSpring();
    // -1 follows touches without limit, a positive value for that many more steps with a touch,
    // and 0 not at all. The tiles set it on press and release; the steps left after a release let
    // the Ended phase still be handled.
    if (lockdownCounter != 0) {
        const engine::Touch touch = engine::Input::GetTouch(0);
        switch (touch.phase) {
            case engine::TouchPhase::Began:
                scrolling = true;
                break;
            case engine::TouchPhase::Moved: {
                float y = scrollPosition.y;
                if (y < 0)
                    y -= y / SCROLL_RESISTANCE_COEFFICIENT;
                else if (y > contentOverflowY)
                    y -= SCROLL_RESISTANCE_COEFFICIENT;
                const float movement = touch.deltaPosition.y;
                y += movement;
                drag = y;
                scrollPosition.y = y;
                velocity = dt > 0 ? std::clamp(movement / dt, -kMaxTouchSpeed, kMaxTouchSpeed) : 0;
                // Smooths out single jerky frames: a new velocity of 1000 after a smoothed 500
                // gives 900.
                scrollVelocity = 0.8f * velocity + 0.2f * scrollVelocity;
                // Smaller movements still shift the list but raise no OnScroll.
                scrolling = std::abs(movement) >= kScrollThreshold;
                if (scrolling) RaiseOnScroll();
                break;
            }
            case engine::TouchPhase::Ended:
                // The glide measures its slowdown from this moment.
                timeTouchPhaseEnded = now;
                WriteBack();
                SpringToEdge(false);
                scrolling = false;
                break;
            default:
                break;
        }
        if (lockdownCounter > 0) --lockdownCounter;
    }
    WriteBack();
    return scrolling;
}

void FSScrollController::Update() {
    ScrollStep();
}

void FSScrollController::LateUpdate() {
    if (recalculateBound > 0 && --recalculateBound == 0) SetupBounds(false, true, true);
}

void FSScrollController::OnDestroy() {
    CancelSpring();
    // The tiles reach the list through this static pointer, so it must not outlive the list;
    // another list's entry is left alone.
    if (currentScroller == this) currentScroller = nullptr;
}

void BaseScrollerPoolItem::CancelDownload() {
    if (loader) loader->Cancel();
    loader.reset();
}

void ScrollerItem::OnPointerDown(ui::PointerEventData&) {
    if (FSScrollController::currentScroller) FSScrollController::currentScroller->lockdownCounter = -1;
}

void ScrollerItem::OnPointerUp(ui::PointerEventData&) {
    if (FSScrollController::currentScroller) FSScrollController::currentScroller->lockdownCounter = 5;
}

}  // namespace zelto
