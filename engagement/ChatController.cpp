/*
 * Shows chat bubbles either one at a time, with a remembered type and tap action, or as a stack
 * spaced half a second apart. CreateNewPopup reads commands and timing markers out of the text,
 * adds a bubble if the list is empty and sets up the timer or tap that can lead to FinishChat,
 * which acts on lastPopuptype. Queued messages are polled and wait for an empty list. Removal goes
 * through the bubble's own fade, and callers that ask during a removal join it instead of starting
 * another. Timers name their methods by string, so those names must be in ResolveMethod.
 */
#include "engagement/ChatController.h"

#include "ar/ScanningController.h"
#include "ar/Travlox.h"
#include "catalogue/ApiV2.h"
#include "catalogue/LanguageController.h"
#include "catalogue/RuvoSettings.h"
#include "catalogue/WebAPI.h"
#include "core/AnimationAndSound.h"
#include "core/Debug.h"
#include "core/SoundManager.h"
#include "core/SplashBehaviour.h"
#include "core/SplashLogoBehaviour.h"
#include "core/TilkController.h"
#include "core/UIController.h"
#include "engagement/Chat.h"
#include "engagement/ChatBackgroundBehaviour.h"
#include "engagement/PrivacyPolicy.h"
#include "engine/Camera.h"
#include "engine/Instantiate.h"
#include "engine/PlayerPrefs.h"
#include "engine/Scene.h"
#include "ui/Button.h"
#include "ui/CanvasGroup.h"
#include "ui/Image.h"
#include "ui/LayoutGroup.h"
#include "ui/RectTransform.h"
#include "ui/Text.h"
#include "visualsearch/VisualSearch.h"

#include <array>

#include <string_view>
#include <utility>

namespace zelto {
namespace {

// A tag that may stand in a message, the name reported for it in PopupShown, and how long the
// popup stays when there is no callback.
struct TimingMarker {
    const char* marker;
    const char* name;
    double seconds;
};
// The leading colon keeps the tags apart: ":TIMED" does not occur inside ":EXTIMED", so the order
// of the entries does not decide which one matches.
constexpr std::array<TimingMarker, 3> kTimingMarkers{
    {{":TIMED", "TIMED", 3}, {":EXTIMED", "EXTIMED", 6}, {":EX2TIMED", "EX2TIMED", 10}}};
// Replaces the marker's own seconds when a callback was given, so ":EX2TIMED" then waits 3 s and
// not 10.
constexpr double kCallbackDelay = 3;

bool Contains(const std::string& text, const char* part) {
    return text.find(part) != std::string::npos;
}

// Every occurrence of the marker taken out.
std::string Without(std::string text, const std::string& marker) {
    // The search resumes at the cut, so "Hi:TIMED:TIMED" becomes "Hi". The marker must not be
    // empty, or find would match the same place for ever.
    for (size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at))
        text.erase(at, marker.size());
    return text;
}

// Falls back to the key itself when there is no LanguageController, so callers still get some
// text.
std::string Translation(const std::string& key) {
    auto* languages = LanguageController::Instance();
    return languages ? languages->GetTranslation(key) : key;
}

void SwitchMainView(const std::string& view) {
    auto* hub = TilkController::instance;
    if (hub && hub->FSM) hub->FSM->SwitchState(view);
}

// Takes the list by value, so an action may add to the member list it came from. Empty entries are
// normal, as callers may pass nullptr for their completion.
void RunAll(std::vector<std::function<void()>> actions) {
    for (auto& action : actions)
        if (action) action();
}

}  // namespace

// The names are indexed by the enum value and must keep its order. A value outside the table gives
// "NONE".
const char* PopupTypeName(POPUPTYPE type) {
    static constexpr const char* kNames[] = {"NONE", "ERROR",  "RELOAD",  "WAITING",    "DISABLE",
                                             "SCAN", "IGNORE", "VSRETRY", "CANNOTCLICK"};
    auto index = static_cast<size_t>(type);
    return index < std::size(kNames) ? kNames[index] : "NONE";
}

// ---- Life ----

