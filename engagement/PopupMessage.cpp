/*
 * Keeps the tap actions of one chat message and takes its bubble away, either now or after a wait
 * run by the chat controller. Both ways end in the static FadeAndDestroy, which works on the
 * bubble alone and hands the completion to the bubble's background.
 */
#include "engagement/PopupMessage.h"

#include "engagement/ChatBackgroundBehaviour.h"
#include "engagement/ChatController.h"

#include <cmath>

namespace zelto {

PopupMessage& PopupMessage::OnClick(std::function<void()> clickAction) {
    // An empty function is dropped, since calling it would throw and HasClickListener would report
    // an action that does not exist.
    if (clickAction) _onClick.push_back(std::move(clickAction));
    return *this;
}

void PopupMessage::InvokeClick() {
    // Iterates over a copy, because an action may call OnClick on this message and make the vector
    // reallocate.
    auto actions = _onClick;
    for (auto& action : actions) action();
}

void PopupMessage::DestroyAfter(float seconds, std::function<void()> onFinishDestroy) {
    auto* chat = ChatController::instance;
    if (!chat) return;
    // Cuts to whole milliseconds without rounding up: 1.2345 s becomes 1.234 s.
    double wait = std::trunc(static_cast<double>(seconds) * 1000.0) / 1000.0;
    // The wait captures the bubble and not this message, so the message may be gone when it ends.
    engine::Ref<engine::GameObject> bubble = _gameObject;
    chat->AfterWait(wait, [bubble, onFinishDestroy = std::move(onFinishDestroy)] {
        if (ChatBackgroundBehaviour::Gone(bubble)) return;
        FadeAndDestroy(bubble, onFinishDestroy);
    });
}

void PopupMessage::FadeAndDestroy(std::function<void()> onFinishDestroy) {
    FadeAndDestroy(_gameObject, std::move(onFinishDestroy));
}

void PopupMessage::FadeAndDestroy(const engine::Ref<engine::GameObject>& bubble,
                                  std::function<void()> onFinishDestroy) {
    auto* background =
        ChatBackgroundBehaviour::Gone(bubble) ? nullptr : bubble->GetComponent<ChatBackgroundBehaviour>();
    // A bubble without a background component has nothing to fade, so its completion runs at once
    // too.
    if (background)
        background->StartFadingOut(std::move(onFinishDestroy));
    else if (onFinishDestroy)
        onFinishDestroy();
}

}  // namespace zelto
