#pragma once

// One popup message of the chat: its text, kind and the action run when it goes.

#include <functional>
#include <string>

namespace zelto {

// Kinds of chat popup.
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

class PopupMessage {
public:
    explicit PopupMessage(std::string message) : message(std::move(message)) {}

    std::string message;
    POPUPTYPE type = POPUPTYPE::NONE;
    std::function<void()> callback;
    bool destroyed = false;

    // Fades the bubble out and destroys it, then runs the action.
    void FadeAndDestroy(const std::function<void()>& onFinishDestroy) {
        destroyed = true;
        if (onFinishDestroy) onFinishDestroy();
    }
};

}  // namespace zelto
