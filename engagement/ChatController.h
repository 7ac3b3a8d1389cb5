#pragma once

// The chat layer: every part of the app speaks to the user through its popups. One popup bubble at a
// time (CreateNewPopup; a request while one shows or fades takes over its timer, tap and kind), a queue
// for the next one (EnqueuePopup, looked at every 0.2 s), stacks of bubbles (ShowPopup, ShowPopups 0.5 s
// apart), and taking them away with chained completions. Text markers steer a popup: ":TIMED", ":EXTIMED"
// and ":EX2TIMED" remove it after 3, 6 or 10 s (or run the completion after 3 s), ":HIDEBUTTONS" hides
// the AR screen's buttons, ":STARTSCAN" hands over to the floor scan, ":ENDSCAN" shows nothing. The
// conversation panel (numbered messages with a typing rhythm, reply buttons whose number decides what
// follows, UserReply's dispatcher) and the onboarding script that drives it live here too: the AR support
// check, the camera permission, the privacy-policy and terms consent, the greetings, the hand-over.
// The same layer comments on the floor scan (hints, the tips conversation), runs the feedback form and the
// multi-user help, and makes context bubbles.
//
// Scene singleton, main thread. Bubbles are copies of the scene's bubble template under the popup list;
// the waits of the stacks run as routines of the layer and hand their steps to the hub's action queue, so
// nothing runs for a layer or bubble that has gone.

#include "engagement/PopupMessage.h"
#include "engagement/iOSNativePopUp.h"
#include "ar/Travlox.h"
#include "core/PermissionsController.h"
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/GameObject.h"
#include "engine/Texture2D.h"
#include "engine/Tween.h"

#include <glm/glm.hpp>

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <random>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ui {
class Button;
class Image;
class RawImage;
class RectTransform;
class ScrollRect;
class Text;
}  // namespace ui

namespace zelto {

class AnimationAndSound;
class ChatBackgroundBehaviour;
class ContextBubble;
class FiniteStateMachine;
class MultizeltoCloudAnchorUIController;
enum class SCANNINGSTATE;

enum class BUBBLEBUTTONTYPE { NONE = 0, RUVOSTORE = 1, TANDC = 2 };

enum class PPTYPE {
    NONE = 0,
    FIRSTTIME = 1,
    FIRSTTIMEBUTTONS = 2,
    SECONDTIME = 3,
    LOOKFIRST = 4,
    LOOKSECOND = 5,
    WAITFORCLOSE1 = 6,
    WAITFORCLOSE2 = 7,
    DENY = 8,
    WAITFORCLOSEDENY = 9
};

class ChatController : public engine::Behaviour {
    ENGINE_COMPONENT(ChatController)

public:
    static inline ChatController* instance = nullptr;

    // What a popup request did, for the program's trace.
    struct PopupShown {
        std::string text;  // as shown, markers removed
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

    // What the conversation showed, for the program's trace.
    struct ConversationShown {
        enum class Kind { Message, Reply, Offer, Chooser } kind = Kind::Message;
        int number = -1;           // message or reply number; -1 for a text outside the catalogues
        std::string text;          // Chooser: the proposed market
        std::vector<int> replies;  // Offer: the reply numbers on the buttons
    };
    static inline engine::Event<void(const ConversationShown&)> OnConversationShown;