void ChatController::Awake() {
    // A second controller stops here, before it makes a pool or subscribes to events, and the
    // first one stays the instance.
    if (instance && instance != this) {
        Debug::LogError()("Only one instance of this class is allowed.");
        return;
    }
    instance = this;
    CatchTouches(false);
    if (_replyButton) _replyButtonStartPosition = _replyButton->anchoredPosition();
    // What leaves the conversation is parked here, switched off, never destroyed.
    auto* layout = UIController::instance;
    // The pool object is inactive, so whatever is parented to it disappears from view without
    // being switched off itself.
    auto& pool = gameObject().scene().CreateGameObject("poolChatControllerDisabled",
                                                       layout ? &layout->gameObject().transform() : nullptr);
    pool.transform().SetSiblingIndex(0);
    pool.SetActive(false);
    poolDisabledItems = &pool;
    engine::Ref<ChatController> self = this;
    closePP_ = PrivacyPolicy::OnClosePP.Subscribe([self] {
        if (self) self->OnClosePP();
    });
    scanState_ = ScanningController::OnScanState.Subscribe([self](SCANNINGSTATE state) {
        if (self) self->ReceiveScan(state);
    });
}

void ChatController::Start() {
    if (auto* dummy = gameObject().transform().Find("DummyCam")) {
        dummyCam = &dummy->gameObject();
        dummyCam->SetActive(true);
    }
    if (auto* ar = Travlox::Instance; ar && ar->Camera) {
        arCam = &ar->Camera->gameObject();
        arCam->SetActive(false);
    }
    // Looks at the queue five times a second, beginning at once.
    InvokeRepeating("CheckForQueuedPopups", 0, 0.2);
    if (auto* controller = Dravlo::PermissionsController::instance) {
        engine::Ref<ChatController> self = this;
        controller->OnlyCheckAndroidPermission(Dravlo::Permissions::CAMERA, [self](bool granted, bool askAgain) {
            if (self) self->PermissionCheckCallback(granted, askAgain);
        });
    }
}

void ChatController::OnDestroy() {
    // A duplicate that is destroyed must not clear the pointer to the controller in use.
    if (instance == this) instance = nullptr;
}

// Maps the strings used with Invoke and InvokeRepeating to methods. A new timed method needs an
// entry here, spelled exactly as at the call.
std::function<void()> ChatController::ResolveMethod(std::string_view name) {
    static const engine::MethodTable<ChatController> table{
        {"RemovePopup", &ChatController::RemovePopup},
        {"Callback", &ChatController::Callback},
        {"FinishChat", &ChatController::FinishChat},
        {"DelayedDisable", &ChatController::DelayedDisable},
        {"TimedEnableButton", &ChatController::TimedEnableButton},
        {"CheckForQueuedPopups", &ChatController::CheckForQueuedPopups},
        {"AskForCameraPermission", &ChatController::AskForCameraPermission},
        {"DelayHideDummyCamera", &ChatController::DelayHideDummyCamera},
        {"ResetCheckPopup", &ChatController::ResetCheckPopup},
        {"StartConversationInvoked", &ChatController::StartConversationInvoked},
        {"StartFeedbackConversationAnimation", &ChatController::StartFeedbackConversationAnimation}};
    return table.Bind(this, name);
}

void ChatController::CatchTouches(bool on) {
    if (Image) Image->raycastTarget = on;
}

// The search includes inactive bubbles and gives null when the container is unset or has none.
ChatBackgroundBehaviour* ChatController::FirstBubble() const {
    return _popUpContainer ? _popUpContainer->gameObject().GetComponentInChildren<ChatBackgroundBehaviour>(true)
                           : nullptr;
}

// Counts children of the container whatever their state, so a fading bubble still occupies the
// list until it is detached at the end of its fade.
bool ChatController::ArePopUpsActive() const {
    return _popUpContainer && !_popUpContainer->children().empty();
}

std::string ChatController::CurrentPopupText() const {
    if (!ArePopUpsActive()) return {};
    auto* text = _popUpContainer->children().front()->gameObject().GetComponentInChildren<ui::Text>(true);
    return text ? text->text : std::string();
}

void ChatController::RelayoutList() {
    if (!_popUpContainer) return;
    if (auto* layout = _popUpContainer->gameObject().GetComponent<ui::LayoutGroup>()) layout->SetLayout();
}

