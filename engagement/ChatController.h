#pragma once

// The onboarding chat and the app-wide popup messages. First form: one popup bubble at a time with its
// timed fade-out and sound, and taking bubbles away; the onboarding conversation comes with engagement.

#include "engagement/PopupMessage.h"
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/GameObject.h"

#include <functional>
#include <memory>
#include <string>

namespace ui {
class Image;
}

namespace zelto {

class ChatController : public engine::Behaviour {
    ENGINE_COMPONENT(ChatController)

public:
    static inline ChatController* instance = nullptr;
    // Raised with the text of every bubble shown (the program's trace listens).
    static inline engine::Event<void(const std::string&)> OnBubbleShown;

    // Scene settings.
    engine::Ref<engine::GameObject> ChatControllerBlur;
    engine::Ref<ui::Image> Image;  // the chat's full-screen image; catches touches while a bubble asks to
    bool deniedCamera = false;

    void Awake() override;
    void OnDestroy() override;
    std::function<void()> ResolveMethod(std::string_view name) override;

    // Shows one bubble when none is shown; null when one is, or for a missing translation. A text ending
    // in ":TIMED", ":EXTIMED" or ":EX2TIMED" goes by itself after 3, 6 or 10 s (3 s with a callback,
    // which then runs).
    PopupMessage* CreateNewPopup(const std::string& message, POPUPTYPE popupType, bool raycast,
                                 std::function<void()> callback);
    void DestroyPopup(std::function<void()> onFinishDestroy);
    void DestroyAllPopups(std::function<void()> onFinishDestroy);
    void DestroyPopUpImmediate();
    // A tap on the chat's back area: fades the bubble out, but restarts the load for an ERROR bubble and
    // is ignored for a CANNOTCLICK one.
    void OnClickBackground();
    // The load failed (true): the error bubble, the screen buttons away and the reload button in; or the
    // reload button away and the buttons back 1 s later (false). Nothing while a language fallback is
    // pending.
    void ShowReload(bool active);
    // Starts the onboarding conversation. First form: it hands over at once, starting the AR session and
    // the floor scan and taking the main machine to the live view; the conversation comes with engagement.
    void StartChat();
    // Stores the consent to the market's current privacy-policy version. First form: the stored
    // setting; the reply buttons and the consent step come with the conversation.
    void AcceptPolicy();
    bool ArePopUpsActive() const { return popup_ != nullptr; }
    const PopupMessage* CurrentPopup() const { return popup_.get(); }

private:
    void FadeTimedPopup();
    void EnableScreenButtons();
    void CatchTouches(bool on);

    std::shared_ptr<PopupMessage> popup_;
};

}  // namespace zelto
