#include "engagement/ChatController.h"

#include "ar/ScanningController.h"
#include "ar/Travlox.h"
#include "catalogue/LanguageController.h"
#include "catalogue/WebAPI.h"
#include "core/Debug.h"
#include "core/SoundManager.h"
#include "core/SplashBehaviour.h"
#include "core/TilkController.h"
#include "engine/PlayerPrefs.h"
#include "ui/Image.h"

#include <string_view>
#include <utility>

namespace zelto {

void ChatController::Awake() {
    if (instance && instance != this) {
        Debug::LogError()("Only one instance of this class is allowed.");
        return;
    }
    instance = this;
}

void ChatController::OnDestroy() {
    if (instance == this) instance = nullptr;
}

std::function<void()> ChatController::ResolveMethod(std::string_view name) {
    static const engine::MethodTable<ChatController> table{
        {"FadeTimedPopup", &ChatController::FadeTimedPopup},
        {"EnableScreenButtons", &ChatController::EnableScreenButtons}};
    return table.Bind(this, name);
}

void ChatController::CatchTouches(bool on) {
    if (Image) Image->raycastTarget = on;
}

PopupMessage* ChatController::CreateNewPopup(const std::string& message, POPUPTYPE popupType, bool raycast,
                                             std::function<void()> callback) {
    if (popup_ || message.starts_with("#MISSING#")) return nullptr;
    // The timing marker says how long the bubble stays; it is not part of the text shown.
    std::string shown = message;
    double fadeAfter = 0;
    for (auto [marker, seconds] : {std::pair{":EX2TIMED", 10.0}, {":EXTIMED", 6.0}, {":TIMED", 3.0}}) {
        if (shown.ends_with(marker)) {
            shown.resize(shown.size() - std::string_view(marker).size());
            fadeAfter = seconds;
            break;
        }
    }
    popup_ = std::make_shared<PopupMessage>(shown);
    popup_->type = popupType;
    popup_->callback = std::move(callback);
    CatchTouches(raycast);

    if (fadeAfter > 0) Invoke("FadeTimedPopup", popup_->callback ? 3 : fadeAfter);
    OnBubbleShown.Raise(shown);

    if (SoundManager::instance) {
        auto sound = message.find("Hello") != std::string::npos ? SoundManager::SoundType::ChatHello
                                                                : SoundManager::SoundType::ChatGeneric;
        SoundManager::instance->PlaySound(sound, 1, 1, 0.3f);
    }
    return popup_.get();
}

void ChatController::FadeTimedPopup() {
    if (!popup_) return;
    auto popup = std::move(popup_);
    CatchTouches(false);
    popup->FadeAndDestroy(popup->callback);
}

void ChatController::DestroyPopup(std::function<void()> onFinishDestroy) {
    CancelInvoke();
    if (!popup_) {
        CatchTouches(false);
        if (onFinishDestroy) onFinishDestroy();
        return;
    }
    auto popup = std::move(popup_);
    CatchTouches(false);
    popup->FadeAndDestroy(onFinishDestroy);
}

void ChatController::DestroyAllPopups(std::function<void()> onFinishDestroy) {
    DestroyPopup(std::move(onFinishDestroy));
}

void ChatController::DestroyPopUpImmediate() {
    CancelInvoke();
    if (popup_) popup_->FadeAndDestroy(nullptr);
    popup_.reset();
    CatchTouches(false);
}

void ChatController::OnClickBackground() {
    if (!popup_ || popup_->type == POPUPTYPE::CANNOTCLICK) return;
    if (popup_->type == POPUPTYPE::ERROR) {
        auto* hub = TilkController::instance;
        if (hub && hub->splash) hub->splash->StartDownloadProducts();
        return;
    }
    DestroyPopup(nullptr);
}

void ChatController::ShowReload(bool active) {
    auto* hub = TilkController::instance;
    if (hub && hub->FallBackLoadLang()) return;
    if (hub && hub->splash) hub->splash->ResetTimerFinished();
    if (active) {
        auto* languages = LanguageController::Instance();
        std::string text = languages ? languages->GetTranslation("popup_message_9") : "popup_message_9";
        CreateNewPopup(text, POPUPTYPE::ERROR, true, nullptr);
        if (hub) {
            hub->DisableButtons();
            hub->ShowReloadButton(true);
        }
    } else {
        if (hub) hub->ShowReloadButton(false);
        Invoke("EnableScreenButtons", 1);
    }
}

void ChatController::AcceptPolicy() {
    auto& api = WebAPI::Instance().api;
    int version = api && api->Settings() ? api->Settings()->PrivacyPolicyVersion : 0;
    engine::PlayerPrefs::SetInt("PrivacyPolicy" + std::to_string(version), 1);
}

void ChatController::StartChat() {
    if (auto* ar = Travlox::Instance; ar && !ar->SessionStarted()) ar->StartSession();
    if (auto* scan = ScanningController::instance)
        scan->StartOnboardinScanning(false, nullptr, false, SCANNINGSTATE::ONBOARDING);
    auto* hub = TilkController::instance;
    if (hub && hub->FSM) hub->FSM->SwitchState("LiveView");
}

void ChatController::EnableScreenButtons() {
    if (TilkController::instance) TilkController::instance->EnableButtons(false);
}

}  // namespace zelto