// Waits, then hands the action to TilkController's queue, or runs it directly when there is no
// such controller. The check on self happens when the step finally runs, which is what lets
// callers capture a plain this in their actions.
engine::Routine ChatController::WaitThenQueue(double seconds, std::function<void()> action) {
    co_await engine::WaitForSeconds(seconds);
    engine::Ref<ChatController> self = this;
    auto step = [self, action = std::move(action)] {
        if (self) action();
    };
    if (auto* hub = TilkController::instance)
        hub->AddAction(std::move(step));
    else
        step();
}

// The wait is a coroutine on this object, so with the chat inactive the step is dropped and not
// postponed.
void ChatController::AfterWait(double seconds, std::function<void()> action) {
    if (!gameObject().activeInHierarchy()) {
        Debug::LogWarning()("The chat is not up: a timed popup step is dropped.");
        return;
    }
    StartCoroutine(WaitThenQueue(seconds, std::move(action)));
}

// ---- One popup at a time ----

engine::GameObject* ChatController::AddBubble(const std::string& text,
                                              const std::shared_ptr<engine::Texture2D>& sprite) {
    if (!_popUpContainer || !_popupTemplate) {
        Debug::LogError()("The chat has no popup list or bubble template.");
        return nullptr;
    }
    // The template is kept inactive, so the copy has to be switched on.
    engine::GameObject& bubble = engine::Instantiate(*_popupTemplate, _popUpContainer.get());
    bubble.SetActive(true);
    if (auto* chat = bubble.GetComponentInChildren<Chat>(true)) chat->Create(text);
    if (auto* background = bubble.GetComponent<ChatBackgroundBehaviour>()) background->SetBubbleSprite(sprite);
    return &bubble;
}

engine::GameObject* ChatController::CreateNewPopup(const std::string& message, POPUPTYPE popupType, bool raycast,
                                                   std::function<void()> callback) {
    // Leaves before anything is touched, so a missing translation does not disturb the popup that
    // is up.
    if (message.starts_with("#MISSING#")) return nullptr;

    // From here the new message takes over: the old callback, tap action and pending removal
    // timers go, even if no bubble is shown in the end.
    _callback = std::move(callback);
    if (_chatBackButton) _chatBackButton->onClick.Clear();
    CancelInvoke("RemovePopup");
    CancelInvoke("FinishChat");
    CatchTouches(raycast);

    // Command messages start or end scanning and produce no bubble; the caller gets null.
    if (Contains(message, ":STARTSCAN")) {
        if (auto* scan = ScanningController::instance)
            scan->StartOnboardinScanning(true, nullptr, false, SCANNINGSTATE::ONBOARDING);
        FinishChatAfterOnboarding();
        return nullptr;
    }
    if (Contains(message, ":ENDSCAN")) return nullptr;
    // A RELOAD request leaves only its type behind for later decisions.
    if (popupType == POPUPTYPE::RELOAD) {
        lastPopuptype = POPUPTYPE::RELOAD;
        return nullptr;
    }

    std::string text = message;
    if (Contains(text, ":HIDEBUTTONS")) {
        text = Without(text, ":HIDEBUTTONS");
        if (auto* hub = TilkController::instance) hub->DisableButtons();
    }
    PopupShown shown;
    shown.type = popupType;
    // Only the first marker found in table order is used. "Hi:EXTIMED" without a callback shows
    // "Hi" and runs RemovePopup after 6 s; with a callback it runs Callback after 3 s.
    for (const TimingMarker& timing : kTimingMarkers) {
        if (!Contains(text, timing.marker)) continue;
        text = Without(text, timing.marker);
        shown.timing = timing.name;
        shown.after = _callback ? kCallbackDelay : timing.seconds;
        Invoke(_callback ? "Callback" : "RemovePopup", shown.after);
        break;
    }
    shown.text = text;

    engine::GameObject* bubble = nullptr;
    // While another popup is up no bubble is added and null is returned, yet the event below is
    // still raised, the tap is wired and the type recorded.
    if (!ArePopUpsActive()) {
        bubble = AddBubble(text, _botBubble);
        // The pictures of an error bubble let touches through, so that a tap on it can reach the
        // chat button, which retries.
        if (bubble && popupType == POPUPTYPE::ERROR)
            for (auto* picture : bubble->GetComponentsInChildren<ui::Graphic>(true)) picture->raycastTarget = false;
        RelayoutList();
        if (SoundManager::instance) {
            auto sound =
                Contains(text, "Hello") ? SoundManager::SoundType::ChatHello : SoundManager::SoundType::ChatGeneric;
            SoundManager::instance->PlaySound(sound, 1, 1, 0.3f);
        }
    }
    shown.bubble = bubble != nullptr;
    OnPopupShown.Raise(shown);

    // CANNOTCLICK leaves the chat button with no action, since its handlers were cleared above.
    if (popupType != POPUPTYPE::CANNOTCLICK) WireTap(popupType);
    // IGNORE keeps the earlier type, so FinishChat goes on acting for the popup before it.
    if (popupType != POPUPTYPE::IGNORE) lastPopuptype = popupType;
    return bubble;
}

