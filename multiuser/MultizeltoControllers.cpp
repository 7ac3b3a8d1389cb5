/*
 * Routes button and code messages through the multi-user set-up and brings the app back to the
 * live view when it ends. The main machine, reached through TilkController, holds the set-up as a
 * single view, while the controllers' own FSM fields step through the panels inside it. Session
 * work goes to the adaptor; the role and room are read from the shared model. Shutting down,
 * clearing the blur and switching both machines go together: leaving the set-up's main view also
 * sends the inner machine to its empty view and takes the common background out.
 */
#include "ar/RoomController.h"
#include "ar/ScanningController.h"
#include "catalogue/ApiV2.h"
#include "catalogue/RuvoSettings.h"
#include "catalogue/WebAPI.h"
#include "core/AnimationAndSound.h"
#include "core/Buttons.h"
#include "core/FiniteStateMachine.h"
#include "core/PressHandler.h"
#include "core/TilkController.h"
#include "core/UIController.h"
#include "engagement/ChatController.h"
#include "engagement/CoachMarksController.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "multiuser/MPConnectedView.h"
#include "multiuser/MPScanningView.h"
#include "multiuser/MPUIController.h"
#include "multiuser/MultiZelto.h"
#include "multiuser/MultizeltoCloudAnchorController.h"
#include "multiuser/MultizeltoCloudAnchorUIController.h"
#include "multiuser/MultizeltoModel.h"
#include "multiuser/MultizeltoViews.h"
#include "multiuser/RudavadOvuvivurAdaptor.h"
#include "multiuser/RudavadOvuvivurView.h"
#include "multiuser/SyncedState.h"
#include "platform/Haptics.h"
#include "ui/CanvasGroup.h"
#include "ui/RawImage.h"

#include <algorithm>
#include <charconv>