    // Conversation panel (scene settings).
    engine::Ref<ui::RectTransform> _scroller;  // the panel: picture, group alpha, slide animation
    engine::Ref<ui::ScrollRect> _scrollRect;
    engine::Ref<ui::RectTransform> _conversationContainer;
    engine::Ref<engine::GameObject> _ruvoBubbleTemplate, _userBubbleTemplate, _replyButtonTemplate;
    engine::Ref<ui::RectTransform> _replyButton;        // the reply field
    engine::Ref<ui::RectTransform> _replyButtonTarget;  // where the field sits when shown
    glm::vec2 _replyButtonStartPosition{0, 0};          // taken from the field when the layer is made
    float replyButtonAnimTime = 0.4f;
    float soundDelay = 0.3f;
    int startingUserReplyFeedback = 8;
    int startingUserReplyTips = 9;
    engine::Ref<FiniteStateMachine> fsm;  // "TipsView", "ConversationalView", "RestartARKit"
    engine::Ref<engine::GameObject> poolDisabledItems;
    engine::Ref<engine::GameObject> _feedbackTextInput;
    engine::Ref<engine::GameObject> _splashScreenLogo;
    engine::Ref<engine::GameObject> _uiButtons;  // the AR screen's button group shown at the hand-over
    std::vector<engine::Ref<ui::Text>> _uiText;  // the first-time interface texts
    std::vector<engine::Ref<ui::Image>> _lines;  // and their connecting lines
    float firstTimeTextDelay = 0.5f;
    std::string _ruvoStoreAppIDiOS, _ruvoStorePackageName;

    // Conversation state.
    std::vector<engine::Ref<engine::GameObject>> _replyButtonsGO;
    std::vector<engine::Ref<engine::GameObject>> _chatbubblesCurrentlyOnScreen;
    std::vector<std::string> _ruvoConversationalMessages, _allUserMessages, _ruvoFeedbackMessages;
    std::deque<int> _conversationMessagesSequence;
    std::vector<int> _numberOfUserRepliesButtons{0};
    std::vector<std::function<void()>> _numberOfUserRepliesButtonsActions;
    bool isFeedbackConvoFinished = false;

    // Onboarding state.
    bool isFirstTime = true;
    bool firstTimeUIText = true;
    bool openSettingsCheck = false;
    std::chrono::system_clock::time_point currentDate;
    std::vector<std::string> _availableHelloAgainMessages;
    std::vector<std::string> _allPopupMessages;
    std::deque<int> _popupMessagesSequenece;
    bool checkPopup = true;
    std::function<void()> _popupDelegate;
    engine::Ref<engine::GameObject> dummyCam, arCam;
    engine::Ref<engine::GameObject> _localeSelectorAndroid;  // template of the country chooser
    engine::Ref<engine::GameObject> selector;                // the chooser made from it
    engine::Ref<ui::RawImage> _countryFlag;                  // the chooser's flag
    engine::Ref<ui::Text> _displayChoice;                    // the chooser's label
    PPTYPE _ppActive = PPTYPE::NONE;
    bool firstTimeRejectTC = true;

    // State.
    POPUPTYPE lastPopuptype = POPUPTYPE::NONE;
    std::deque<QueueablePopup> popupQueue;
    bool _isFinishedScanning = false;

    void Awake() override;
    void Start() override;
    void FixedUpdate() override;
    void OnApplicationPause(bool paused) override;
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

    // ---- Scan feedback, tips and the multi-user help ----
    // While set, a reset of the scan shows this text instead of offering the tips.
    std::string OverloadedResetScanMessage;
    // Scan states and tracking problems as the floor scan reports them.
    void ReceiveScan(SCANNINGSTATE state);
    void AcceptScan();
    void CreateTipsPopup();
    void CreateTipsSequence();
    void CreateTipeSequenceHelper();
    void CreateMultizeltoHelpSequence(MultizeltoCloudAnchorUIController* ui, std::function<void()> onReplyFirstButton);
    void SetUpMultizeltoChatSequence(MultizeltoCloudAnchorUIController* ui);
    void StartConversationInvoked();
    // The hints draw from this; a run seeds it for a repeatable session.
    static std::mt19937& Random();
    static void SeedRandom(uint32_t seed) { Random().seed(seed); }