// An error popup retries on tap and is not closed by it. For other types the first bubble is
// captured when the tap is wired, so the tap fades that one and not a bubble added later.
void ChatController::WireTap(POPUPTYPE popupType) {
    if (!_chatBackButton) return;
    if (popupType == POPUPTYPE::ERROR) {
        _chatBackButton->onClick.Bind(*this, [this] { RetryReload(); });
        return;
    }
    engine::Ref<ChatBackgroundBehaviour> first = FirstBubble();
    _chatBackButton->onClick.Bind(*this, [this, first] {
        if (first) first->StartFadingOutEvent();
        if (_chatBackButton) _chatBackButton->onClick.Clear();
        // The tap does the work of the pending timer itself, so a later RemovePopup must not
        // repeat it.
        CancelInvoke("RemovePopup");
        FinishChat();
    });
}

void ChatController::RemovePopup() {
    if (auto* first = FirstBubble()) first->StartFadingOutEvent();
    // One second leaves room for the fade, which lasts 1.5 * 0.4 = 0.6 s with the bubble's default
    // animation time.
    Invoke("FinishChat", 1);
}

void ChatController::Callback() {
    if (_callback) _callback();
}

// Decides by the last recorded type. VSRETRY uploads the image again, DISABLE restores the ray
// catcher and stops the scan animation before sharing the SCAN steps, and other types need nothing
// more.
void ChatController::FinishChat() {
    auto* hub = TilkController::instance;
    switch (lastPopuptype) {
        case POPUPTYPE::VSRETRY:
            if (auto* search = VisualSearch::Instance) search->RetryUploadVSImage();
            return;
        case POPUPTYPE::DISABLE:
            if (hub) {
                hub->RayCatcherActive(true);
                hub->DisableScanAnim();
            }
            [[fallthrough]];
        case POPUPTYPE::SCAN:
            if (_chatBackButton) _chatBackButton->onClick.Clear();
            // This timer survives the DestroyPopup call below, which cancels just RemovePopup and
            // FinishChat.
            Invoke("DelayedDisable", 1.5);
            DestroyPopup(nullptr);
            return;
        default:
            return;
    }
}

void ChatController::DelayedDisable() {
    CatchTouches(false);
}

// Called by the bubbles as they leave. The touch catcher goes off here once scanning is finished
// or when the last popup was of type DISABLE.
void ChatController::CheckToDisable() {
    if (_isFinishedScanning || lastPopuptype == POPUPTYPE::DISABLE) CatchTouches(false);
}

void ChatController::FinishChatAfterOnboarding() {
    auto* hub = TilkController::instance;
    if (hub) {
        hub->RayCatcherActive(true);
        hub->DisableScanAnim();
    }
    CatchTouches(true);
    // First-time users go to the coach marks; others get the animated menu button and the live
    // view.
    if (isFirstTime) {
        SwitchMainView("CoachMarksView");
        return;
    }
    if (auto* menu = UIController::GetUIItem("Menu Button"))
        if (auto* anim = menu->gameObject().GetComponent<AnimationAndSound>()) anim->Animate = true;
    SwitchMainView("LiveView");
}

// ---- The queue ----

void ChatController::EnqueuePopup(const std::string& message, POPUPTYPE popupType, bool raycast) {
    // The queue has no place for a callback, and CheckForQueuedPopups passes null for it.
    popupQueue.push_back({message, popupType, raycast});
}

