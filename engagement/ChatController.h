#pragma once

// The chat layer: every part of the app speaks to the user through its popups. One popup bubble at a
// time (CreateNewPopup; a request while one shows or fades takes over its timer, tap and kind), a queue
// for the next one (EnqueuePopup, looked at every 0.2 s), stacks of bubbles (ShowPopup, ShowPopups 0.5 s
// apart), and taking them away with chained completions. Text markers steer a popup: ":TIMED", ":EXTIMED"
// and ":EX2TIMED" remove it after 3, 6 or 10 s (or run the completion after 3 s), ":HIDEBUTTONS" hides
// the AR screen's buttons, ":STARTSCAN" hands over to the floor scan, ":ENDSCAN" shows nothing. The
// onboarding conversation starts here too.
//
// Scene singleton, main thread. Bubbles are copies of the scene's bubble template under the popup list;
// the waits of the stacks run as routines of the layer and hand their steps to the hub's action queue, so
// nothing runs for a layer or bubble that has gone.

#include "engagement/PopupMessage.h"
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/GameObject.h"
#include "engine/Texture2D.h"

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ui {
class Button;
class Image;
class RectTransform;
}  // namespace ui

namespace zelto {

class ChatBackgroundBehaviour;

class ChatController : public engine::Behaviour {
    ENGINE_COMPONENT(ChatController)

public:
    static inline ChatController* instance = nullptr;

    // What a popup request did, for the program's trace.
    struct PopupShown {
        std::string text;    // as shown, markers removed
        POPUPTYPE type = POPUPTYPE::NONE;
        std::string timing;  // "TIMED", "EXTIMED", "EX2TIMED" or empty
        double after = 0;    // seconds to the timed removal or completion
        bool bubble = true;  // false: the request took over the bubble already shown
        bool stacked = false;
    };
    static inline engine::Event<void(const PopupShown&)> OnPopupShown;

    // Scene settings.
    engine::Ref<engine::GameObject> ChatControllerBlur;
    engine::Ref<ui::Image> Image;  // the touch catcher: while it catches, nothing behind the layer gets a touch
    engine::Ref<ui::Button> _chatBackButton;  // a tap anywhere while the touch catcher is on
    engine::Ref<ui::RectTransform> _popUpContainer;
    engine::Ref<engine::GameObject> _popupTemplate;
    std::shared_ptr<engine::Texture2D> _topBubble, _midBubble, _botBubble, _topBubbleFlip;
    std::vector<std::string> _messagesToBeProcessed;
    float _intervalPerMessage = 1;
    bool deniedCamera = false;

    // State.
    POPUPTYPE lastPopuptype = POPUPTYPE::NONE;
    std::deque<QueueablePopup> popupQueue;
    bool _isFinishedScanning = false;
    bool _isFirstStart = false;  // set by the onboarding on the app's first start

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    std::function<void()> ResolveMethod(std::string_view name) override;

    // The new bubble, or null: for a missing translation, a marker that shows nothing, a RELOAD request,
    // or while a popup is shown.
    engine::GameObject* CreateNewPopup(const std::string& message, POPUPTYPE popupType, bool raycast,
                                       std::function<void()> callback);
    void EnqueuePopup(const std::string& message, POPUPTYPE popupType, bool raycast);
    // Always adds a bubble, stacked under those shown.
    std::shared_ptr<PopupMessage> ShowPopup(std::shared_ptr<PopupMessage> message, bool isFirstMessage,
                                            bool isLastMessage);
    std::shared_ptr<PopupMessage> ShowPopup(const std::string& message);
    using PopupsCallback = std::function<void(std::vector<std::shared_ptr<PopupMessage>>&)>;
    void ShowPopups(std::vector<std::shared_ptr<PopupMessage>> messages, PopupsCallback callback);
    void ShowPopups(const std::vector<std::string>& messages);

    void DestroyPopup(std::function<void()> onFinishDestroy);
    void DestroyPopup(PopupMessage& popup, std::function<void()> onFinishDestroy) {
        popup.FadeAndDestroy(std::move(onFinishDestroy));
    }
    void DestroyPopup(bool forceRebuild, std::function<void()> onFinishDestroy);
    void DestroyAllPopups(std::function<void()> onFinishDestroy);
    void DestroyPopUpImmediate();

    bool HasPopUp() const { return ArePopUpsActive(); }
    bool ArePopUpsActive() const;
    // The text of the first bubble of the list, empty when none shows.
    std::string CurrentPopupText() const;

    void RemovePopup();
    void Callback();
    void FinishChat();
    void DelayedDisable();
    void CheckToDisable();
    void FinishChatAfterOnboarding();

    // The load failed (true): the error popup with its retry tap, the screen buttons away and the reload
    // button in; or (false) the reload button away and, 1 s later, the popup too. Nothing while a language
    // fallback is pending.
    void ShowReload(bool active);
    void TimedEnableButton();
    void RetryReload();
    void RetryReload2();

    void CreatePopupVS(bool sendCornersInfo);
    void TryAgainVSClick();
    void TryCornersAgainVSClick();

    // The scan-tips popup, shown while the floor is scanned for a product chosen before the scan. First
    // form: the bubble; its tips sequence comes with the scan feedback.
    void CreateTipsPopup2();

    void CheckForQueuedPopups();
    void SelfInvokingShowPopups();

    // Runs `action` through the hub's action queue after `seconds`, unless this layer has gone by then.
    void AfterWait(double seconds, std::function<void()> action);

    // Starts the onboarding conversation. First form: it hands over at once, starting the AR session and
    // the floor scan and taking the main machine to the live view; the conversation comes with engagement.
    void StartChat();
    // Stores the consent to the market's current privacy-policy version. First form: the stored
    // setting; the reply buttons and the consent step come with the conversation.
    void AcceptPolicy();

private:
    void CatchTouches(bool on);
    ChatBackgroundBehaviour* FirstBubble() const;
    engine::GameObject* AddBubble(const std::string& text, const std::shared_ptr<engine::Texture2D>& sprite);
    void WireTap(POPUPTYPE popupType);
    void RelayoutList();
    void RunDestroyAllCompletions();
    engine::Routine WaitThenQueue(double seconds, std::function<void()> action);
    engine::Routine ShowTextsOneByOne(std::vector<std::string> texts, float interval);

    std::function<void()> _callback;
    bool _alreadyDestroyingPopup = false;
    std::vector<std::function<void()>> _alreadyDestroyingPopupAction;
    bool _alreadyDestroyingAllPopups = false;
    std::vector<std::function<void()>> _alreadyDestroyingAllPopupsAction;
};

}  // namespace zelto
