/*
 * Runs the scan that comes before shared anchor work and reports its end through a static
 * completion slot. Enter resets the scan, subscribes to its events and branches on the static scan
 * method: the host and guest ray scans report when the floor scan finishes, while the server
 * method reports on entry and leaves its panel up until the guest anchor arrives. A finished scan
 * passes a short timer and the action queue, and an entry counter drops results from an earlier
 * visit. Leave ends the tweens and subscriptions and fades the content out.
 */
#include "multiuser/MultizeltoScanningView.h"

#include "catalogue/LanguageController.h"
#include "core/AnimationAndSound.h"
#include "core/Buttons.h"
#include "core/FiniteStateMachine.h"
#include "core/PressHandler.h"
#include "core/TilkController.h"
#include "core/UIController.h"
#include "engagement/ChatController.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "multiuser/MultizeltoModel.h"
#include "multiuser/RudavadOvuvivurAdaptor.h"
#include "ui/CanvasGroup.h"
#include "ui/Slider.h"

namespace zelto {

namespace {

// Without a language controller the key itself is shown, so a message is never blank for that
// reason.
std::string Translate(const std::string& key) {
    auto* language = LanguageController::Instance();
    return language ? language->GetTranslation(key) : key;
}

// Looked up on each call instead of being cached; a missing hub, button or animation gives null,
// and the callers then skip the button.
AnimationAndSound* CloseButton() {
    auto* buttons = TilkController::instance ? TilkController::instance->ButtonScript() : nullptr;
    auto* press = buttons ? buttons->GetButtonByPressHandler(BUTTONENUM::CLOSE_MULTIZELTO) : nullptr;
    return press ? press->GetComponent<AnimationAndSound>() : nullptr;
}

bool InSetup() {
    auto* hub = TilkController::instance;
    return hub && hub->FSM && hub->FSM->IsCurrentState("RudavadOvuvivurView");
}

}  // namespace

void MultizeltoScanningView::Init() {
    State::Init();
    // Enter fades from the current alpha, so zero here makes the first fade begin fully
    // transparent.
    if (scanningViewContent) scanningViewContent->alpha = 0;
    if (flatPack) flatPack->SetActive(false);
}

float MultizeltoScanningView::SliderValue() const {
    return slider ? slider->value() : 0.f;
}

void MultizeltoScanningView::SetSlider(float value) {
    if (slider) slider->SetValue(value);
}

void MultizeltoScanningView::Enter(State* oldState, const std::string& otherFSMState) {
    engine::PlatformLog::Log("MultizeltoScanningView ENTER");
    State::Enter(oldState, otherFSMState);
    // Marks a new visit. Callbacks keep the number they started with, and a difference shows that
    // the view was left and entered again.
    ++entry_;
    // A fade-out from the last visit may still be running; left alone, it would pull the alpha
    // down against the new fade and then switch the content off.
    contentFade_.Kill();
    if (scanningViewContent) {
        engine::Ref<ui::CanvasGroup> content = scanningViewContent;
        contentFade_ = engine::Tweens::Float(
                           [content](float a) {
                               if (content) content->alpha = a;
                           },
                           content->alpha, 1.f, kFadeSeconds)
                           .SetDelay(kFadeSeconds)
                           .OnStart([content] {
                               if (content) content->gameObject().SetActive(true);
                           });
    }
    SetSlider(0.1f);
    if (auto* close = CloseButton()) close->AnimateIn(true);
    auto& model = App::instance().GetModel<MultizeltoModel>();
    // The chat's reset message depends on the role: guests are told to align views, while HOST and
    // DISCONNECTED get the waiting text. Leave clears it again so it does not stay for other
    // scans.
    if (auto* chat = ChatController::instance)
        chat->OverloadedResetScanMessage = Translate(
            model.connectMode == CONNECT_MODE::GUEST ? "furnish_together_align_views" : "scanning_wait_description");
    if (UIController::instance) UIController::instance->CloseAllViews();
    auto* scan = ScanningController::instance;
    if (scan) scan->ResetScan(false);
    if (auto* buttons = TilkController::instance ? TilkController::instance->ButtonScript() : nullptr)
        buttons->HideAll();
    if (scan) {
        scan->SetIsRelocalizing(true);
        scan->SetCurrentState(SCANNINGSTATE::NONE);
    }
    sliderTween_.Kill();
    scanState_ = ScanningController::OnScanState.Subscribe([this](SCANNINGSTATE s) { DisableScanAnim(s); });

    switch (isServerARkit2) {
        // The host scan hides the slider object, but progress events still move its value through
        // OnAdvScanProgress.
        case SCANNINGMETHOD::HOST:
            if (slider) slider->gameObject().SetActive(false);
            scanProgress_ =
                ScanningController::OnAdvanceScanProgress.Subscribe([this](float p) { OnAdvScanProgress(p); });
            if (showGhostFlatpack && flatPack) flatPack->SetActive(false);
            if (scan) {
                scan->SetupAdvScan(true, 1, 0.5f, 2);
                scan->StartOnboardinScanning(
                    false, [this] { OnScanFinished(); }, true, SCANNINGSTATE::ONBOARDING);
            }
            break;
        case SCANNINGMETHOD::NONE:
            if (slider) slider->gameObject().SetActive(false);
            scanProgress_ =
                ScanningController::OnAdvanceScanProgress.Subscribe([this](float p) { OnAdvScanProgress(p); });
            if (showGhostFlatpack && flatPack) flatPack->SetActive(false);
            if (scan) {
                // The ray check, as the host's: the world-map progress never advances on this platform, so
                // the guest's scan would never end.
                scan->SetupAdvScan(true, 1, 0.3f, 2);
                scan->ToggleScanVisualFeedback(false, true);
                scan->StartOnboardinScanning(
                    false, [this] { OnScanFinished(); }, true, SCANNINGSTATE::ONBOARDING);
            }
            break;
        // No floor scan is started here. The slider runs from 0.1 to 1 over 15 s as a timed
        // display that measures no real progress.
        case SCANNINGMETHOD::ARKITSERVER: {
            if (slider) slider->gameObject().SetActive(true);
            if (showGhostFlatpack && flatPack) flatPack->SetActive(true);
            engine::Ref<ui::Slider> s = slider;
            sliderTween_ = engine::Tweens::Float(
                [s](float v) {
                    if (s) s->SetValue(v);
                },
                0.1f, 1.f, 15);
            // For this method the completion is handed over on entry, so the session flow can go
            // on while the panel is showing. It is copied from the slot first, so a later change
            // of the slot does not affect the queued call.
            if (auto complete = OnScanningComplete) {
                if (TilkController::instance)
                    TilkController::instance->AddAction(complete);
                else
                    complete();
            }
            // The static callback holds this view, which is why Leave clears it before anything
            // else.
            RudavadOvuvivurAdaptor::OnARKitGuestAnchor = [this] {
                sliderTween_.Kill();
                FadeOut();
            };
            break;
        }
    }
}

void MultizeltoScanningView::OnScanFinished() {
    // Entry and role are captured when the scan ends, because both the counter and the static
    // method can change during the 0.1 s wait or while the step is queued.
    uint64_t entry = entry_;
    bool guest = isServerARkit2 == SCANNINGMETHOD::NONE;
    engine::Engine::Current().timers().After(0.1, [this, entry, guest, alive = alive_] {
        if (!*alive) return;
        if (!InSetup()) {
            engine::PlatformLog::Log(
                "MultizeltoScanningView: no longer in RudavadOvuvivurView so don't resolve normal flow");
            return;
        }
        auto step = [this, entry, guest, alive] {
            if (!*alive) return;
            // A scan of an entry that was left since reports nothing.
            auto* fsm = FSM();
            // If the scan ended in entry 3 and the view was left and entered again, entry_ is 4
            // and the step stops. The current-state test covers a view that was left without
            // coming back.
            if (entry != entry_ || !fsm || fsm->getCurrentState() != this) return;
            if (guest)
                if (auto* scan = ScanningController::instance) scan->ToggleScanVisualFeedback(false, true);
            if (auto complete = OnScanningComplete)
                complete();
            else
                engine::PlatformLog::Log(
                    "MultizeltoScanningView: no longer in RudavadOvuvivurView so don't resolve normal flow");
        };
        if (TilkController::instance)
            TilkController::instance->AddAction(step);
        else
            step();
    });
}

// The state passed in is not used; each scan-state event gives the same result. The role comes
// from the model, not from the scan method, and DISCONNECTED shows neither animation.
void MultizeltoScanningView::DisableScanAnim(SCANNINGSTATE) {
    if (TilkController::instance) TilkController::instance->DisableScanAnim();
    auto mode = App::instance().GetModel<MultizeltoModel>().connectMode;
    if (mode == CONNECT_MODE::GUEST) {
        if (guestAnimationParent) guestAnimationParent->SetActive(true);
        if (guestAnimation) guestAnimation->gameObject().SetActive(true);
    } else if (mode == CONNECT_MODE::HOST) {
        if (hostAnimationParent) hostAnimationParent->SetActive(true);
        if (hostAnimation) hostAnimation->gameObject().SetActive(true);
    }
}

// Each event replaces the running tween and starts from the value on screen, so the bar does not
// jump. Going from 0.1 to 0.4 it stands near 0.25 halfway through; a new progress of 0.6 then
// moves it from 0.25 to 0.6 over a fresh 0.25 s.
void MultizeltoScanningView::OnAdvScanProgress(float progress) {
    sliderTween_.Kill();
    engine::Ref<ui::Slider> s = slider;
    sliderTween_ = engine::Tweens::Float(
                       [s](float v) {
                           if (s) s->SetValue(v);
                       },
                       SliderValue(), progress, 0.25)
                       .SetEase(engine::Ease::InOutExpo);
}

void MultizeltoScanningView::Leave(State* newState) {
    RudavadOvuvivurAdaptor::OnARKitGuestAnchor = nullptr;
    sliderTween_.Kill();
    engine::PlatformLog::Log("MultizeltoScanningView LEAVE");
    scanState_.Disconnect();
    if (hostAnimation) hostAnimation->DeActivate();
    if (guestAnimation) guestAnimation->DeActivate();
    State::Leave(newState);
    if (isServerARkit2 != SCANNINGMETHOD::ARKITSERVER) scanProgress_.Disconnect();
    if (auto* close = CloseButton()) close->AnimateOut();
    FadeOut();
    if (auto* chat = ChatController::instance) {
        chat->DestroyAllPopups(nullptr);
        chat->OverloadedResetScanMessage.clear();
    }
}

// Can run twice, once when the guest anchor arrives and again from Leave: the second call replaces
// the first fade and continues from the alpha reached. The object is switched off only when the
// fade completes.
void MultizeltoScanningView::FadeOut() {
    contentFade_.Kill();
    if (!scanningViewContent) return;
    engine::Ref<ui::CanvasGroup> content = scanningViewContent;
    contentFade_ = engine::Tweens::Float(
                       [content](float a) {
                           if (content) content->alpha = a;
                       },
                       content->alpha, 0.f, kFadeSeconds)
                       .OnComplete([content] {
                           if (content) content->gameObject().SetActive(false);
                       });
}

}  // namespace zelto