void ChatController::CreateTipsPopup2() {
    auto* languages = LanguageController::Instance();
    engine::GameObject* bubble =
        CreateNewPopup(languages ? languages->GetTranslation("popup_message_2") : std::string("popup_message_2"),
                       POPUPTYPE::CANNOTCLICK, false, nullptr);
    if (!bubble) return;
    if (auto* group = bubble->GetComponent<ui::CanvasGroup>()) group->blocksRaycasts = true;
    if (_scroller)
        if (auto* group = _scroller->gameObject().GetComponent<ui::CanvasGroup>()) group->blocksRaycasts = true;
    if (auto* background = bubble->GetComponent<ChatBackgroundBehaviour>(); background && background->btn) {
        background->btn->interactable = true;
        background->btn->onClick.Clear();
        engine::Ref<ChatController> self = this;
        background->btn->onClick.Bind(*bubble, [self] {
            if (self) self->CreateTipsSequence();
        });
    }
}

// Shows at most one message per call and waits until the list is empty. The entry is removed
// first, so a message that gives no bubble, such as ":ENDSCAN", is used up and the next one
// follows on a later poll.
void ChatController::CheckForQueuedPopups() {
    if (popupQueue.empty() || ArePopUpsActive()) return;
    QueueablePopup next = std::move(popupQueue.front());
    popupQueue.pop_front();
    CreateNewPopup(next.message, next.popupType, next.raycast, nullptr);
}

// ---- Stacks ----

std::shared_ptr<PopupMessage> ChatController::ShowPopup(std::shared_ptr<PopupMessage> message, bool isFirstMessage,
                                                        bool isLastMessage) {
    if (!message) return message;
    // First wins over last, so a single message that is both gets the top sprite. Unlike
    // CreateNewPopup, this adds a bubble even when others are up.
    const auto& sprite = isFirstMessage ? _topBubble : isLastMessage ? _botBubble : _midBubble;
    engine::GameObject* bubble = AddBubble(message->Message, sprite);
    message->SetGameObject(bubble);
    if (bubble && message->HasClickListener()) {
        if (auto* group = bubble->GetComponent<ui::CanvasGroup>()) group->blocksRaycasts = true;
        if (auto* background = bubble->GetComponent<ChatBackgroundBehaviour>(); background && background->btn) {
            // The handler holds the message weakly, so the button does not keep it alive and a tap
            // after it has gone does nothing.
            std::weak_ptr<PopupMessage> weak = message;
            background->btn->onClick.Bind(*bubble, [weak] {
                if (auto m = weak.lock()) m->InvokeClick();
            });
        }
    }
    if (SoundManager::instance) SoundManager::instance->PlaySound(message->Sound, 1, 1, 0.3f);
    PopupShown shown;
    shown.text = message->Message;
    shown.bubble = bubble != nullptr;
    shown.stacked = true;
    OnPopupShown.Raise(shown);
    return message;
}

std::shared_ptr<PopupMessage> ChatController::ShowPopup(const std::string& message) {
    return ShowPopup(std::make_shared<PopupMessage>(message), true, false);
}

// Schedules every message up front. Three messages appear at 0, 0.5 and 1 s, and the callback gets
// the whole list at 1.5 s. An empty list returns without calling the callback.
void ChatController::ShowPopups(std::vector<std::shared_ptr<PopupMessage>> messages, PopupsCallback callback) {
    if (messages.empty()) return;
    // The steps run after this method has returned, so they share ownership of the list; each
    // writes back the message it showed.
    auto shared = std::make_shared<std::vector<std::shared_ptr<PopupMessage>>>(std::move(messages));
    const size_t n = shared->size();
    for (size_t i = 0; i < n; ++i) {
        AfterWait(0.5 * static_cast<double>(i),
                  [this, shared, i, n] { (*shared)[i] = ShowPopup((*shared)[i], i == 0, i == n - 1); });
    }
    if (callback)
        AfterWait(0.5 * static_cast<double>(n), [shared, callback = std::move(callback)] { callback(*shared); });
}

void ChatController::ShowPopups(const std::vector<std::string>& messages) {
    std::vector<std::shared_ptr<PopupMessage>> wrapped;
    for (auto& text : messages) wrapped.push_back(std::make_shared<PopupMessage>(text));
    ShowPopups(std::move(wrapped), nullptr);
}