    // ---- The feedback form ----
    int _feedbackUserReply = 0;  // 0 message, 1 e-mail, 2 name, 3 done
    std::string _feedbackUserMessage, _feedbackUserEmail, _feedbackUserName;
    std::string TagZendeskTicketView;                      // where the form was opened, for the support request's tags
    engine::Ref<engine::GameObject> _feedbackReplyButton;  // the form's send button
    void StartFeedbackConversation();
    void StartFeedbackConversationAnimation();
    void StartFeedbackConversationHelper();
    void FeedbackUserReply();
    // The line with some blanks turned into line breaks, about every 26 characters.
    static std::string AddBreakline(const std::string& line);
    static bool IsValidEmail(const std::string& strIn);
    // Raised when the form refuses an entry (the field shakes).
    static inline engine::Event<void(int step)> OnFeedbackRefused;

    // ---- Context bubbles ----
    engine::Ref<engine::GameObject> _contextBubbleTemplate;  // scene setting
    ContextBubble* NewContextBubble(const std::string& text, glm::vec3 pos, bool isWorldPos, bool stickTo3d,
                                    engine::Transform* transformStickyPos, float displayTime,
                                    std::function<void()> onDestroyCallback);
    void DestroyContextBubbleAfter(float sec, ContextBubble& bubble, std::function<void()> cb);

    // The scan-tips popup, shown while the floor is scanned for a product chosen before the scan. First
    // form: the bubble; its tips sequence comes with the scan feedback.
    void CreateTipsPopup2();

    void CheckForQueuedPopups();
    void SelfInvokingShowPopups();

    // Runs `action` through the hub's action queue after `seconds`, unless this layer has gone by then.
    void AfterWait(double seconds, std::function<void()> action);

    bool IsFirstTime() const { return isFirstTime; }
    ui::RectTransform* Scroller() const { return _scroller.get(); }

    // ---- The conversation panel ----
    void fillConversationMessages();
    void fillUserReplies();
    void fillConversationMessagesFeedback(bool updateName);
    void CreateNewConversationSequence(int numberOfMessages, int startingIndex, bool clear);
    // Replaces the queued messages with these numbers.
    void SetSequence(std::initializer_list<int> numbers);
    void startConversation(bool firstTime, float time, bool isFeedback, int move);
    engine::GameObject* CreateNewConversation(const std::string& message, bool isUserReply, bool firstTime,
                                              BUBBLEBUTTONTYPE bbtype);
    // The reply dispatcher; `button` is the tapped reply button, none when the reply comes from code.
    void UserReply(int numberOfUserReplies, engine::GameObject* button, bool comeFromWebPP);
    void ReplyButtonAnimationIn(ui::RectTransform& field);
    void ReplyButtonAnimationOut(ui::RectTransform& field, bool disableButton);
    void OnUpdateReplyButtonFade(float alpha);
    void OnCompleteReplyButtonFade();
    void ScrollUpAnimation(float to);
    void OnUpdateChatScroll(float position);
    void AnimateScrollerOut(bool doInstantAnimation);
    void DisableHelper(bool setuibuttons, bool doInstantAnimation);
    void HideFeedbackField();
    void ClearConversationContainer();
    void DestroyCurrentMessages();
    void DestroyReplyButtons();
    void RemoveDisabledItem(engine::GameObject& item);
    // The panel's picture on, and it catches touches.
    void ShowConversationPanel();
    // The panel catches touches.
    void PanelCatchesTouches();
    static BUBBLEBUTTONTYPE BubbleButtonOf(int messageNumber);

