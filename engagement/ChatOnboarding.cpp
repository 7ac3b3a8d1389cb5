// The onboarding script of the chat layer: which entry a start takes (unserved market, first start,
// consent out of date, plain later start), the AR support check, the camera permission and its refusal,
// the privacy-policy and terms consent, the greetings of returning users, and the hand-over to the floor
// scan with its popup sequence.

#include "engagement/ChatController.h"

#include "ar/ScanningController.h"
#include "catalogue/ApiV2.h"
#include "catalogue/LanguageController.h"
#include "catalogue/RuvoSettings.h"
#include "catalogue/WebAPI.h"
#include "core/Debug.h"
#include "core/FiniteStateMachine.h"
#include "core/TilkController.h"
#include "engagement/Chat.h"
#include "engagement/CountryDropdown.h"
#include "engagement/PrivacyPolicy.h"
#include "engagement/Settings.h"
#include "engagement/TealiumInitializer.h"
#include "engagement/iOSLocale.h"
#include "engine/Application.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Instantiate.h"
#include "engine/PlayerPrefs.h"
#include "engine/WallClock.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/RawImage.h"
#include "ui/RectTransform.h"
#include "ui/Text.h"

#include <charconv>
#include <ctime>
#include <random>

namespace zelto {
namespace {

using Clock = std::chrono::system_clock;

constexpr int64_t kUnixEpochTicks = 621355968000000000LL;  // 1970-01-01 in 100 ns ticks since 0001-01-01
// The stored number keeps ticks in its low 62 bits and the kind in the top two. Bit 63 is also the
// sign bit, so the written numbers are negative.
constexpr uint64_t kLocalKind = 1ULL << 63;
constexpr uint64_t kTicksMask = (1ULL << 62) - 1;

// Without a LanguageController the key itself is returned, so callers get a visible text rather
// than an empty one.
std::string Translate(const std::string& key, bool native = false) {
    auto* languages = LanguageController::Instance();
    return languages ? languages->GetTranslation(key, native) : key;
}

// Reads 0 as long as the API or its settings are not there, so the consent key then ends in 0.
int PolicyVersion() {
    auto& api = WebAPI::Instance().api;
    return api && api->Settings() ? api->Settings()->PrivacyPolicyVersion : 0;
}

// The version is part of the key, so consent counts for one version only. A 1 stored under
// "PrivacyPolicy3" is not found once the version is 4: "PrivacyPolicy4" reads 0 and the policy
// counts as not accepted.
std::string PolicyKey() {
    return "PrivacyPolicy" + std::to_string(PolicyVersion());
}

void Track(const std::string& previous, const std::string& navigation, const std::string& content,
           platform::AnalyticsData data, bool newView) {
    if (auto* analytics = TealiumInitializer::Instance)
        analytics->TrackEvent({"welcome"}, previous, navigation, content, data, "", newView);
}

void SwitchMain(const std::string& view) {
    if (auto* hub = TilkController::instance; hub && hub->FSM) hub->FSM->SwitchState(view);
}

}  // namespace

// ---- "date_time" ----

std::string ChatController::DateTimeToBinary(Clock::time_point time) {
    // Ticks are 100 ns long, so finer parts of the clock's time are cut off; one second is
    // 10,000,000 ticks.
    auto hundredNs =
        std::chrono::duration_cast<std::chrono::duration<int64_t, std::ratio<1, 10000000>>>(time.time_since_epoch())
            .count();
    // The epoch offset moves the count from 1970 to year 1. For 1970-01-01 itself hundredNs is 0,
    // the ticks are 621355968000000000, and with bit 63 set the text becomes
    // "-8602016068854775808".
    uint64_t ticks = static_cast<uint64_t>(hundredNs + kUnixEpochTicks) & kTicksMask;
    return std::to_string(static_cast<int64_t>(ticks | kLocalKind));
}

// Reverses DateTimeToBinary. The result is empty for a text that holds no usable time, and callers
// treat that as no stored visit.
std::optional<Clock::time_point> ChatController::DateTimeFromBinary(const std::string& text) {
    int64_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be one number: "12x" stops the parse before the end and is rejected, as
    // is a number too large for 64 bits.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    using Ticks = std::chrono::duration<int64_t, std::ratio<1, 10000000>>;
    // The mask drops the kind bits, so a number written with or without kLocalKind gives the same
    // moment.
    int64_t ticks = static_cast<int64_t>(static_cast<uint64_t>(value) & kTicksMask);
    auto since = Ticks(ticks - kUnixEpochTicks);
    // The clock holds nanoseconds in 64 bits, and the time away is taken from now: a visit before 1970 or
    // beyond the clock's end cannot be held, so it reads as no visit.
    if (since < Ticks::zero() || since > std::chrono::duration_cast<Ticks>(Clock::duration::max())) return std::nullopt;
    return Clock::time_point(std::chrono::duration_cast<Clock::duration>(since));
}

// ---- The layer starts ----

void ChatController::PermissionCheckCallback(bool granted, bool askAgain) {
    (void)granted;
    // A missing "ask again" alone does not count as a refusal; the stored flag must also say that
    // the question was put before. deniedCamera later makes ContinueChatHelper open with the
    // refusal lines and lets AskForCameraPermission go on without an answer.
    if (!askAgain && engine::PlayerPrefs::GetInt("AskedForPermission", 0) == 1) deniedCamera = true;
}

// ---- StartChat ----

void ChatController::StartChat() {
    auto* hub = TilkController::instance;
    auto& api = WebAPI::Instance().api;
    // Needs both the hub and the API to decide. If either is missing, the market counts as served
    // and the normal start follows.
    if (hub && api && !api->LocaleExist(hub->Locale())) {
        StartUnservedConversation();
        return;
    }
    _isFinishedScanning = false;
    // The stored value turns 1 when the camera is granted, not when the chat has been seen, so a
    // user who left before granting it starts as a first-time user again.
    isFirstTime = engine::PlayerPrefs::GetInt("FIRSTTIMECHAT", 0) == 0;
    firstTimeUIText = engine::PlayerPrefs::GetInt("FIRSTTIMEUITEXT", 0) == 0;
    // A stored visit that is no number counts as none.
    if (!DateTimeFromBinary(engine::PlayerPrefs::GetString("date_time", "")))
        engine::PlayerPrefs::SetString("date_time", DateTimeToBinary(engine::WallClock::Now()));
    // Must run before fillPopupMessages, which draws the greeting from the list built here. It
    // also replaces the stored visit, so calling it twice would measure the second time away from
    // the first call.
    if (!isFirstTime) checkTimeAndAddHelloMessages();
    fillPopupMessages();
    // Arms the first link of a chain that checkForPopups carries on: show the explaining texts,
    // fade them out, then switch them off.
    if (firstTimeUIText) _popupDelegate = [this] { EnableFirstTimeText(); };
    firstTimeUIText = false;
    fillHelloAgainMessages();
    fillConversationMessages();
    fillUserReplies();
    fillConversationMessagesFeedback(false);
    openSettingsCheck = false;

    // Both values read 0 when nothing was stored. AcceptPolicy and AcceptTermsAndCo write 1.
    const int p = engine::PlayerPrefs::GetInt(PolicyKey(), 0);
    const int t = engine::PlayerPrefs::GetInt("TermsAndCo", 0);
    const bool ppEnabled = hub && hub->PPEnabled;
    // Opens the chat on a single message with a single reply, used when a returning user must
    // settle consent before the AR check.
    auto consentStep = [this](int message, int reply) {
        SetSequence({message});
        ShowConversationPanel();
        startConversation(false, 0.5f, false, -1);
        _numberOfUserRepliesButtons = {reply};
    };
    // A returning user without consent to the current policy version is asked again. Reply 15
    // opens the policy page, and closing it leads to the choice between refusing and accepting.
    if (p == 0 && !isFirstTime && ppEnabled) {
        _ppActive = PPTYPE::LOOKSECOND;
        consentStep(22, 15);
    } else if (p == 0 && !isFirstTime) {
        CheckARSupport();
    } else if (isFirstTime || t != 0 || (p != 0 && p != 1)) {
        // First-time users go straight to the AR check, because their policy question comes after
        // the camera in FinishConversationStartPopups.
        CheckARSupport();
    } else {
        // Left over is a returning user with the policy accepted but not the terms (p = 1, t = 0).
        // Reply 22 stores the terms and lets FinishOnboarding start the AR check.
        consentStep(55, 22);
    }
}

// Rebuilds the greetings by the time since the stored visit, then makes now the stored visit. An
// unreadable visit leaves both the list and the stored value untouched.
void ChatController::checkTimeAndAddHelloMessages() {
    auto stored = DateTimeFromBinary(engine::PlayerPrefs::GetString("date_time", ""));
    if (!stored) return;
    currentDate = engine::WallClock::Now();
    _availableHelloAgainMessages.clear();
    // Exactly seven days still counts as recent, and so does a stored visit that lies in the
    // future, since the difference is then negative.
    if (currentDate - *stored > std::chrono::hours(24 * 7)) {
        for (int i = 1; i <= 3; ++i)
            _availableHelloAgainMessages.push_back(Translate("hello_message_" + std::to_string(i)));
    } else {
        for (int i = 4; i <= 8; ++i)
            _availableHelloAgainMessages.push_back(Translate("hello_message_" + std::to_string(i)));
        int hour = engine::WallClock::ToLocal(currentDate).tm_hour;
        // Adds one greeting for the local hour to the five general ones. 14:30 gives hour 14 and
        // message 11; hours 23 and 0 to 4 match no range and fall through to 13.
        int band = hour >= 5 && hour <= 6     ? 9
                   : hour >= 7 && hour <= 11  ? 10
                   : hour >= 12 && hour <= 16 ? 11
                   : hour >= 17 && hour <= 22 ? 12
                                              : 13;
        _availableHelloAgainMessages.push_back(Translate("hello_message_" + std::to_string(band)));
    }
    // Written only after the comparison; stored earlier, the time away would always come out as
    // zero.
    engine::PlayerPrefs::SetString("date_time", DateTimeToBinary(currentDate));
}

void ChatController::fillHelloAgainMessages() {
    // Kept for the next greeting step, which rebuilds the list by the time away.
    if (!_availableHelloAgainMessages.empty()) return;
    for (int i = 4; i <= 8; ++i)
        _availableHelloAgainMessages.push_back(Translate("hello_message_" + std::to_string(i)));
}

// The positions matter, because ShowLastPopups queues indexes into this list. A returning user
// gets the greeting at 0 and ":STARTSCAN" at 1; a first-time user gets ":STARTSCAN" at 0.
void ChatController::fillPopupMessages() {
    _allPopupMessages.clear();
    if (!isFirstTime && !_availableHelloAgainMessages.empty()) {
        std::uniform_int_distribution<size_t> pick(0, _availableHelloAgainMessages.size() - 1);
        _allPopupMessages.push_back(_availableHelloAgainMessages[pick(Random())] + ":TIMED");
    }
    _allPopupMessages.push_back(":STARTSCAN");
}

// ---- AR support ----

void ChatController::CheckARSupport() {
    // Set before the check because its answer may start the conversation at once.
    // ContinueChatHelper replaces these lines if the camera was refused.
    SetSequence({35, 36, 37});
    auto* ar = Travlox::Instance;
    if (!ar) {
        // Without an AR object there is nothing to ask, so the device is treated as supported and
        // the chat goes on.
        ContinueChat(Travlox::SupportedState::Supported);
        return;
    }
    ar->ResetSupportCheck();
    // The answer may arrive after this controller is gone, so the callback holds a reference it
    // can test instead of a bare this. The other callbacks here follow the same pattern.
    engine::Ref<ChatController> self = this;
    ar->CheckSupport([self](Travlox::SupportedState state) {
        if (self) self->ContinueChat(state);
    });
}

void ChatController::ContinueChat(Travlox::SupportedState state) {
    if (state == Travlox::SupportedState::Supported) {
        ContinueChatHelper();
        return;
    }
    // If a retry later succeeds, ContinueChatHelper takes the first-time path, even for a user who
    // began this start as a returning one.
    isFirstTime = true;
    NotSupported(state);
}

// Missing AR software can be put right, so that case offers a choice and may check again. Any
// other state shows a message whose only outcome is to quit.
void ChatController::NotSupported(Travlox::SupportedState state) {
    auto* popup = iOSNativePopUp::Instance;
    if (!popup) return;
    engine::Ref<ChatController> self = this;
    if (state == Travlox::SupportedState::SupportedButSoftwareNotInstalled) {
        // Subscribed before the dialog is shown, so an answer cannot come before there is a
        // listener.
        dialog_ = iOSNativePopUp::onDialogComplete.Subscribe([self](MessageState answer) {
            if (self) self->RetryCheckSupport(answer);
        });
        popup->showDialog(Translate("arcore_1", true), Translate("arcore_2", true), Translate("arcore_3", true),
                          Translate("arcore_4", true));
        return;
    }
    dialog_ = iOSNativePopUp::onMessageComplete.Subscribe([self](MessageState answer) {
        if (self) self->Quit(answer);
    });
    popup->showMessage(Translate("update_message_3", true), Translate("update_message_4", true),
                       Translate("generic_ok", true));
}

void ChatController::RetryCheckSupport(MessageState state) {
    // The old subscription is dropped first, because CheckARSupport may end in NotSupported again
    // and store a new one in the same member.
    dialog_ = {};
    if (state == MessageState::NO) {
        engine::Application::Quit();
        return;
    }
    CheckARSupport();
}

void ChatController::Quit(MessageState) {
    dialog_ = {};
    engine::Application::Quit();
}

// A first-time user gets the conversation, a returning one goes almost directly to the camera
// question. Both then listen for the end of the catalogue load.
void ChatController::ContinueChatHelper() {
    if (isFirstTime) {
        ShowConversationPanel();
        Track("", "auto", "welcome_conversation_start", {{"tutorial", "1"}}, true);
        // With the camera already refused, the introduction is replaced by the lines and the reply
        // that CameraCallback uses after a refusal.
        if (deniedCamera) {
            _numberOfUserRepliesButtons = {5};
            SetSequence({40, 41, 42, 43});
        }
        startConversation(true, 0.5f, false, -1);
    } else {
        // The method is found by its name in the string, so renaming AskForCameraPermission means
        // changing this text too.
        Invoke("AskForCameraPermission", 0.1);
        Track("", "auto", "ui_explanation", {{"tutorial", "2"}}, true);
    }
    engine::Ref<ChatController> self = this;
    downloadFinished_ = ApiV2::OnDownloadFinished.Subscribe([self](bool success) {
        if (self) self->OnCatalogueFinished(success);
    });
}

// ---- The camera ----

void ChatController::AskForCameraPermission() {
    auto* controller = Dravlo::PermissionsController::Instance();
    if (!controller) return;
    engine::Ref<ChatController> self = this;
    // Shared with the callback, which may run within CheckPermission or long after this method has
    // returned. It tells the check at the end whether an answer already came, so the refusal is
    // not played twice.
    auto answered = std::make_shared<bool>(false);
    auto started = controller->CheckPermission(Dravlo::Permissions::CAMERA,
                                               [self, answered](Dravlo::Permissions p, bool g, bool s, bool d, bool n) {
                                                   *answered = true;
                                                   if (self) self->CameraCallback(p, g, s, d, n);
                                               });
    if (!started) {
        Debug::LogError()(started.error().message);
        return;
    }
    // Refused for good, the controller neither asks nor answers; the conversation would wait for ever, so
    // it goes on as after a refusal.
    if (!*answered && !controller->Busy() && deniedCamera)
        CameraCallback(Dravlo::Permissions::CAMERA, false, true, true, false);
}

void ChatController::CameraCallback(Dravlo::Permissions, bool granted, bool, bool, bool) {
    if (granted) {
        // Only the stored value changes. The member isFirstTime stays true for the rest of this
        // start, so the hand-over still asks for the policy and still shows the first-time steps.
        engine::PlayerPrefs::SetInt("FIRSTTIMECHAT", 1);
        FinishConversationStartPopups();
        return;
    }
    ShowConversationPanel();
    FieldOut();
    _numberOfUserRepliesButtons = {5};
    SetSequence({40, 41, 42, 43});
    startConversation(true, 0.5f, false, 1);
    Track("welcome", "chat", "camera_not_allowed", {{"popup_name", "camera_allow"}, {"popup_response", "no"}}, false);
}

void ChatController::OpenPermissionSettings() {
    auto* controller = Dravlo::PermissionsController::Instance();
    if (!controller) return;
    engine::Ref<ChatController> self = this;
    auto started = controller->OpenSettings(Dravlo::Permissions::CAMERA,
                                            [self](Dravlo::Permissions p, bool g, bool s, bool d, bool n) {
                                                if (self) self->SettingsCallback(p, g, s, d, n);
                                            });
    if (!started) Debug::LogError()(started.error().message);
}

void ChatController::SettingsCallback(Dravlo::Permissions, bool granted, bool, bool, bool) {
    // Coming back without the permission changes nothing; the conversation stays where it was.
    if (!granted) return;
    engine::PlayerPrefs::SetInt("FIRSTTIMECHAT", 1);
    FinishConversationStartPopups();
}

void ChatController::OnApplicationPause(bool paused) {
    // Acts only on the return to the app and only while the flag is set. The flag is cleared
    // below, so the reply button is animated in once for each time it was set.
    if (paused || !openSettingsCheck) return;
    if (_replyButton) ReplyButtonAnimationIn(*_replyButton);
    openSettingsCheck = false;
}

// ---- Hand-over ----

void ChatController::FinishConversationStartPopups() {
    if (_scroller)
        if (auto* panelButton = _scroller->gameObject().GetComponent<ui::Button>()) panelButton->onClick.Clear();
    auto* hub = TilkController::instance;
    if (engine::PlayerPrefs::GetInt(PolicyKey(), 0) == 0 && isFirstTime && hub && hub->PPEnabled) {
        _ppActive = PPTYPE::FIRSTTIME;
        // Reply 13 opens the policy page. From there the path is 16 on closing, 12 to accept the
        // policy and 22 to accept the terms, which ends in FinishOnboarding.
        _numberOfUserRepliesButtons = {13};
        SetSequence({44});
        startConversation(true, 0.5f, false, -1);
        return;
    }
    FinishPopUpsCall(false);
}

void ChatController::FinishOnboarding(bool doInstantAnimation) {
    // A first-time user has already passed the AR check and the camera question, so only the
    // hand-over remains. A returning user was asked for consent before both and still has to go
    // through them.
    if (isFirstTime) {
        FinishPopUpsCall(doInstantAnimation);
        return;
    }
    ClearConversationContainer();
    CheckARSupport();
}

void ChatController::FinishPopUpsCall(bool doInstantAnimation) {
    DisableHelper(true, doInstantAnimation);
    // Started only if no session runs yet, and before the delayed camera swap, so the AR camera is
    // switched on after the start was requested.
    if (auto* ar = Travlox::Instance; ar && !ar->SessionStarted()) ar->StartSession();
    Invoke("DelayHideDummyCamera", 0.1);
    StartCoroutine(LastPopupsRoutine(doInstantAnimation));
}

engine::Routine ChatController::LastPopupsRoutine(bool instant) {
    // Adds to the half second in ShowLastPopups: the popups are queued after about 0.85 s when
    // instant, otherwise after about 0.5 s.
    if (instant) co_await engine::WaitForSeconds(0.35);
    ShowLastPopups();
}

void ChatController::ShowLastPopups() {
    engine::Ref<ChatController> self = this;
    StartCoroutine(AfterSeconds(0.5, [self] {
        if (!self) return;
        auto* scan = ScanningController::instance;
        // Index 1 skips the greeting and begins with ":STARTSCAN" when a returning user's scan is
        // ready. Otherwise the queue begins at 0, which is the greeting for a returning user and
        // ":STARTSCAN" for a first-time one.
        int s = !self->isFirstTime && scan && scan->IsReady ? 1 : 0;
        self->_popupMessagesSequenece.push_back(s);
        self->_popupMessagesSequenece.push_back(s + 1);
        // The rest is for first-time users only: touches in the scene are enabled, then either the
        // product already active is shown or the buttons are.
        if (!self->isFirstTime) return;
        auto* hub = TilkController::instance;
        if (!hub) return;
        hub->RayCatcherActive(true);
        if (hub->ActiveProduct())
            SwitchMain("FloatView");
        else
            hub->EnableButtons(true);
    }));
}

void ChatController::DelayHideDummyCamera() {
    if (dummyCam) dummyCam->SetActive(false);
    // The AR camera was off only while the chat covered the screen.
    if (arCam) arCam->SetActive(true);
}

void ChatController::SetUiButtons(bool on) {
    if (_uiButtons) _uiButtons->SetActive(on);
}

// ---- The popup sequence ----

void ChatController::FixedUpdate() {
    // checkPopup is cleared after a popup step and set again by ResetCheckPopup, which limits the
    // steps to about one a second although this runs on every fixed update.
    if (checkPopup) checkForPopups();
}

void ChatController::checkForPopups() {
    // The next popup waits until the current one is gone, which also keeps the delegate chain in
    // step with the popups.
    if (_popupMessagesSequenece.empty() || ArePopUpsActive()) return;
    const int head = _popupMessagesSequenece.front();
    if (_popupDelegate) {
        // The step is taken out and its successor armed before it runs. The explicit nullptr is
        // needed because a moved-from std::function has no defined content. Starting with
        // EnableFirstTimeText and queue 0, 1: head 0 shows the texts and arms the fade, head 1
        // then fades them and arms the switch-off.
        auto step = std::move(_popupDelegate);
        _popupDelegate = nullptr;
        if (head == 0) _popupDelegate = [this] { FadeOutFIrstTimeText(); };
        if (head == 1) _popupDelegate = [this] { DisableFirstTimeText(); };
        step();
    }
    checkPopup = false;
    // An index without a message is not removed; it stays at the head and is looked at again after
    // a second. With one message and queue 0, 1, the 1 remains, and that later look is what lets
    // the armed switch-off run.
    if (head >= 0 && static_cast<size_t>(head) < _allPopupMessages.size()) {
        _popupMessagesSequenece.pop_front();
        CreateNewPopup(_allPopupMessages[static_cast<size_t>(head)], POPUPTYPE::NONE, true, nullptr);
    }
    Invoke("ResetCheckPopup", 1);
}

void ChatController::ResetCheckPopup() {
    // Called by name through Invoke, so the name must match the string in checkForPopups.
    checkPopup = true;
}

void ChatController::FadeOutFIrstTimeText() {
    for (auto& line : _lines) {
        if (!line) continue;
        engine::Ref<ui::Image> picture = line;
        // Starts from the picture's present alpha, so one that is already half transparent does
        // not jump back to full. The texts below always start from 1.
        engine::Tweens::Float(
            [picture](float a) {
                if (picture) picture->color.a = a;
            },
            line->color.a, 0, firstTimeTextDelay)
            .SetTarget(*line);
    }
    engine::Ref<ChatController> self = this;
    engine::Tweens::Float(
        [self](float a) {
            if (self) self->OnUpdateUIText(a);
        },
        1, 0, 0.5)
        .SetTarget(*this);
}

void ChatController::OnUpdateUIText(float alpha) {
    // The whole colour is written, not just the alpha, so the texts turn white whatever tint they
    // had.
    for (auto& text : _uiText)
        if (text) text->color = {1, 1, 1, alpha};
}

void ChatController::DisableFirstTimeText() {
    for (auto& text : _uiText)
        if (text) text->gameObject().SetActive(false);
    if (_chatBackButton) _chatBackButton->onClick.Clear();
}

// ---- The end of the catalogue load ----

void ChatController::SwitchOnAfterScan() {
    auto* hub = TilkController::instance;
    if (!hub) return;
    hub->RayCatcherActive(true);
    SwitchMain(hub->ActiveProductObjectContainer() ? "FloatView" : "LiveView");
}

// Brings the popups in line with the load's result. Before the scan has finished, a failure
// returns without showing anything; after it, the reload popup appears. Whatever runs below the
// switch is reached only after a successful load.
void ChatController::OnCatalogueFinished(bool success) {
    auto* hub = TilkController::instance;
    switch (lastPopuptype) {
        case POPUPTYPE::RELOAD:
            DestroyPopup(nullptr);
            if (!success) {
                if (_isFinishedScanning) ShowReload(true);
                return;
            }
            if (_isFinishedScanning) {
                SwitchOnAfterScan();
                if (hub) hub->DisableScanAnim();
                CatchTouches(false);
            }
            break;
        case POPUPTYPE::WAITING:
            if (!success) {
                if (_isFinishedScanning) ShowReload(true);
                return;
            }
            if (_isFinishedScanning) {
                SwitchOnAfterScan();
                // For a returning user the scan animation ends here and touches are released only
                // once the popup has been removed, so a tap cannot reach the scene behind it. A
                // first-time user's waiting popup is left as it is.
                if (!isFirstTime) {
                    if (hub) hub->DisableScanAnim();
                    if (_chatBackButton) _chatBackButton->onClick.Clear();
                    engine::Ref<ChatController> self = this;
                    DestroyPopup([self] {
                        if (self) self->CatchTouches(false);
                    });
                }
            }
            break;
        default:
            if (!success) {
                if (_isFinishedScanning) ShowReload(true);
                return;
            }
    }
    // StartChat filled these lists before the load ended, so they are built again now that it has
    // succeeded.
    fillConversationMessages();
    fillUserReplies();
    fillConversationMessagesFeedback(false);
    // An error popup keeps its type and, once the scan is over, leads to the reload popup despite
    // the successful load. Any other type is reset, so the next result is handled by the default
    // case.
    if (lastPopuptype != POPUPTYPE::ERROR)
        lastPopuptype = POPUPTYPE::NONE;
    else if (_isFinishedScanning)
        ShowReload(false);
}

// ---- The unserved market ----

void ChatController::StartUnservedConversation() {
    // StartChat returns before it fills the message list, so the two texts are set here, and
    // indexes 0 and 1 below refer to them.
    _ruvoConversationalMessages = {"Hello 👋",
                                   "Unfortunately, we currently don't<br>support this language in your<br>country. "
                                   "You can choose from the<br>language options below 👇"};
    SetSequence({0, 1});
    if (auto* image = Image.get()) image->raycastTarget = true;
    ShowConversationPanel();
    startConversation(true, 0.5f, false, -1);
    Track("", "auto", "welcome_conversation_start", {{"tutorial", "1"}}, true);
}

// Prefers the device's locale, then the market default, then "en-us". With "fr-ca" on the device,
// no such entry in the settings and a default of "de-de", the result is "de-de". With no settings
// loaded, the device's locale is taken as it is.
std::string ChatController::ProposedLocale() {
    auto& api = WebAPI::Instance().api;
    const RuvoSettings* settings = api && api->Settings() ? api->Settings().get() : nullptr;
    std::string device = iOSLocale::APILocale();
    if (!device.empty() && (!settings || settings->LocaleExists(device))) return device;
    if (settings && !settings->DefaultLocale.empty()) return settings->DefaultLocale;
    return "en-us";
}

void ChatController::OpenCountryChooser() {
    const std::string proposal = ProposedLocale();
    auto* settings = Settings::instance;
    // Builds the list that FlagList returns further down, where the current choice and the label
    // are looked up.
    if (settings) settings->CreateFlagList();
    CountryDropdown* dropdown = nullptr;
    if (_localeSelectorAndroid && _replyButton) {
        engine::GameObject& chooser = engine::Instantiate(*_localeSelectorAndroid, _replyButton.get());
        chooser.SetActive(true);
        selector = &chooser;
        dropdown = chooser.GetComponent<CountryDropdown>();
        // The dropdown's header supplies the label and flag that are filled at the end of this
        // method and by DrawFlag.
        if (auto* header = dropdown ? dropdown->DefaultDropdownItem() : nullptr) {
            _displayChoice = header->_label;
            _countryFlag = header->_icon;
        }
        if (auto* list = dropdown ? dropdown->Content() : nullptr) {
            // Under the chooser, one list height down, until it opens.
            list->SetAnchors({0, 0}, {1, 0});
            list->SetAnchoredPosition({list->anchoredPosition().x, -list->rect().height});
        }
        if (dropdown) dropdown->CreateDropdownItems(true);
        engine::Ref<ChatController> self = this;
        auto showMenu = [self] {
            if (self) self->ToggleVisible2();
        };
        if (dropdown) {
            // Entries, header and the chooser itself all lead to ToggleVisible2, so one handler
            // covers both opening the list and choosing from it.
            for (auto& item : dropdown->DropdownItems)
                if (auto* tap = item ? item->GetComponent<ui::Button>() : nullptr) tap->onClick.Bind(chooser, showMenu);
            if (auto* header = dropdown->DefaultDropdownItem())
                if (auto* tap = header->GetComponent<ui::Button>()) {
                    // The header's earlier handlers are removed first, so a tap on it does nothing
                    // but toggle the list.
                    tap->onClick.Clear();
                    tap->onClick.Bind(chooser, showMenu);
                }
        }
        if (auto* tap = chooser.GetComponent<ui::Button>()) tap->onClick.Bind(chooser, showMenu);
        if (auto* rect = dynamic_cast<ui::RectTransform*>(&chooser.transform())) {
            // Anchors from 0 to 1 with a width difference of 0 make the chooser as wide as the
            // reply button that holds it; the vertical anchors and height are kept.
            rect->SetAnchors({0, rect->anchorMin().y}, {1, rect->anchorMax().y});
            rect->SetSizeDelta({0, rect->sizeDelta().y});
        }
    }
    // The bare locale code is the fallback label when there are no settings or the flag list is
    // empty.
    std::string label = proposal;
    if (settings) {
        auto* hub = TilkController::instance;
        const std::string current = hub ? ToLowerAscii(hub->Locale()) : std::string();
        const auto& flags = settings->FlagList();
        if (hub) settings->_lastLocale = hub->Locale();
        if (!flags.empty()) {
            // Two different locales are looked up: the stored choice follows the hub's current
            // locale, while the label shows the proposed one.
            settings->_currentLocaleChoice = flags[static_cast<size_t>(settings->FindLocale(current))].locale;
            label = flags[static_cast<size_t>(settings->FindLocale(proposal))].label;
        }
        settings->LocaleHasChanged = true;
    }
    if (_displayChoice) _displayChoice->SetText(label);
    DrawFlag(proposal);
    OnConversationShown.Raise({ConversationShown::Kind::Chooser, -1, proposal, {}});
}

void ChatController::DrawFlag(const std::string& locale) {
    if (!_countryFlag) return;
    _countryFlag->gameObject().SetActive(true);
    const auto& api = WebAPI::Instance().api;
    // Without a picture for this locale the previous texture stays, though the flag object has
    // already been made visible.
    if (auto flag = api ? api->GetFlag(locale) : nullptr) {
        _countryFlag->texture = std::move(flag);
    }
}

void ChatController::ToggleVisible2() {
    // The chooser's list opens with the first tap and a choice closes it: the market is reloaded.
    auto* dropdown = selector ? selector->GetComponent<CountryDropdown>() : nullptr;
    if (dropdown) dropdown->ToggleVisible();
    // The dropdown's real state decides. The controller's own flag is flipped only when there is
    // no dropdown to ask.
    chooserOpen_ = dropdown ? dropdown->ContentVisible() : !chooserOpen_;
    // A tap that opened the list ends here; only the closing tap goes on to reload with the chosen
    // language and remove the chooser.
    if (chooserOpen_) return;
    if (auto* settings = Settings::instance) {
        if (settings->_displayChoice && settings->_displayChoice->text != "Choose country")
            settings->LocaleHasChanged = true;
        settings->ReloadChatSelectLanguage();
    }
    ClearConversationContainer();
    if (selector) RemoveDisabledItem(*selector);
    RetryReload2();
}

// ---- Consent ----

void ChatController::OpenPolicyPage() {
    if (auto* page = PrivacyPolicy::Instance) page->ShowPrivacyPolicy(false);
}

// Carries the consent dialogue, with n as the chosen reply. 13, 14 and 15 open the policy page and
// wait for it to close, which arrives as 16 and offers 11 (refuse) or 12 (accept). Accepting moves
// on to the terms with 21 (refuse) and 22 (accept). Other numbers are ignored.
void ChatController::ConsentReply(int n, bool comeFromWebPP) {
    switch (n) {
        case 11:
            Placeholder(n);
            FieldOut();
            _ppActive = PPTYPE::DENY;
            ScrollUpAnimation(0);
            SetSequence({24, 25, 26, 27, 28});
            startConversation(true, 1, false, 3);
            _numberOfUserRepliesButtons = {14};
            return;
        case 12:
            // Accepted on the web page, there was no tapped reply in the chat, so no placeholder
            // is made for one.
            if (!comeFromWebPP) Placeholder(n);
            FieldOut();
            _ppActive = PPTYPE::NONE;
            ScrollUpAnimation(0);
            SetSequence({51});
            startConversation(true, 0.5f, false, -1);
            _numberOfUserRepliesButtons = {21, 22};
            AcceptPolicy();
            return;
        case 13:
            Placeholder(n);
            FieldOut();
            _ppActive = PPTYPE::WAITFORCLOSEDENY;
            OpenPolicyPage();
            _numberOfUserRepliesButtons = {14};
            return;
        case 14:
            Placeholder(n);
            FieldOut();
            _ppActive = PPTYPE::WAITFORCLOSEDENY;
            startConversation(true, 0.5f, false, -1);
            OpenPolicyPage();
            return;
        case 15:
            Placeholder(n);
            FieldOut();
            _ppActive = PPTYPE::WAITFORCLOSE2;
            OpenPolicyPage();
            _numberOfUserRepliesButtons = {16};
            return;
        case 16:
            FieldOut();
            _ppActive = PPTYPE::SECONDTIME;
            SetSequence({29});
            startConversation(true, 0.5f, false, -1);
            _numberOfUserRepliesButtons = {11, 12};
            return;
        case 21:
            ScrollUpAnimation(0);
            Placeholder(n);
            FieldOut();
            if (firstTimeRejectTC) {
                _ppActive = PPTYPE::NONE;
                SetSequence({52, 53});
                startConversation(true, 0.5f, false, -1);
                _numberOfUserRepliesButtons = {21, 22};
                firstTimeRejectTC = false;
            } else {
                SetSequence({54});
                _numberOfUserRepliesButtons.clear();
                startConversation(true, 0.5f, false, -1);
            }
            return;
        case 22:
            _numberOfUserRepliesButtons.clear();
            Placeholder(n);
            FieldOut();
            // Stored before the hand-over, so a later start no longer stops at the terms question.
            AcceptTermsAndCo();
            FinishOnboarding(false);
            return;
        default:
            return;
    }
}

void ChatController::AcceptPolicy() {
    // Written under the key of the current version, the one StartChat and
    // FinishConversationStartPopups read.
    engine::PlayerPrefs::SetInt(PolicyKey(), 1);
    DestroyReplyButtons();
    _ppActive = PPTYPE::NONE;
}

void ChatController::AcceptTermsAndCo() {
    // This key carries no version, so a new policy version does not bring the terms question back
    // by itself.
    engine::PlayerPrefs::SetInt("TermsAndCo", 1);
}

void ChatController::ContinueChatAfterPolicyAccepted() {
    UserReply(12, nullptr, true);
}

void ChatController::OnClosePP() {
    // Only the two waiting states turn a closed page into reply 16. After an acceptance the state
    // is NONE, so closing the page then does not ask the question again.
    if (_ppActive != PPTYPE::WAITFORCLOSE2 && _ppActive != PPTYPE::WAITFORCLOSEDENY) return;
    DestroyReplyButtons();
    UserReply(16, nullptr, false);
}

}  // namespace zelto
