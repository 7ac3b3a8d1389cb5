/*
 * Places small bubbles on the screen and takes them away again. ChatController builds a context
 * bubble from its template and gives it an anchor and a way to end: a timer, or a touch seen by
 * the bubble's Update, which also re-projects the anchor through the AR camera. The reply
 * background works by itself: Start hides it and runs SlideIn, and StartFadingOut later takes over
 * the same two tweens and ends in the object's destruction.
 */
#include "engagement/ContextBubble.h"

#include "core/InputHelper.h"
#include "core/TilkController.h"
#include "engagement/Chat.h"
#include "engagement/ChatBackgroundBehaviour.h"
#include "engagement/ChatController.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Instantiate.h"
#include "engine/Physics.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "ui/CanvasGroup.h"
#include "ui/Image.h"
#include "ui/LayoutGroup.h"
#include "ui/RectTransform.h"

namespace zelto {
namespace {

// Seconds after Start in which a lifted finger is ignored, so the tap that opened a bubble doesn't
// close it at once. Started at 10.0, a lift at 10.8 does nothing and one at 11.2 closes it.
constexpr double kTouchGrace = 1;
// RGB 0, 88, 172.
constexpr glm::vec4 kContextBubbleColor{0, 0.34509805f, 0.6745098f, 1};

engine::Camera* ARCamera() {
    return TilkController::instance ? TilkController::instance->ARCamera() : nullptr;
}

void SetGroupAlpha(engine::GameObject& go, float alpha) {
    if (auto* group = go.GetComponent<ui::CanvasGroup>()) group->alpha = alpha;
}

}  // namespace

// ---- ContextBubble ----

glm::vec3 ContextBubble::ScreenPointOf(glm::vec3 world) {
    auto* camera = ARCamera();
    return camera ? camera->WorldToScreenPoint(world) : world;
}

void ContextBubble::Start() {
    creationTime = engine::Time::time();
    transform().SetLocalScale(glm::vec3(1.f));
}

void ContextBubble::Update() {
    // A fixed world point wins over a sticky object. If the object is destroyed, neither branch
    // runs and the bubble stays where it last was.
    if (useWorldPos) {
        glm::vec3 p = ScreenPointOf(worldPos);
        // The projected z is a depth, not a place on the canvas, so it is dropped.
        transform().SetPosition({p.x, p.y, 0});
    } else if (stickyTransform) {
        glm::vec3 p = ScreenPointOf(stickyTransform->position());
        transform().SetPosition({p.x, p.y, 0});
    }
    if (!destroyOnInput) return;
    auto touches = InputHelper::GetTouches();
    // Just the first touch counts, and only in the frame in which it ends.
    if (touches.empty() || touches.front().phase != engine::TouchPhase::Ended) return;
    if (engine::Time::time() - creationTime <= kTouchGrace) return;
    // The flag goes off and the callback is moved out before it runs, so a later Update can't fire
    // it a second time.
    destroyOnInput = false;
    if (auto callback = std::move(destroyCallback)) callback();
    gameObject().scene().Destroy(gameObject());
}

// ---- ChatController's context bubbles ----

ContextBubble* ChatController::NewContextBubble(const std::string& text, glm::vec3 pos, bool isWorldPos, bool stickTo3d,
                                                engine::Transform* transformStickyPos, float displayTime,
                                                std::function<void()> onDestroyCallback) {
    if (!_contextBubbleTemplate) return nullptr;
    engine::GameObject& go = engine::Instantiate(*_contextBubbleTemplate, &transform());
    go.SetActive(true);
    if (auto* chat = go.GetComponentInChildren<Chat>(true)) {
        chat->Create(text);
        chat->SetTextColorToWhite();
    }
    if (auto* background = go.GetComponent<ChatBackgroundBehaviour>())
        background->SetBackgroundColor(kContextBubbleColor);
    else if (auto* picture = go.GetComponent<ui::Image>())
        picture->color = kContextBubbleColor;

    glm::vec3 world = pos, screen = pos;
    // A screen point that should stick to the scene is cast into it, and the hit's point becomes
    // the world anchor. The buffer has one slot because one hit is enough.
    if (stickTo3d && !isWorldPos) {
        if (auto* camera = ARCamera()) {
            std::vector<engine::RaycastHit> hits(1);
            if (engine::Physics::RaycastNonAlloc(camera->ScreenPointToRay(glm::vec2(pos)), hits) > 0)
                world = hits[0].point;
        }
    }
    if (isWorldPos) screen = ContextBubble::ScreenPointOf(pos);
    go.transform().SetPosition({screen.x, screen.y, 0});

    auto* bubble = go.GetComponent<ContextBubble>();
    if (!bubble) bubble = go.AddComponent<ContextBubble>();
    if (stickTo3d) {
        // A given object is followed as it moves; otherwise the bubble keeps to the world point
        // worked out above.
        if (transformStickyPos)
            bubble->stickyTransform = transformStickyPos;
        else
            bubble->SetWorldPos(world);
    }
    // A time of 0 means no timer: the bubble then waits for a touch, and its callback travels with
    // it instead of with the timer.
    if (displayTime != 0) {
        DestroyContextBubbleAfter(displayTime, *bubble, std::move(onDestroyCallback));
    } else {
        bubble->destroyCallback = std::move(onDestroyCallback);
        bubble->destroyOnInput = true;
    }
    return bubble;
}

// The bubble is handed to RemoveDisabledItem rather than destroyed here. The callback runs after
// the wait even when the bubble or the chat has gone, so it must not count on either.
void ChatController::DestroyContextBubbleAfter(float sec, ContextBubble& bubble, std::function<void()> cb) {
    engine::Ref<ContextBubble> target = &bubble;
    engine::Ref<ChatController> self = this;
    AfterWait(sec, [self, target, cb = std::move(cb)] {
        if (self && target) self->RemoveDisabledItem(target->gameObject());
        if (cb) cb();
    });
}

// ---- ChatBackgroundReplyBehaviour ----

void ChatBackgroundReplyBehaviour::Start() {
    // Transparent from the start, so the bubble isn't seen jumping while the list is still placing
    // it.
    SetGroupAlpha(gameObject(), 0);
    StartCoroutine(SlideIn());
}

engine::Routine ChatBackgroundReplyBehaviour::SlideIn() {
    // Four frame ends with a relayout after the first three; the last one leaves the third
    // relayout a frame to take effect before the position is read.
    for (int frame = 0; frame < 4; ++frame) {
        co_await engine::WaitForEndOfFrame();
        if (frame < 3) OnComplete();
    }
    // A fade-out may have begun during those frames; it then owns the tweens and the slide in must
    // not replace them.
    if (fadeStarted || !rtransform) co_return;
    // The resting x must be read before the bubble is moved. The start is set in anchored units,
    // half the width (100 for a width of 200), then read back as a world x, because the tween runs
    // between world positions.
    float placedX = transform().position().x;
    glm::vec2 at = rtransform->anchoredPosition();
    rtransform->SetAnchoredPosition({rtransform->rect().width / 2, at.y});
    float fromX = transform().position().x;
    engine::Ref<ChatBackgroundReplyBehaviour> self = this;
    move_ = engine::Tweens::Float(
                [self](float x) {
                    if (self) self->SetWorldX(x);
                },
                fromX, placedX, animationTime)
                .SetEase(engine::Ease::OutBack)
                .SetTarget(gameObject());
    alpha_ = engine::Tweens::Float(
                 [self](float a) {
                     if (self) self->OnUpdate(a);
                 },
                 0, 1, animationTime)
                 .SetTarget(gameObject());
}

void ChatBackgroundReplyBehaviour::SetWorldX(float x) {
    glm::vec3 p = transform().position();
    transform().SetPosition({x, p.y, p.z});
}

void ChatBackgroundReplyBehaviour::SetBackgroundColor(glm::vec4 color) {
    if (auto* image = GetComponent<ui::Image>()) image->color = color;
}

void ChatBackgroundReplyBehaviour::SetBubbleSprite(std::shared_ptr<engine::Texture2D> sprite) {
    if (auto* image = GetComponent<ui::Image>()) image->sprite = std::move(sprite);
}

void ChatBackgroundReplyBehaviour::OnUpdate(float alpha) {
    SetGroupAlpha(gameObject(), alpha);
}

void ChatBackgroundReplyBehaviour::OnComplete() {
    auto* parent = transform().parent();
    auto* layout = parent ? parent->gameObject().GetComponent<ui::LayoutGroup>() : nullptr;
    if (!layout) return;
    // Switching the group off and on makes it lay out its children again.
    layout->SetEnabled(false);
    layout->SetEnabled(true);
}

void ChatBackgroundReplyBehaviour::StartFadingOut() {
    // Works once per bubble; an inactive one is left alone and may still be faded later.
    if (fadeStarted || !gameObject().activeInHierarchy()) return;
    fadeStarted = true;
    // The slide in may still be running, and two tweens writing the same x and alpha would fight.
    move_.Kill();
    alpha_.Kill();
    engine::Ref<ChatBackgroundReplyBehaviour> self = this;
    float fromX = transform().position().x;
    // One and a half widths to the left, off the list.
    float toX = rtransform ? fromX - 1.5f * rtransform->rect().width : fromX;
    // The object is destroyed when this move completes; the alpha tween beside it lasts equally
    // long, so the bubble is transparent by then. From x 300 with a width of 200 the move ends at
    // 0.
    move_ = engine::Tweens::Float(
                [self](float x) {
                    if (self) self->SetWorldX(x);
                },
                fromX, toX, animationTime)
                .SetEase(engine::Ease::OutExpo)
                .SetTarget(gameObject())
                .OnComplete([self] {
                    if (self) self->OnFadeOutComplete();
                });
    alpha_ = engine::Tweens::Float(
                 [self](float a) {
                     if (self) self->OnUpdate(a);
                 },
                 1, 0, animationTime)
                 .SetTarget(gameObject());
}

void ChatBackgroundReplyBehaviour::OnFadeOutComplete() {
    gameObject().scene().Destroy(gameObject());
}

}  // namespace zelto