namespace zelto {

namespace {

MultizeltoModel& Model() {
    return App::instance().GetModel<MultizeltoModel>();
}

// Null until TilkController has an instance with a machine, so callers check the result;
// SwitchMain turns a null into no switch at all.
FiniteStateMachine* MainFSM() {
    auto* hub = TilkController::instance;
    return hub ? hub->FSM.get() : nullptr;
}

void SwitchMain(const std::string& view) {
    if (auto* fsm = MainFSM()) fsm->SwitchState(view);
}

// The adaptor's own signaling wins over the global instance. The result may still be null when
// neither exists, which InRoom reads as not being in a room.
Signaling* Hub() {
    auto* adaptor = RudavadOvuvivurAdaptor::instance;
    if (adaptor && adaptor->signaling) return adaptor->signaling.get();
    return Signaling::instance;
}

bool InRoom() {
    auto* hub = Hub();
    return hub && hub->InRoom();
}

// An empty name stands for no machine or no state. Handlers compare it with fixed names, so a
// match also proves that the machine pointer is set and may be used in that branch.
std::string CurrentName(FiniteStateMachine* fsm) {
    return fsm && fsm->CurrentState ? std::string(fsm->CurrentState->TypeName()) : std::string();
}

std::string PreviousName(FiniteStateMachine* fsm) {
    return fsm && fsm->PreviousState ? std::string(fsm->PreviousState->TypeName()) : std::string();
}

// A press sends its extra texts; code sends typed values. A blur flag may come either way.
std::optional<bool> ReadFlag(const NotifyData& data) {
    // Only the first value is read, and the pointer form of any_cast gives null on a type mismatch
    // instead of throwing. A text such as "1" or "TRUE" matches none of the four spellings and
    // gives no value, so the blur message is ignored rather than taken as false.
    if (data.empty()) return std::nullopt;
    if (auto* b = std::any_cast<bool>(&data[0])) return *b;
    if (auto* s = std::any_cast<std::string>(&data[0])) {
        if (*s == "true" || *s == "True") return true;
        if (*s == "false" || *s == "False") return false;
    }
    return std::nullopt;
}

// Accepts the first value as std::string or as a non-null const char*, since a literal put into
// std::any is held as a pointer and not as a string. Other types, such as an int, give no value.
std::optional<std::string> ReadText(const NotifyData& data) {
    if (data.empty()) return std::nullopt;
    if (auto* s = std::any_cast<std::string>(&data[0])) return *s;
    if (auto* c = std::any_cast<const char*>(&data[0]); c && *c) return std::string(*c);
    return std::nullopt;
}

}  // namespace

// ---- MultizeltoCloudAnchorUIController ----

void MultizeltoCloudAnchorUIController::Awake() {
    // The first instance keeps the slot; OnDestroy clears it only for its holder, so destroying a
    // second copy leaves the first reachable.
    if (!instance) instance = this;
    App::instance().RegisterController(App::IdOf(*this), this);
    if (UIController::instance && rectFT) UIController::instance->ProcessRectForIPad(rectFT.get());
}

void MultizeltoCloudAnchorUIController::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void MultizeltoCloudAnchorUIController::Start() {
    if (!FSM) FSM = GetComponent<FiniteStateMachine>();
    downloadFinished_ = ApiV2::OnDownloadFinished.Subscribe([this](bool ok) { OnCatalogueLoaded(ok); });
}

// A failed load returns before anything is touched, so the buttons keep their last state. After a
// good load, a market without settings counts as disabled.
void MultizeltoCloudAnchorUIController::OnCatalogueLoaded(bool ok) {
    if (!ok) return;
    auto* api = WebAPI::Instance().api.get();
    const auto* market = api && api->Settings() ? api->Settings()->GetSettingLocale() : nullptr;
    bool enabled = market && market->MultizeltoEnabled;
    if (auto* buttons = TilkController::instance ? TilkController::instance->ButtonScript() : nullptr) {
        auto* multi = buttons->GetButtonByPressHandler(BUTTONENUM::MULTIZELTO);
        auto* favorites = buttons->GetButtonByPressHandler(BUTTONENUM::MYFAVORITES);
        if (multi) multi->gameObject().SetActive(enabled);
        auto animationOf = [](PressHandler* p) -> AnimationAndSound* {
            if (!p) return nullptr;
            return p->GetComponent<AnimationAndSound>();
        };
        // Exactly one of the two buttons is meant for the list: with the feature on, multi-user
        // goes in and favourites comes out; with it off, the reverse. Either pointer may be null
        // and is then skipped on its own.
        AnimationAndSound* in = animationOf(enabled ? multi : favorites);
        AnimationAndSound* out = animationOf(enabled ? favorites : multi);
        auto& list = buttons->_nonFloating;
        // The catalogue can load more than once, so the button is added only when the list lacks
        // it; otherwise each load would append another entry.
        if (in && std::none_of(list.begin(), list.end(), [&](const auto& a) { return a.get() == in; }))
            list.emplace_back(in);
        if (out)
            list.erase(std::remove_if(list.begin(), list.end(), [&](const auto& a) { return a.get() == out; }),
                       list.end());
    }
    if (auto* marks = gameObject().scene().FindObjectOfType<CoachMarksController>(true))
        marks->ToggleRudavadOvuvivur(enabled);
    // A running session does not outlive a catalogue reload, even when the new market still allows
    // the feature.
    if (InRoom()) {
        engine::PlatformLog::Log("Probably reloading locale and Furnish together was active. Forcing shutdown now..");
        if (auto* adaptor = RudavadOvuvivurAdaptor::instance) adaptor->Shutdown();
    }
}

void MultizeltoCloudAnchorUIController::OnNotify(BUTTONENUM path, const NotifyData& data) {
    auto* adaptor = RudavadOvuvivurAdaptor::instance;
    auto& model = Model();
    switch (path) {
        case BUTTONENUM::CLOSEBUTTON:
            if (RoomController::instance) RoomController::instance->ClearRoom();
            FinishUpMultizelto();
            break;
        case BUTTONENUM::MULTIZELTO:
            if (adaptor) adaptor->InitMultizelto();
            break;
        case BUTTONENUM::MULTIZELTO_NEED_HELP:
            if (FSM) FSM->SwitchState("MultizeltoHelpView");
            break;
        case BUTTONENUM::MULTIZELTO_SWITCH_TO_LIVEVIEW:
            SwitchMain("LiveView");
            break;
        case BUTTONENUM::MULTIZELTO_WANTS_DECORATE: {
            platform::Haptics::Instance().TriggerImpact(platform::HapticImpact::Medium);
            if (!adaptor) break;
            // Without a stored room an empty one is passed on. Only GUEST takes the client path;
            // HOST and DISCONNECTED both start host placement.
            Signaling::Room room = model.currentRoomState.value_or(Signaling::Room{});
            if (model.connectMode == CONNECT_MODE::GUEST)
                adaptor->StartClientAnchorPlacement(room);
            else
                adaptor->StartHostAnchorPlacement(room);
            break;
        }
        case BUTTONENUM::MULTIZELTO_TRYAGAIN:
            // The handler is copied out of its static slot first, so it can replace or clear that
            // slot while it runs.
            if (auto retry = MultizeltoConnectionProblem::ViewModel::OnTryAgainClick) retry();
            break;
        case BUTTONENUM::MULTIZELTO_BLUR:
            if (auto flag = ReadFlag(data)) Blur(*flag);
            break;
        case BUTTONENUM::MULTIZELTO_CLICK_BLUR:
            if (auto* chat = ChatController::instance) chat->DestroyAllPopups(nullptr);
            Blur(false);
            SwitchMain("LiveView");
            break;
        default:
            break;
    }
}

// A repeated request for the same state returns at once and leaves a running fade alone. The flag
// changes even without a blur layer, so ShowingBlur follows the request and not what is on screen.
void MultizeltoCloudAnchorUIController::Blur(bool show) {
    if (show == _showingBlur) return;
    _showingBlur = show;
    blurFade_.Kill();
    if (!_blurCanvas) return;
    engine::Ref<ui::CanvasGroup> layer = _blurCanvas;
    // Starting from the present alpha lets a reversal continue without a jump: a hide that has
    // come down to 0.4 is followed by a show from 0.4 to 1.
    float from = layer->alpha;
    if (show) layer->gameObject().SetActive(true);
    // Showing starts at once and takes 0.3 s. Hiding waits 0.25 s and then fades for 0.3 s, so the
    // layer is switched off about 0.55 s after the request; switching it off earlier would cut the
    // fade short.
    blurFade_ = engine::Tweens::Float(
                    [layer](float a) {
                        if (layer) layer->alpha = a;
                    },
                    from, show ? 1.f : 0.f, kBlurFadeSeconds)
                    .SetDelay(show ? 0 : kBlurHideDelaySeconds)
                    .OnComplete([layer, show] {
                        if (layer && !show) layer->gameObject().SetActive(false);
                    });
}

// Ends the set-up but keeps the session: unlike CloseMP it never calls Shutdown. Product syncing
// is allowed first and the room is resynced last, after the views have changed and the anchor
// model is hidden.
void MultizeltoCloudAnchorUIController::FinishUpMultizelto() {
    auto* hub = Hub();
    if (hub) hub->canSyncProducts = true;
    SwitchMain("LiveView");
    if (FSM) FSM->SwitchState("MultizeltoEmptyView");
    if (TilkController::instance) TilkController::instance->Blur(false, false);
    if (auto* adaptor = RudavadOvuvivurAdaptor::instance; adaptor && adaptor->anchorController)
        adaptor->anchorController->HideAnchorModel();
    if (hub) hub->ResyncRoom();
}

// ---- MPUIController ----

void MPUIController::Awake() {
    if (!instance) instance = this;
    App::instance().RegisterController(App::IdOf(*this), this);
    // A second controller is registered under id 1 and given this machine, so it can check which
    // view came before when a close or continue arrives.
    App::instance().RegisterController(1, std::make_shared<MinimizeFTController>(FSM.get()));
}

void MPUIController::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void MPUIController::Start() {
    interrupt_ = ScanningController::OnInterruptEvent.Subscribe(
        [this](bool roomHasProducts, std::function<void()> minimize) { OnInterrupt(roomHasProducts, minimize); });
}

// Outside a room the minimise callback runs immediately. Inside one it is stored, the session is
// shut down and the unaligned view is shown; the callback then waits until CLOSE_MULTIZELTO
// arrives on that view.
void MPUIController::OnInterrupt(bool, std::function<void()> minimize) {
    if (!InRoom()) {
        if (minimize) minimize();
        return;
    }
    cachedInterruptCallback = std::move(minimize);
    if (auto* adaptor = RudavadOvuvivurAdaptor::instance) adaptor->Shutdown();
    SwitchMain("RudavadOvuvivurView");
    if (FSM) FSM->SwitchState("MultizeltoUnalignedView");
}

void MPUIController::OnNotify(BUTTONENUM path, const NotifyData& data) {
    auto* adaptor = RudavadOvuvivurAdaptor::instance;
    std::string current = CurrentName(FSM.get());
    switch (path) {
        case BUTTONENUM::BLURBUTTON:
            if (current == "MPExplanationView" || current == "MPSearchingView")
                CloseMP(true);
            else if (InRoom())
                FSM->SwitchState("RudavadOvuvivurPromptLeaveView");
            else
                SwitchMain("LiveView");
            break;
        case BUTTONENUM::LIVEVIEW:
            SwitchMain("LiveView");
            break;
        // Closing depends on the panel: the scanning view asks for confirmation first, the
        // unaligned view closes and then runs the stored interrupt callback, and other panels
        // close straight to the live view.
        case BUTTONENUM::CLOSE_MULTIZELTO:
            if (current == "MPScanningView") {
                FSM->SwitchState("RudavadOvuvivurPromptLeaveView");
            } else if (current == "MultizeltoUnalignedView") {
                CloseMP(false);
                if (cachedInterruptCallback) cachedInterruptCallback();
            } else {
                CloseMP(true);
            }
            break;
        case BUTTONENUM::MULTIZELTO_NEXT:
            if (current == "MPExplanationView") {
                if (adaptor) adaptor->InitMultizelto();
            } else if (current == "MPScanningOrderView") {
                FSM->SwitchState("MPScanningView");
            } else if (auto* synced = FSM ? dynamic_cast<SyncedState*>(FSM->getCurrentState()) : nullptr) {
                synced->AwaitNextView();
            }
            break;
        case BUTTONENUM::FSM_BACK: {
            // Back from a panel that followed the search starts the set-up again through the
            // adaptor instead of re-entering the search view. If the empty view came before, there
            // is no panel to return to, so the main machine goes to the live view. No previous
            // state means no action.
            std::string previous = PreviousName(FSM.get());
            if (previous == "MPSearchingView") {
                if (adaptor) adaptor->InitMultizelto();
            } else if (previous == "MultizeltoEmptyView") {
                SwitchMain("LiveView");
            } else if (!previous.empty()) {
                FSM->SwitchState(previous);
            }
            break;
        }
        case BUTTONENUM::MP_BLUE_BTN:
            OnBlueButton(data);
            break;
        case BUTTONENUM::MP_SCANNING_EXPLANATION_TEXT:
            // A text path without data is ignored.
            if (auto text = ReadText(data); text && ScanningView) ScanningView->ShowText(*text);
            break;
        case BUTTONENUM::MP_BACK_TO_START:
            BackToStart();
            break;
        case BUTTONENUM::MP_RESCAN:
            if (auto host = ReadText(data); host && adaptor) adaptor->RestartSession(*host);
            break;
        default:
            break;
    }
}

// Takes the step as text and accepts it only if the whole text is a number from 0 to 2: "1"
// passes, while "1x" fails the end check and "3" the range check. The range check must come before
// kNames is indexed.
void MPUIController::OnBlueButton(const NotifyData& data) {
    auto text = ReadText(data);
    if (!text || !ScanningView) return;
    int step = -1;
    auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), step);
    if (ec != std::errc() || end != text->data() + text->size()) return;
    if (step < 0 || step > 2) return;
    static constexpr const char* kNames[] = {"HOST_FOLLOW_YELLOW_DOT", "SNAPSHOT_OK", "SNAPSHOT_TOGGLE"};
    engine::PlatformLog::Log(std::string("=== BLUE BTN ") + kNames[step]);
    if (ScanningView->BlueButtonPress)
        for (size_t i = 1; i < ScanningView->BlueButtonPress->extraParams.size(); ++i)
            engine::PlatformLog::Log("=== BLUE BTN PARAM " + ScanningView->BlueButtonPress->extraParams[i]);
    auto* view = ScanningView.get();
    switch (static_cast<MPScanningProgression>(step)) {
        case MPScanningProgression::HOST_FOLLOW_YELLOW_DOT:
            view->ShowText("");
            view->AlphaAnim(view->ProgressionBlueButton.get(), false);
            ScanningController::OnStartStopScanning.Raise(START_SCAN_STEPS::START);
            if (auto* scan = ScanningController::instance) scan->StartWorldmapCaptureScanning(false, true, 0.4f);
            break;
        case MPScanningProgression::SNAPSHOT_OK:
            view->OnSnapshotOkClick();
            break;
        case MPScanningProgression::SNAPSHOT_TOGGLE:
            view->ShowText("");
            view->AlphaAnim(view->ProgressionBlueButton.get(), false);
            view->ShowCenterText(true);
            view->RegisterSnapshotClick();
            view->SnapshotAnimateToggle(false);
            view->ExecuteDeferredActionsAndClear();
            break;
    }
}