void ChatController::SelfInvokingShowPopups() {
    StartCoroutine(ShowTextsOneByOne(_messagesToBeProcessed, _intervalPerMessage));
}

// The texts are taken by value because the coroutine outlives the call that started it. Each one
// is shown as a first message, so it gets the top sprite.
engine::Routine ChatController::ShowTextsOneByOne(std::vector<std::string> texts, float interval) {
    for (auto& text : texts) {
        ShowPopup(text);
        co_await engine::WaitForSeconds(interval);
    }
}

// ---- Taking popups away ----

void ChatController::DestroyPopup(std::function<void()> onFinishDestroy) {
    // The popup is being taken away now, so the timers that would remove or finish it later are
    // dropped.
    CancelInvoke("RemovePopup");
    CancelInvoke("FinishChat");
    ChatBackgroundBehaviour* bubble = FirstBubble();
    // With nothing to remove, the completion still runs, and it does so before this call returns.
    if (!bubble) {
        CatchTouches(false);
        if (onFinishDestroy) onFinishDestroy();
        return;
    }
    // A removal is under way, so the completion joins the waiting list and runs when that fade
    // ends.
    if (_alreadyDestroyingPopup) {
        _alreadyDestroyingPopupAction.push_back(std::move(onFinishDestroy));
        return;
    }
    _alreadyDestroyingPopupAction.clear();
    _alreadyDestroyingPopupAction.push_back(std::move(onFinishDestroy));
    _alreadyDestroyingPopup = true;
    CatchTouches(true);
    engine::Ref<ChatController> self = this;
    bubble->StartFadingOut([self] {
        if (!self) return;
        self->CatchTouches(false);
        auto waiting = std::move(self->_alreadyDestroyingPopupAction);
        self->_alreadyDestroyingPopupAction.clear();
        // Cleared before the completions run, so one of them may take the next popup away.
        self->_alreadyDestroyingPopup = false;
        RunAll(std::move(waiting));
    });
}

void ChatController::DestroyPopup(bool forceRebuild, std::function<void()> onFinishDestroy) {
    (void)forceRebuild;  // the list is laid out again either way
    engine::Ref<ChatController> self = this;
    DestroyPopup([self, onFinishDestroy = std::move(onFinishDestroy)] {
        // The list is laid out before the caller's completion, which can then count on the new
        // arrangement.
        if (self) self->RelayoutList();
        if (onFinishDestroy) onFinishDestroy();
    });
}

void ChatController::DestroyAllPopups(std::function<void()> onFinishDestroy) {
    // Calls made during a running clear-out add their completion to it. This list and flag are
    // separate from those of DestroyPopup.
    if (_alreadyDestroyingAllPopups) {
        _alreadyDestroyingAllPopupsAction.push_back(std::move(onFinishDestroy));
        return;
    }
    _alreadyDestroyingAllPopupsAction.clear();
    _alreadyDestroyingAllPopupsAction.push_back(std::move(onFinishDestroy));
    _alreadyDestroyingAllPopups = true;

    // Collected before any fade starts, because a bubble that is already fading can finish at once
    // and change the hierarchy being searched.
    std::vector<engine::Ref<ChatBackgroundBehaviour>> bubbles;
    // Bubbles on screen only: the templates beside the lists are inactive and stay.
    for (auto* bubble : GetComponentsInChildren<ChatBackgroundBehaviour>(true))
        if (bubble->gameObject().activeInHierarchy() &&
            (!_popupTemplate || &bubble->gameObject() != _popupTemplate.get()))
            bubbles.emplace_back(bubble);
    if (bubbles.empty()) {
        RunDestroyAllCompletions();
        return;
    }
    CatchTouches(true);
    engine::Ref<ChatController> self = this;
    for (auto& bubble : bubbles) {
        if (!bubble) continue;
        bubble->StartFadingOut([self] {
            // Each bubble carries this completion, but the first one to end lowers the flag and
            // runs the waiting list, so the later ones return here.
            if (!self || !self->_alreadyDestroyingAllPopups) return;
            self->CatchTouches(false);
            self->RelayoutList();
            self->RunDestroyAllCompletions();
        });
    }
}

// The list is emptied and the flag lowered before the actions run, so one of them may call
// DestroyAllPopups again.
void ChatController::RunDestroyAllCompletions() {
    auto waiting = std::move(_alreadyDestroyingAllPopupsAction);
    _alreadyDestroyingAllPopupsAction.clear();
    _alreadyDestroyingAllPopups = false;
    RunAll(std::move(waiting));
}

