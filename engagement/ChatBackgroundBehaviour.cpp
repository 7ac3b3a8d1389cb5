/*
 * Slides a chat bubble in, fades it out again and takes it out of its list. Start hides the bubble
 * and runs PopIn, which waits for the layout to settle and remembers the off-screen position in
 * savedX; StartFadingOut later returns there. Completions gather in cachedFade and run after the
 * bubble has left the list, whether the fade ran its course or was cut short. The chat layer's
 * button and touch catcher are shared through ChatController::instance and switched along the way.
 */
#include "engagement/ChatBackgroundBehaviour.h"

#include "engagement/ChatController.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "ui/Button.h"
#include "ui/CanvasGroup.h"
#include "ui/Image.h"
#include "ui/LayoutGroup.h"
#include "ui/RectTransform.h"

namespace zelto {
namespace {

// The chat layer's picture stops catching touches and its tap button waits for the next bubble.
void QuietChatLayer(bool buttonToo) {
    auto* chat = ChatController::instance;
    if (!chat) return;
    if (chat->Image) chat->Image->raycastTarget = false;
    if (buttonToo && chat->_chatBackButton) chat->_chatBackButton->interactable = false;
}

void CheckChatToDisable() {
    if (auto* chat = ChatController::instance) chat->CheckToDisable();
}

}  // namespace

void ChatBackgroundBehaviour::Awake() {
    // The bubble begins a tenth larger than its template; the end of the pop-in sets the scale to
    // exactly 1.
    transform().SetLocalScale(transform().localScale() * 1.1f);
}

void ChatBackgroundBehaviour::Start() {
    savedX = transform().position().x;  // a fade before the pop-in has begun stays in place
    // Transparent at once, so the bubble does not show at unsettled positions while PopIn waits.
    OnUpdate(0);
    StartCoroutine(PopIn());
}

engine::Routine ChatBackgroundBehaviour::PopIn() {
    // The list places a new child over the next frames; the pop-in starts from where it ends up.
    co_await engine::WaitForEndOfFrame();
    ResetLayoutGroup();
    co_await engine::WaitForEndOfFrame();
    ResetLayoutGroup();
    co_await engine::WaitForEndOfFrame();
    // A fade that began during the waits owns the position and alpha, so no pop-in tween may
    // start.
    if (fadeStarted) co_return;

    // The resting place is read in world space before the shift, because the tween drives world X
    // while the shift is in anchored units. With a width of 200 and an anchored x of 100, the
    // bubble starts from 100 - 300 = -200. Without rtransform both ends are equal and it just
    // fades in.
    float placedX = transform().position().x;
    if (rtransform) {
        glm::vec2 at = rtransform->anchoredPosition();
        rtransform->SetAnchoredPosition({at.x - 1.5f * rtransform->rect().width, at.y});
    }
    savedX = transform().position().x;
    engine::Ref<ChatBackgroundBehaviour> self = this;
    move_ = engine::Tweens::Float(
                [self](float x) {
                    if (self) self->SetWorldX(x);
                },
                savedX, placedX, animationTime)
                .SetEase(engine::Ease::OutBack)
                .SetTarget(gameObject())
                .OnComplete([self] {
                    // Taps are enabled here, at rest, and not during the slide; a fade that kills
                    // this tween leaves the buttons as they are.
                    if (!self) return;
                    self->transform().SetLocalScale(glm::vec3(1.f));
                    if (auto* chat = ChatController::instance; chat && chat->_chatBackButton)
                        chat->_chatBackButton->interactable = true;
                    if (self->btn) self->btn->interactable = true;
                });
    alpha_ = engine::Tweens::Float(
                 [self](float a) {
                     if (self) self->OnUpdate(a);
                 },
                 0.f, 1.f, animationTime)
                 .SetTarget(gameObject());
}

void ChatBackgroundBehaviour::SetWorldX(float x) {
    glm::vec3 p = transform().position();
    transform().SetPosition({x, p.y, p.z});
}

void ChatBackgroundBehaviour::SetBubbleSprite(std::shared_ptr<engine::Texture2D> sprite) {
    if (auto* image = GetComponent<ui::Image>()) image->sprite = std::move(sprite);
}

void ChatBackgroundBehaviour::SetBackgroundColor(glm::vec4 color) {
    if (auto* image = GetComponent<ui::Image>()) image->color = color;
}

// Serves as the update step of both alpha tweens; without a CanvasGroup it has no effect.
void ChatBackgroundBehaviour::OnUpdate(float alpha) {
    if (auto* group = GetComponent<ui::CanvasGroup>()) group->alpha = alpha;
}

// Switches the parent's layout group off and on to make it place its children anew.
void ChatBackgroundBehaviour::ResetLayoutGroup() {
    auto* parent = transform().parent();
    auto* layout = parent ? parent->gameObject().GetComponent<ui::LayoutGroup>() : nullptr;
    if (!layout) return;
    layout->SetEnabled(false);
    layout->SetEnabled(true);
}

// Has three paths. A first call on a visible bubble starts the tweens. A call during a fade adds
// its completion and, if any completion is waiting, ends the fade at once. A bubble that is not
// active in the hierarchy gets no tween, and a completion passed for it runs straight after its
// removal.
void ChatBackgroundBehaviour::StartFadingOut(std::function<void()> onFinishFade) {
    QuietChatLayer(true);
    if (fadeStarted) {
        CheckChatToDisable();
        QuietChatLayer(false);
        if (onFinishFade) cachedFade.push_back(std::move(onFinishFade));
        FinishAtOnce();
        return;
    }
    if (!gameObject().activeInHierarchy()) {
        if (onFinishFade) cachedFade.push_back(std::move(onFinishFade));
        FinishAtOnce();
        return;
    }
    fadeStarted = true;
    cachedFade.clear();
    if (onFinishFade) cachedFade.push_back(std::move(onFinishFade));
    // The pop-in tweens would otherwise go on writing the same X and alpha as the fade.
    move_.Kill();
    alpha_.Kill();
    // With the default animationTime of 0.4 this is 0.6 s.
    const double fadeTime = 1.5 * animationTime;
    engine::Ref<ChatBackgroundBehaviour> self = this;
    // Starting from the present position and alpha lets an interrupted pop-in turn round without a
    // jump.
    float fromX = transform().position().x;
    float fromAlpha = GetComponent<ui::CanvasGroup>() ? GetComponent<ui::CanvasGroup>()->alpha : 1.f;
    move_ = engine::Tweens::Float(
                [self](float x) {
                    if (self) self->SetWorldX(x);
                },
                fromX, savedX, fadeTime)
                .SetEase(engine::Ease::InOutBack)
                .SetTarget(gameObject())
                .OnComplete([self] {
                    if (self) self->EndOfFade();
                });
    alpha_ = engine::Tweens::Float(
                 [self](float a) {
                     if (self) self->OnUpdate(a);
                 },
                 fromAlpha, 0.f, fadeTime)
                 .SetTarget(gameObject());
}

void ChatBackgroundBehaviour::EndOfFade() {
    QuietChatLayer(false);
    CheckChatToDisable();
    DestroyNow();
    // The members can still be read here, since the object itself is destroyed only at the end of
    // the frame.
    RunCachedFade();
}

void ChatBackgroundBehaviour::FinishAtOnce() {
    // Nothing waits: a running fade ends by itself.
    if (cachedFade.empty()) return;
    // Gone from the list before the completions run, so one that shows the next popup can.
    QuietChatLayer(false);
    CheckChatToDisable();
    DestroyNow();
    RunCachedFade();
}

// The list is moved to a local first, so a completion that calls StartFadingOut again can add to
// cachedFade without disturbing this loop.
void ChatBackgroundBehaviour::RunCachedFade() {
    auto actions = std::move(cachedFade);
    cachedFade.clear();
    for (auto& action : actions)
        if (action) action();
}

void ChatBackgroundBehaviour::DestroyNow() {
    // Out of its list at once, so the list counts it no more; the object itself goes at the end of the frame.
    move_.Kill();
    alpha_.Kill();
    engine::GameObject& go = gameObject();
    go.transform().SetParent(nullptr, false);
    go.SetActive(false);
    go.scene().Destroy(go);
}

// Looks for the state DestroyNow leaves behind, inactive and without a parent. A bubble that is
// merely hidden still has its parent and does not count as gone.
bool ChatBackgroundBehaviour::Gone(const engine::Ref<engine::GameObject>& bubble) {
    return !bubble || (!bubble->activeSelf() && !bubble->transform().parent());
}

}  // namespace zelto