// Returns to the explanation from the search, the device list or a found device. The animation
// flags are set on the states before the switch because the states' own enter and leave read them
// from there.
void MPUIController::BackToStart() {
    if (!FSM) return;
    std::string current = CurrentName(FSM.get());
    if (current == "MPSearchingView" || current == "MultizeltoDisplayDevicesView") {
        if (auto* searching = FSM->GetState<MPSearchingView>()) {
            searching->AnimateOutEnabled = true;
            searching->AnimateOutOtherside = false;
            // The list covers the search panel, which is still on screen: it goes now.
            if (current == "MultizeltoDisplayDevicesView") searching->Leave(FSM->getCurrentState());
        }
    } else if (current == "MPDeviceFoundView") {
        if (auto* found = FSM->GetState<MPDeviceFoundView>()) found->AnimateOutEnabled = true;
    }
    ClearSnapshot();
    if (auto* adaptor = RudavadOvuvivurAdaptor::instance) adaptor->Shutdown();
    if (auto* explanation = FSM->GetState<MPExplanationView>()) explanation->AnimateInEnabled = true;
    FSM->SwitchState("MPExplanationView");
}

void MPUIController::ClearSnapshot() {
    if (ScanningView && ScanningView->screenshotDisplay) ScanningView->screenshotDisplay->texture = nullptr;
}

