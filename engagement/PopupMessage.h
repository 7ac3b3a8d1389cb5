#pragma once

// The popup kinds of the chat layer, a queued popup request, and PopupMessage: one message of a stack of
// bubbles shown with ChatController::ShowPopup, with its sound, its tap action and, once shown, its
// bubble. Main thread.

#include "core/SoundManager.h"
#include "engine/GameObject.h"

#include <functional>
#include <string>
#include <vector>

namespace zelto {

enum class POPUPTYPE {
    NONE = 0,
    ERROR = 1,
    RELOAD = 2,
    WAITING = 3,
    DISABLE = 4,
    SCAN = 5,
    IGNORE = 6,
    VSRETRY = 7,
    CANNOTCLICK = 8
};

const char* PopupTypeName(POPUPTYPE type);

struct QueueablePopup {
    std::string message;
    POPUPTYPE popupType = POPUPTYPE::NONE;
    bool raycast = false;
};

class PopupMessage {
public:
    explicit PopupMessage(std::string message, SoundManager::SoundType sound = SoundManager::SoundType::ChatGeneric)
        : Message(std::move(message)), Sound(sound) {}

    std::string Message;
    SoundManager::SoundType Sound;

    // Appends the tap action; calls chain.
    PopupMessage& OnClick(std::function<void()> clickAction);
    bool HasClickListener() const { return !_onClick.empty(); }
    void InvokeClick();

    void SetGameObject(engine::GameObject* bubble) { _gameObject = bubble; }
    engine::GameObject* GameObject() const { return _gameObject.get(); }

    // After `seconds` (whole milliseconds), fades the bubble with the completion; when the bubble has gone
    // by then, nothing runs.
    void DestroyAfter(float seconds, std::function<void()> onFinishDestroy);
    // Fades the bubble out with the completion; without a bubble the completion runs at once.
    void FadeAndDestroy(std::function<void()> onFinishDestroy);
    static void FadeAndDestroy(const engine::Ref<engine::GameObject>& bubble, std::function<void()> onFinishDestroy);

private:
    engine::Ref<engine::GameObject> _gameObject;
    std::vector<std::function<void()>> _onClick;
};

}  // namespace zelto
