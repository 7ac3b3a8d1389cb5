/*
 * Turns load progress into a rising percentage, an error text or the fade-out of the splash. While
 * enabled it listens to the API's progress event, and each value goes through FillBar. A value of
 * 1 or more starts FadeOutLogo, whose tween ends in FadeOutScreen, and that hands over to the chat
 * and finally deactivates the object. Negative values use up retryCount before an error appears.
 */
#include "core/SplashLogoBehaviour.h"

#include "catalogue/ApiV2.h"
#include "catalogue/LanguageController.h"
#include "core/Debug.h"
#include "core/FiniteStateMachine.h"
#include "core/ReloadFromSettingsView.h"
#include "core/TilkController.h"
#include "engagement/ChatController.h"
#include "engine/Log.h"
#include "engine/NetworkReachability.h"
#include "engine/Tween.h"
#include "ui/Graphic.h"
#include "ui/Image.h"
#include "ui/Text.h"

namespace zelto {
namespace {

void SetAlpha(ui::Graphic* g, float alpha) {
    if (g) g->color.a = alpha;
}

bool Shown(const ui::Graphic* g) {
    return g && g->gameObject().activeSelf();
}

void Show(ui::Graphic* g, bool on) {
    if (g) g->gameObject().SetActive(on);
}

std::string Translation(const std::string& key) {
    auto* languages = LanguageController::Instance();
    return languages ? languages->GetTranslation(key) : "#MISSING#" + key;
}

}  // namespace

void SplashLogoBehaviour::Awake() {
    instance = this;
}

void SplashLogoBehaviour::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void SplashLogoBehaviour::OnEnable() {
    percentagesLoaded = 0;
    retryCount = 1;
    fadeInCompleted = false;
    fadeOutStarted = false;
    Show(errorMsg.get(), false);
    Show(progressBar.get(), true);
    engine::Ref<SplashLogoBehaviour> self(this);
    progress_ = ApiV2::OnProgress.Subscribe([self](float to) {
        if (self) self->FillBar(to);
    });
    SetAlpha(GetComponent<ui::Image>(), 1);
    // The logo is almost opaque from the start; the tween mainly measures logoFadeInTime, after
    // which fadeInCompleted is set.
    engine::Tweens::Float(
        [self](float v) {
            if (self) self->SetAlphas(v);
        },
        0.99f, 1.0f, logoFadeInTime)
        .SetId("fadeinlogo")
        .SetTarget(*this)
        .OnComplete([self] {
            if (self) self->fadeInCompleted = true;
        });
    if (_reportBugButton) _reportBugButton->SetActive(false);
}

void SplashLogoBehaviour::OnDisable() {
    engine::PlatformLog::Log("Disabling splash");
    progress_.Disconnect();
}

void SplashLogoBehaviour::FillBar(float to) {
    engine::Ref<SplashLogoBehaviour> self(this);
    // Each new value restarts the animation from 0, so the previous tween must go or both would
    // drive the percentage.
    engine::Tweens::Kill("fillbar");
    engine::Tweens::Float(
        [self](float v) {
            if (self) self->UpdatePercentage(v);
        },
        0, to, loadingBarTime)
        .SetId("fillbar")
        .SetEase(engine::Ease::OutBack)
        .SetTarget(*this);

    bool reachable = engine::Network::IsReachable();
    // Being offline skips the tolerance for failures, so the error shows at once. Otherwise the
    // count runs 1, 0, -1 over two silent failures and the third shows the error.
    if (to < 0 && !reachable) retryCount = -1;
    if (to >= 1) {
        retryCount = 1;
        // Progress may report completion more than once, and the flag keeps a second fade from
        // starting.
        if (!fadeOutStarted) {
            // If the fade-in is still running, the wait is longer by logoFadeOutTime: 1.5 seconds
            // instead of 1 with the default settings.
            StartCoroutine(FadeOutLogo(fadeInCompleted ? fadeInLogoDelayTime : fadeInLogoDelayTime + logoFadeOutTime));
            fadeOutStarted = true;
        }
    } else if (to < 0) {
        if (retryCount < 0) {
            ShowErrorMsg(reachable ? "splash_no_server" : "splash_no_internet_2");
            if (ShowGetInTouch && reachable) {
                Show(progressBar.get(), false);
                if (_reportBugButton) _reportBugButton->SetActive(true);
            }
        } else {
            --retryCount;
        }
    }
}

void SplashLogoBehaviour::UpdatePercentage(float value) {
    // Truncates to whole per cent, so 0.567 gives 56. Values not above the highest so far are
    // ignored, which hides the restart from 0, and the easing's overshoot, such as 1.055, is shown
    // as 100%.
    int p = static_cast<int>(value * 100);
    if (p <= percentagesLoaded) return;
    percentagesLoaded = p;
    if (progressInPercentages) progressInPercentages->SetText(p > 100 ? "100%" : std::to_string(p) + "%");
}

void SplashLogoBehaviour::ShowErrorMsg(const std::string& key) {
    if (!errorMsg) return;
    errorMsg->SetText(Translation(key));
    Show(errorMsg.get(), true);
}

void SplashLogoBehaviour::ShowMaintenanceText(const std::string& text) {
    if (!maintenanceMsg) return;
    maintenanceMsg->SetText(text);
    Show(maintenanceMsg.get(), true);
}

void SplashLogoBehaviour::SetAlphas(float alpha) {
    SetAlpha(logo.get(), alpha);
    // The bar joins the fade only after FadeOutLogo has set filled, so the fade-in leaves it
    // alone.
    if (filled) SetAlpha(progressBar.get(), alpha);
    if (Shown(maintenanceMsg.get())) SetAlpha(maintenanceMsg.get(), alpha);
    if (Shown(errorMsg.get())) SetAlpha(errorMsg.get(), alpha);
}

engine::Routine SplashLogoBehaviour::FadeOutLogo(float wait) {
    // The flag is set after the wait, just before the tween that needs it.
    co_await engine::WaitForSeconds(wait);
    filled = true;
    engine::Ref<SplashLogoBehaviour> self(this);
    engine::Tweens::Float(
        [self](float v) {
            if (self) self->SetAlphas(v);
        },
        1, 0, logoFadeOutTime)
        .SetId("fadeoutlogo")
        .SetDelay(0.1)
        .SetTarget(*this)
        .OnComplete([self] {
            if (self) self->FadeOutScreen();
        });
}

void SplashLogoBehaviour::FadeOutScreen() {
    engine::Tweens::Kill("fadeoutlogo");
    engine::Ref<SplashLogoBehaviour> self(this);
    engine::Ref<ui::Image> background(GetComponent<ui::Image>());
    Show(progressInPercentages.get(), false);
    // The background fades separately, after the logo. The chat is started from OnStart, so it is
    // already active beneath the fading picture.
    engine::Tweens::Float([background](float v) { SetAlpha(background.get(), v); }, 1, 0, screenFadeTime)
        .SetTarget(*this)
        .OnStart([self] {
            if (self) self->HandOverToChat();
        })
        .OnComplete([self] {
            if (!self) return;
            Show(self->progressInPercentages.get(), false);
            self->gameObject().SetActive(false);
        });
}

// The chat object is activated in either case, before StartChat is called on it; an AR reset only
// skips the start of the conversation. Without a hub or reload view no reset is assumed.
void SplashLogoBehaviour::HandOverToChat() {
    if (_chatController) _chatController->gameObject().SetActive(true);
    bool executeARReset = false;
    auto* hub = TilkController::instance;
    if (hub && hub->FSM) {
        if (auto* reload = hub->FSM->GetState<ReloadFromSettingsView>()) executeARReset = reload->ExecuteARReset;
    }
    Debug::Log()(std::string("STARTCHAT EXECTUREARRESET: ") + (executeARReset ? "True" : "False"));
    if (!executeARReset && _chatController) _chatController->StartChat();
}

}  // namespace zelto