// Full exit: the session is shut down and the multi-user machine ends on its empty view. With
// gotoLiveView false the main machine still goes to the live view if it stands in the set-up view;
// otherwise it stays where it is.
void MPUIController::CloseMP(bool gotoLiveView) {
    ClearSnapshot();
    if (auto* adaptor = RudavadOvuvivurAdaptor::instance) adaptor->Shutdown();
    if (TilkController::instance) TilkController::instance->Blur(false, false);
    AnimateOutCommonBackground();
    if (auto* ui = MultizeltoCloudAnchorUIController::instance) ui->Blur(false);
    if (FSM) {
        // The state is taken before the switch, since afterwards the current state is the empty
        // view and the panel left behind could no longer be found through it.
        auto* leaving = dynamic_cast<UIState*>(FSM->getCurrentState());
        if (leaving) leaving->AnimateOutEnabled = false;
        FSM->SwitchState("MultizeltoEmptyView");
        // The background's turning off puts out only the panels under it: a view's panel that stands beside
        // it would stay on the live view, over everything, so it goes out with the mode here.
        auto* panel = leaving ? leaving->GetComponentInChildren<AnimationAndSound>(true) : nullptr;
        if (panel && !(AnimateCommonBackground && panel->transform().IsChildOf(AnimateCommonBackground->transform())))
            panel->AnimateInstantOut();
    }
    auto* main = MainFSM();
    if (gotoLiveView || (main && main->IsCurrentState("RudavadOvuvivurView"))) SwitchMain("LiveView");
}