    // ---- The onboarding script ----
    void StartChat();
    void CheckARSupport();
    void ContinueChat(Travlox::SupportedState state);
    void ContinueChatHelper();
    void NotSupported(Travlox::SupportedState state);
    void RetryCheckSupport(MessageState state);
    void Quit(MessageState state);
    void AskForCameraPermission();
    void CameraCallback(Dravlo::Permissions permission, bool granted, bool hasSettingsShortcut, bool denied,
                        bool notDetermined);
    void SettingsCallback(Dravlo::Permissions permission, bool granted, bool hasSettingsShortcut, bool denied,
                          bool notDetermined);
    void PermissionCheckCallback(bool granted, bool askAgain);
    void FinishConversationStartPopups();
    void FinishOnboarding(bool doInstantAnimation);
    void FinishPopUpsCall(bool doInstantAnimation);
    void ShowLastPopups();
    void DelayHideDummyCamera();
    void checkTimeAndAddHelloMessages();
    void fillPopupMessages();
    void fillHelloAgainMessages();
    void checkForPopups();
    void ResetCheckPopup();
    void EnableFirstTimeText() {}
    void FadeOutFIrstTimeText();
    void DisableFirstTimeText();
    void OnUpdateUIText(float alpha);
    void SetUiButtons(bool on);
    void OnCatalogueFinished(bool success);
    void OpenPermissionSettings();
    void StartUnservedConversation();
    // The device's market when served, else the settings' default, else "en-us".
    static std::string ProposedLocale();
    void OpenCountryChooser();
    void ToggleVisible2();
    // The chooser's flag shows the market's flag when the flags bundle has one.
    void DrawFlag(const std::string& locale);

    // ---- Consent ----
    // Stores the consent to the market's current privacy-policy version and parks the reply buttons.
    void AcceptPolicy();
    void AcceptTermsAndCo();
    void ContinueChatAfterPolicyAccepted();
    void OnClosePP();

    // The stored "date_time" form: the UTC tick count (100 ns since 0001-01-01) with the local-time
    // marker bit; nullopt for a text that is no such number.
    static std::string DateTimeToBinary(std::chrono::system_clock::time_point time);
    static std::optional<std::chrono::system_clock::time_point> DateTimeFromBinary(const std::string& text);

private:
    void CatchTouches(bool on);
    ChatBackgroundBehaviour* FirstBubble() const;
    engine::GameObject* AddBubble(const std::string& text, const std::shared_ptr<engine::Texture2D>& sprite);
    void WireTap(POPUPTYPE popupType);
    void RelayoutList();
    void RunDestroyAllCompletions();
    engine::Routine WaitThenQueue(double seconds, std::function<void()> action);
    engine::Routine ShowTextsOneByOne(std::vector<std::string> texts, float interval);
    engine::Routine ConversationRoutine(bool firstTime, float time, bool isFeedback, int move);
    engine::Routine UserReplyRoutine(int n, engine::Ref<engine::GameObject> button, bool comeFromWebPP);
    engine::Routine AfterSeconds(double seconds, std::function<void()> action);
    engine::Routine LastPopupsRoutine(bool instant);
    void OfferReplies(bool withButtons, bool tapFromCode = false);
    void FeedbackFieldIn();
    void FeedbackFieldOut();
    void ShakeFeedbackField();
    void TipsPopup();
    void RandomFeedback(int from, int to);
    void ShowTimedHint(const std::string& key, float seconds);
    void Dispatch(int n, bool comeFromWebPP);
    void ConsentReply(int n, bool comeFromWebPP);
    void Placeholder(int n);
    void FieldOut();
    void MessagesThenConversation(std::initializer_list<int> numbers);
    std::string Conversation(int number) const;
    void OpenPolicyPage();
    void SwitchOnAfterScan();

    engine::Tween replyMove_, replyFade_, scroll_;
    engine::Connection downloadFinished_, closePP_, dialog_, scanState_;
    engine::Tween feedbackMove_, feedbackFade_, feedbackShake_;
    std::shared_ptr<PopupMessage> tipsPopup_;
    bool chooserOpen_ = false;

    std::function<void()> _callback;
    bool _alreadyDestroyingPopup = false;
    std::vector<std::function<void()>> _alreadyDestroyingPopupAction;
    bool _alreadyDestroyingAllPopups = false;
    std::vector<std::function<void()>> _alreadyDestroyingAllPopupsAction;
};

}  // namespace zelto