void ChatController::DestroyPopUpImmediate() {
    // Emptied first, so the next poll does not put a queued message into the list just freed. The
    // bubble itself still leaves through the fade of DestroyPopup.
    popupQueue.clear();
    if (ArePopUpsActive()) DestroyPopup([] {});
    CatchTouches(false);
}

// ---- Reload and retry ----

void ChatController::ShowReload(bool active) {
    auto* hub = TilkController::instance;
    // When FallBackLoadLang reports true, the reload display is left untouched.
    if (hub && hub->FallBackLoadLang()) return;
    if (hub && hub->splash) hub->splash->ResetTimerFinished();
    if (_chatBackButton) _chatBackButton->onClick.Clear();
    if (active) {
        CatchTouches(true);
        if (hub) hub->RayCatcherActive(false);
        CreateNewPopup(Translation("popup_message_9"), POPUPTYPE::ERROR, true, nullptr);
        if (hub) {
            hub->DisableButtons();
            hub->ShowReloadButton(true);
        }
    } else {
        // Resetting the type makes a later FinishChat do nothing; the views come back a second
        // later through TimedEnableButton.
        lastPopuptype = POPUPTYPE::NONE;
        if (hub) hub->ShowReloadButton(false);
        Invoke("TimedEnableButton", 1);
    }
}

void ChatController::TimedEnableButton() {
    DestroyPopup(nullptr);
    auto* hub = TilkController::instance;
    if (hub) hub->ShowReloadButton(false);
    auto* scan = ScanningController::instance;
    // Until the scanner is ready the popup and reload button are removed, but the view is not
    // switched.
    if (!scan || !scan->IsReady) return;
    if (hub) {
        hub->RayCatcherActive(true);
        // An active product container leads back to the floating product view, otherwise to the
        // live one.
        SwitchMainView(hub->ActiveProductObjectContainer() ? "FloatView" : "LiveView");
    }
    CatchTouches(false);
}

// The tap action of error popups: brings the splash back and starts the product download again.
void ChatController::RetryReload() {
    auto* hub = TilkController::instance;
    if (!hub || !hub->splash) return;
    hub->splash->gameObject().SetActive(true);
    hub->splash->StartDownloadProducts();
}

// Brings back the splash and its logo without starting a download itself.
void ChatController::RetryReload2() {
    if (auto* hub = TilkController::instance; hub && hub->splash) hub->splash->gameObject().SetActive(true);
    if (auto* logo = SplashLogoBehaviour::instance) logo->gameObject().SetActive(true);
    CatchTouches(false);
}

void ChatController::CreatePopupVS(bool sendCornersInfo) {
    engine::GameObject* bubble = CreateNewPopup(Translation("popup_message_9"), POPUPTYPE::DISABLE, false, nullptr);
    // Null also means that another popup was up, and then no retry button is wired.
    if (!bubble) return;
    if (auto* group = bubble->GetComponent<ui::CanvasGroup>()) group->blocksRaycasts = true;
    PanelCatchesTouches();
    auto* background = bubble->GetComponent<ChatBackgroundBehaviour>();
    if (!background || !background->btn) return;
    background->btn->onClick.Clear();
    // The bubble's own button retries the search, while a tap on the chat button follows the
    // DISABLE branch of FinishChat. The flag picks the retry: RetryTestVS when true,
    // RetryUploadVSImage when false.
    background->btn->onClick.Bind(*this, [this, sendCornersInfo] {
        if (sendCornersInfo)
            TryCornersAgainVSClick();
        else
            TryAgainVSClick();
    });
}

void ChatController::TryAgainVSClick() {
    // The popup and queue are dealt with before the retry, so a popup raised by the new attempt is
    // not cleared by this call.
    DestroyPopUpImmediate();
    if (auto* search = VisualSearch::Instance) search->RetryUploadVSImage();
}

void ChatController::TryCornersAgainVSClick() {
    // Same order as in TryAgainVSClick, for the same reason.
    DestroyPopUpImmediate();
    if (auto* search = VisualSearch::Instance) search->RetryTestVS();
}

}  // namespace zelto
