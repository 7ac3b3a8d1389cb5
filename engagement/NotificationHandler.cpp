/*
 * Counts taps of the add button until they bring up a fading prompt, and turns the answer into a
 * stored preference that decides at the next start whether push begins at once. Allowing runs
 * PushStartInit, stores 1 and hides; postponing stores 0 and hides. Both panels fade through one
 * helper, each with its own tween. The notification actions are a separate path: a public method
 * schedules its delayed counterpart by name, and that one switches a view or opens a product.
 */
#include "engagement/NotificationHandler.h"

#include "catalogue/ApiV2.h"
#include "catalogue/WebAPI.h"
#include "core/Debug.h"
#include "core/FiniteStateMachine.h"
#include "core/StringExtensions.h"
#include "core/TilkController.h"
#include "engine/Application.h"
#include "engine/PlayerPrefs.h"
#include "multiuser/RudavadOvuvivurAdaptor.h"
#include "multiuser/Signaling.h"
#include "placement/ExternalAssetController.h"
#include "platform/PushNotifications.h"
#include "ui/CanvasGroup.h"
#include "visualsearch/VisualSearch.h"

namespace zelto {
namespace {

constexpr double kFadeSeconds = 0.5;

}  // namespace

void NotificationHandler::Awake() {
    // The first component to wake keeps the slot, and OnDestroy clears it only when the one being
    // destroyed holds it.
    if (!instance) instance = this;
    // A stored 0 is a refusal, so the key's presence alone is not enough to start push.
    if (engine::PlayerPrefs::HasKey(kStoredAnswer) && engine::PlayerPrefs::GetInt(kStoredAnswer, 0) == 1)
        PushStartInit();
}

void NotificationHandler::OnDestroy() {
    if (instance == this) instance = nullptr;
}

// The keys are the strings the Invoke calls below pass, so a renamed method has to change in both
// places.
std::function<void()> NotificationHandler::ResolveMethod(std::string_view name) {
    static const engine::MethodTable<NotificationHandler> table{
        {"SwitchToVSViewNow", &NotificationHandler::SwitchToVSViewNow},
        {"SwitchToMyFavoritesViewNow", &NotificationHandler::SwitchToMyFavoritesViewNow},
        {"PlaceARProductNow", &NotificationHandler::PlaceARProductNow},
        {"OpenProductNow", &NotificationHandler::OpenProductNow}};
    return table.Bind(this, name);
}

void NotificationHandler::PlusButtonClicked() {
    // Taps in a shared session do not count.
    auto* session = RudavadOvuvivurAdaptor::instance;
    if (session && session->signaling && session->signaling->InRoom()) return;
    ++_clickCount;
    // Equality makes this fire on one tap: with the default 3, taps 1 and 2 pass by, tap 3 shows
    // the prompt and tap 4 no longer matches. The flag also covers a prompt that was already shown
    // by a direct call.
    if (_clickCount == _minTriggerCount && !_askedToShow && !engine::PlayerPrefs::HasKey(kStoredAnswer))
        ShowNotificationsUI();
}

void NotificationHandler::PushStartInit() {
    auto id = engine::Resources::LoadText("pushappid");
    // A missing setting and one of nothing but whitespace both end up empty, and the return below
    // then leaves PushStarted false.
    std::string appId = id ? std::string(StringExtensions::TrimAscii(*id)) : std::string();
    if (appId.empty()) {
        Debug::LogError()("The push service's application id is not set: push notifications stay off.");
        return;
    }
    auto& push = platform::PushNotifications::Instance();
    // The callback can come long after this call, so it holds a reference it can test instead of a
    // bare pointer.
    engine::Ref<NotificationHandler> self = this;
    push.Start(appId, "", [self](const std::string& result) {
        if (self) self->HandleNotificationOpened(result);
    });
    PushStarted = true;
    push.SetInFocusDisplay(platform::PushInFocusDisplay::Notification);
    push.SendTag("locale", TilkController::instance ? TilkController::instance->Locale() : std::string());
}

// Runs one fade on the given tween slot; a missing group is skipped, so callers need not test for
// it.
void NotificationHandler::Fade(const engine::Ref<ui::CanvasGroup>& group, float from, float to, bool deactivateAtEnd,
                               engine::Tween& tween) {
    if (!group) return;
    // A fade still running would go on writing the same alpha. If the prompt is hidden 0.2 s into
    // its fade-in, that tween is stopped, alpha is set to 1 and runs down to 0 over 0.5 s.
    tween.Kill();
    group->alpha = from;
    engine::Ref<ui::CanvasGroup> target = group;
    tween = engine::Tweens::Float(
                [target](float a) {
                    if (target) target->alpha = a;
                },
                from, to, kFadeSeconds)
                .SetTarget(*group);
    // The object has to stay active until the fade ends, or the fade-out would not be seen.
    if (deactivateAtEnd)
        tween.OnComplete([target] {
            if (target) target->gameObject().SetActive(false);
        });
}

void NotificationHandler::ShowNotificationsUI() {
    _askedToShow = true;
    if (_notificationPrompt) {
        _notificationPrompt->gameObject().SetActive(true);
        _notificationPrompt->blocksRaycasts = true;
        Fade(_notificationPrompt, 0, 1, false, promptFade_);
    }
    if (_blur) {
        _blur->gameObject().SetActive(true);
        Fade(_blur, 0, 1, false, blurFade_);
    }
}

void NotificationHandler::HideNotificationsUI() {
    if (_notificationPrompt) {
        // Input is cut before the fade starts, so a second tap during the half second does not
        // reach the buttons.
        _notificationPrompt->blocksRaycasts = false;
        Fade(_notificationPrompt, 1, 0, true, promptFade_);
    }
    Fade(_blur, 1, 0, true, blurFade_);
}

void NotificationHandler::AskForNativePermissions() {
    PushStartInit();
    // Written even when PushStartInit returned early for want of an id, so a later start with an
    // id set begins push without asking again.
    engine::PlayerPrefs::SetInt(kStoredAnswer, 1);
    HideNotificationsUI();
}

void NotificationHandler::ShowLaterNotificationsUI() {
    engine::PlayerPrefs::SetInt(kStoredAnswer, 0);
    HideNotificationsUI();
}

void NotificationHandler::HandleNotificationOpened(const std::string&) {}

// ---- Notification actions ----

void NotificationHandler::SwitchMain(const std::string& view) {
    if (auto* hub = TilkController::instance; hub && hub->FSM) hub->FSM->SwitchState(view);
}

// Walks the catalogue for the product whose GlobalProductId equals globalId and returns its
// ProductId, the key the product calls take. Without a catalogue or a match the result is empty,
// which both callers take as nothing to do.
std::string NotificationHandler::FindProductKey() const {
    const auto& api = WebAPI::Instance().api;
    if (!api) return {};
    for (const auto& product : api->ProductDictionary().Values())
        if (product && product->GlobalProductId == globalId) return product->ProductId;
    return {};
}

void NotificationHandler::SwitchToVSView() {
    // The wait is _standartDelay, 3 s by default, and the name is looked up in ResolveMethod.
    Invoke("SwitchToVSViewNow", _standartDelay);
}

void NotificationHandler::SwitchToMyFavoritesView() {
    Invoke("SwitchToMyFavoritesViewNow", _standartDelay);
}

void NotificationHandler::PlaceARProduct() {
    Invoke("PlaceARProductNow", _standartDelay);
}

void NotificationHandler::OpenProduct() {
    Invoke("OpenProductNow", _standartDelay);
}

void NotificationHandler::OpenHighlight() {}

void NotificationHandler::SwitchToProdView() {
    SwitchMain("ProductView");
}

void NotificationHandler::PlaceARProductNow() {
    std::string key = FindProductKey();
    if (!key.empty() && ExternalAssetController::instance)
        ExternalAssetController::instance->ProductSelectedFromMenu(key, CATEGORYTYPE::NONE);
}

void NotificationHandler::OpenProductNow() {
    std::string key = FindProductKey();
    if (!key.empty() && VisualSearch::Instance) VisualSearch::Instance->OpenProductView(key, nullptr, false, false);
}

}  // namespace zelto