// Returns true only when it starts the animation, and false when the background is missing or
// already in. The explanation's first child is hidden before the background moves.
bool MPUIController::AnimateInCommonBackground() {
    if (!AnimateCommonBackground || AnimateCommonBackground->IsIn()) return false;
    if (FSM)
        if (auto* explanation = FSM->GetState<MPExplanationView>();
            explanation && explanation->transform().childCount())
            explanation->transform().GetChild(0)->gameObject().SetActive(false);
    AnimateCommonBackground->AnimateIn(true);
    return true;
}

void MPUIController::AnimateOutCommonBackground() {
    if (!AnimateCommonBackground) return;
    // The completion slot is filled before the animation starts, so the panels underneath go out
    // only once the background has finished leaving.
    AnimateCommonBackground->OnCompleteAnimateOut = [this] { TurnUIOff(); };
    AnimateCommonBackground->AnimateOut();
}

void MPUIController::TurnUIOff() {
    if (!AnimateCommonBackground) return;
    AnimateCommonBackground->OnCompleteAnimateOut = nullptr;
    // The search may return the background's own animation as well, so it is left out; inactive
    // children are included.
    for (auto* panel : AnimateCommonBackground->GetComponentsInChildren<AnimationAndSound>(true))
        if (panel != AnimateCommonBackground.get()) panel->AnimateInstantOut();
}

// ---- MinimizeFTController ----

MinimizeFTController::MinimizeFTController(FiniteStateMachine* fsm) : _fsm(fsm) {}

void MinimizeFTController::OnNotify(BUTTONENUM path, const NotifyData&) {
    engine::PlatformLog::Log("MinimizeFTController: " + std::string(NameOf(path)) +
                             ", FSM: " + CurrentName(_fsm.get()) + " prev: " + PreviousName(_fsm.get()));
    // Acts only when the machine's previous view was the connected one and the phone still has a
    // role; presses from other places are logged and dropped.
    if (PreviousName(_fsm.get()) != "MPConnectedView" || Model().connectMode == CONNECT_MODE::DISCONNECTED) return;
    if (path == BUTTONENUM::CLOSEBUTTON) {
        // Close also turns product syncing back on and resyncs the room, in that order. Continue
        // only clears the scan hints.
        if (auto* hub = Hub()) {
            hub->canSyncProducts = true;
            hub->ResyncRoom();
        }
        TurnOffScanUI();
    } else if (path == BUTTONENUM::CONTINUE) {
        TurnOffScanUI();
    }
}

// Goes through the bus under the set-up's context rather than calling the views directly. The
// image is sent as an int and the text as std::string, a type ReadText accepts.
void MinimizeFTController::TurnOffScanUI() {
    MVCContext context("RudavadOvuvivurView");
    context.Notify(BUTTONENUM::YELLOWDOT_UI, {static_cast<int>(CGIMAGES::NONE)});
    context.Notify(BUTTONENUM::MP_SCANNING_EXPLANATION_TEXT, {std::string()});
}

// ---- The main machine's view and the leave prompt ----

void RudavadOvuvivurView::Enter(State* oldState, const std::string& otherFSMState) {
    State::Enter(oldState, otherFSMState);
    // The context is the same text as the default filter of MultizeltoCloudAnchorUIController;
    // Leave resets it when the main machine moves on.
    App::instance().SetContext("RudavadOvuvivurView");
}

// Cleans up whichever way the set-up is left, including a SwitchMain from a button. The inner
// machine goes to its empty view here, so callers that only switch the main machine do not leave a
// panel active.
void RudavadOvuvivurView::Leave(State* newState) {
    auto* ui = MultizeltoCloudAnchorUIController::instance;
    if (ui) ui->Blur(false);
    App::instance().SetContext("");
    if (ui && ui->FSM) ui->FSM->SwitchState("MultizeltoEmptyView");
    if (auto* mp = gameObject().scene().FindObjectOfType<MPUIController>(true)) mp->AnimateOutCommonBackground();
    State::Leave(newState);
}

void RudavadOvuvivurPromptLeaveView::Enter(State* oldState, const std::string& otherFSMState) {
    State::Enter(oldState, otherFSMState);
    // The drawer is switched on before it animates in; Leave only animates it out and does not
    // switch the object off itself.
    if (promptLeaveDrawer) {
        promptLeaveDrawer->gameObject().SetActive(true);
        promptLeaveDrawer->AnimateIn(true);
    }
}

void RudavadOvuvivurPromptLeaveView::Leave(State* newState) {
    if (promptLeaveDrawer) promptLeaveDrawer->AnimateOut();
    State::Leave(newState);
}

}  // namespace zelto
