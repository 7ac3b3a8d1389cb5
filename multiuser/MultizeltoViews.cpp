/*
 * Carries out the enter and leave steps of the multi-user screens: texts, panel animation, blur,
 * the shared background and the hiding of products, and also drives the connection icon and the
 * hint images. Signaling events and view switches set it going. Subscriptions made in Init do not
 * depend on their view being shown, so the handlers check the current state before they switch
 * views. Views pass data through static or public fields such as ConnectedDeviceName,
 * ViewModel::Message and IsGuest, which must be set before the target view enters because Enter
 * reads them. The common background can outlast the view that brought it in and be taken out by a
 * later one.
 */
#include "multiuser/MultizeltoViews.h"

#include "ar/Room.h"
#include "ar/RoomController.h"
#include "ar/ScanningController.h"
#include "catalogue/LanguageController.h"
#include "core/AnimationAndSound.h"
#include "core/FiniteStateMachine.h"
#include "core/PressHandler.h"
#include "core/TilkController.h"
#include "engagement/ChatController.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "multiuser/MPUIController.h"
#include "multiuser/MultizeltoCloudAnchorUIController.h"
#include "multiuser/RudavadOvuvivurAdaptor.h"
#include "multiuser/SyncedState.h"
#include "placement/ProductObject.h"
#include "placement/ProductObjectContainer.h"
#include "platform/Cipher.h"
#include "ui/CanvasGroup.h"
#include "ui/Image.h"
#include "ui/RawImage.h"
#include "ui/RectTransform.h"
#include "ui/Text.h"

#include <algorithm>

namespace zelto {

namespace {

// Falls back to the key itself when there is no language controller, so callers still get a text
// to show.
std::string Translate(const std::string& key) {
    auto* language = LanguageController::Instance();
    return language ? language->GetTranslation(key) : key;
}

std::string ReplaceName(std::string text, const std::string& name) {
    // The search resumes behind the inserted name, so a name that itself contains <NAME> is not
    // expanded again and cannot loop forever. In "Hi <NAME>" the match is at 3; with "Bo" put in,
    // the next search starts at 5.
    for (size_t at = text.find("<NAME>"); at != std::string::npos; at = text.find("<NAME>", at + name.size()))
        text.replace(at, 6, name);
    return text;
}

MPUIController* Controller() {
    return MPUIController::instance;
}

void CommonBackgroundIn() {
    if (auto* c = Controller()) c->AnimateInCommonBackground();
}

void CommonBackgroundOut() {
    if (auto* c = Controller()) c->AnimateOutCommonBackground();
}

void DirectBlur(bool show) {
    if (auto* ui = MultizeltoCloudAnchorUIController::instance) ui->Blur(show);
}

void MainBlur(bool show) {
    if (TilkController::instance) TilkController::instance->Blur(show, show);
}

void PanelIn(State& view) {
    if (auto* panel = ViewPanel(view)) {
        // ViewPanel also finds inactive panels, so the object is activated before its animation
        // starts.
        panel->gameObject().SetActive(true);
        panel->AnimateIn(true);
    }
}

void PanelOut(State& view) {
    if (auto* panel = ViewPanel(view)) panel->AnimateOut();
}

bool Is(State* state, std::initializer_list<std::string_view> names) {
    // A null state matches no name, so entering with no previous state counts as coming from
    // elsewhere.
    if (!state) return false;
    return std::find(names.begin(), names.end(), state->TypeName()) != names.end();
}

// The views that end the set-up's panels: errors, the leave prompt, disconnections, interruptions.
bool IsEndingView(State* state) {
    // The list decides when a leaving view also takes the common background out; for other
    // successors the background is left in place. The entries are compared with TypeName, so
    // renaming one of these classes means changing its string here.
    return Is(state,
              {"MultizeltoConnectionProblem", "RudavadOvuvivurPromptLeaveView", "MultizeltoYouDisconnectedSessionView",
               "MultizeltoDisconnectedActiveSessionView", "MultizeltoUnalignedView"});
}

void SetProductsShown(bool shown) {
    auto* rooms = RoomController::instance;
    if (!rooms || !rooms->CurrentRoom) return;
    // It is the container's object that is switched, and products that are null or have no
    // container are skipped. No earlier state is remembered: passing true activates each container
    // found.
    for (const auto& product : rooms->CurrentRoom->productObjects)
        if (product)
            if (auto* container = product->Container()) container->gameObject().SetActive(shown);
}

// Looks in the same order as Hub, the adaptor's signaling first and then the global instance, so
// the id belongs to the connection that Hub returns. With neither present the id is empty.
std::string OwnConnectionId() {
    auto* adaptor = RudavadOvuvivurAdaptor::instance;
    if (adaptor && adaptor->signaling) return adaptor->signaling->SignalRConnectionId();
    return Signaling::instance ? Signaling::instance->SignalRConnectionId() : std::string();
}

Signaling* Hub() {
    auto* adaptor = RudavadOvuvivurAdaptor::instance;
    if (adaptor && adaptor->signaling) return adaptor->signaling.get();
    return Signaling::instance;
}

bool InSetup() {
    auto* hub = TilkController::instance;
    // This asks the main machine of TilkController, not the machine that the views reach through
    // FSM().
    return hub && hub->FSM && hub->FSM->IsCurrentState("RudavadOvuvivurView");
}

}  // namespace

AnimationAndSound* ViewPanel(State& view) {
    return view.GetComponentInChildren<AnimationAndSound>(true);
}

void NotifyMultiUserBlur(bool show) {
    App::instance().Notify(BUTTONENUM::MULTIZELTO_BLUR, {show});
}

// ---- Explanations and notes ----

void MPExplanationView::Enter(State* oldState, const std::string& otherFSMState) {
    AnimateOutEnabled = true;
    auto* controller = Controller();
    // When the controller reports true for the common background, the normal UIState entry runs
    // with its own in-animation switched off.
    if (controller && controller->AnimateInCommonBackground()) {
        AnimateInEnabled = false;
        UIState::Enter(oldState, otherFSMState);
        return;
    }
    // This path calls State::Enter and so bypasses UIState::Enter. That is why the first child has
    // to be activated here and ChildAAS started by hand with AnimateIn2.
    State::Enter(oldState, otherFSMState);
    if (transform().childCount()) transform().GetChild(0)->gameObject().SetActive(true);
    if (ChildAAS) ChildAAS->AnimateIn2();
}

void MPExplanationView::Leave(State* newState) {
    UIState::Leave(newState);
    // Cleared after the base Leave, so a callback set during that call is dropped as well; with
    // the two steps swapped it would stay.
    if (ChildAAS) ChildAAS->OnCompleteAnimateOut = nullptr;
}

void MPAndroidComingSoonView::Enter(State* oldState, const std::string& otherFSMState) {
    State::Enter(oldState, otherFSMState);
    PanelIn(*this);
    MainBlur(true);
}

void MPAndroidComingSoonView::Leave(State* newState) {
    PanelOut(*this);
    MainBlur(false);
    State::Leave(newState);
}

void MPIOSUpdateView::Enter(State* oldState, const std::string& otherFSMState) {
    State::Enter(oldState, otherFSMState);
    // Passing false leaves inactive objects out, and nothing here activates the panel as PanelIn
    // does. The panel must already be active to be animated.
    if (auto* panel = GetComponentInChildren<AnimationAndSound>(false)) panel->AnimateIn(true);
    MainBlur(true);
}

void MPIOSUpdateView::Leave(State* newState) {
    if (auto* panel = GetComponentInChildren<AnimationAndSound>(false)) panel->AnimateOut();
    MainBlur(false);
    State::Leave(newState);
}

// ---- The search ----

void MPSearchingView::Init() {
    UIState::Init();
    // Subscribed once in Init rather than per showing, because a session can also start while the
    // devices list is the current view.
    sessionStarted_ = Signaling::OnStartNewSession.Subscribe([this](const Signaling::Room& r) { OnSessionStarted(r); });
}

void MPSearchingView::Enter(State* oldState, const std::string& otherFSMState) {
    // Coming back from one of these views, the panel is not animated in again, because Leave kept
    // it from animating out on the way there. Searching to the devices list and back therefore
    // plays neither animation.
    AnimateInEnabled =
        !Is(oldState, {"MultizeltoDisplayDevicesView", "MultizeltoNoDeviceFoundView", "MultizeltoConnectionProblem"});
    // Has to be set again on each entry, since Leave may have turned it off for the previous
    // showing.
    AnimateOutEnabled = true;
    CommonBackgroundIn();
    UIState::Enter(oldState, otherFSMState);
}

void MPSearchingView::Leave(State* newState) {
    if (Is(newState, {"MultizeltoDisplayDevicesView", "MultizeltoNoDeviceFoundView", "MultizeltoConnectionProblem"}))
        AnimateOutEnabled = false;
    // MultizeltoConnectionProblem is in both lists: for it the panel skips its out-animation while
    // the common background still goes out.
    if (IsEndingView(newState)) CommonBackgroundOut();
    UIState::Leave(newState);
}

void MPSearchingView::OnSessionStarted(const Signaling::Room& room) {
    auto* fsm = FSM();
    // Sessions that start while neither the search nor its devices list is current are ignored.
    if (!fsm || !(fsm->IsCurrentState("MPSearchingView") || fsm->IsCurrentState("MultizeltoDisplayDevicesView")))
        return;
    // If the devices list is current, this view was left earlier with its out-animation
    // suppressed. Enabling it and calling UIState::Leave directly makes up for that, and bypasses
    // this class's own Leave, which could turn the flag off again.
    AnimateOutEnabled = true;
    UIState::Leave(fsm->getCurrentState());
    std::string own = OwnConnectionId();
    // The partner is whichever side of the room is not this device. With host "a" and client "b",
    // own id "b" gives "a", and own id "a" gives "b".
    std::string other = room.ClientId == own ? room.HostId : room.ClientId;
    std::optional<std::string> name;
    if (auto* ui = MultizeltoCloudAnchorUIController::instance; ui && ui->nearbyDevicesMenu)
        name = ui->nearbyDevicesMenu->GetDeviceName(other);
    // The name and room are stored before the switch so they are in place when the next view
    // enters. Without a devices menu the name stays unset, and the furnishing view then uses its
    // text without a name.
    MultizeltoAlreadyFurnishingView::ConnectedDeviceName = name;
    MPDeviceFoundView::FoundDeviceName = name;
    MPDeviceFoundView::CurrentRoomState = room;
    fsm->SwitchState("MPDeviceFoundView");
}

void MultizeltoDisplayDevicesView::Enter(State* oldState, const std::string& otherFSMState) {
    State::Enter(oldState, otherFSMState);
    engine::PlatformLog::Log("MultizeltoDisplayDevicesView ENTER");
    NotifyMultiUserBlur(true);
    PanelIn(*this);
}

void MultizeltoDisplayDevicesView::Leave(State* newState) {
    engine::PlatformLog::Log("MultizeltoDisplayDevicesView LEAVE");
    NotifyMultiUserBlur(false);
    PanelOut(*this);
    State::Leave(newState);
}

void MultizeltoNoDeviceFoundView::Enter(State* oldState, const std::string& otherFSMState) {
    State::Enter(oldState, otherFSMState);
    engine::PlatformLog::Log("MultizeltoNoDeviceFoundView ENTER");
    DirectBlur(true);
    PanelIn(*this);
}

void MultizeltoNoDeviceFoundView::Leave(State* newState) {
    engine::PlatformLog::Log("MultizeltoNoDeviceFoundView LEAVE");
    DirectBlur(false);
    PanelOut(*this);
    State::Leave(newState);
}

void MultizeltoLocaleNotSameView::Enter(State* oldState, const std::string& otherFSMState) {
    State::Enter(oldState, otherFSMState);
    NotifyMultiUserBlur(true);
    PanelIn(*this);
}

void MultizeltoLocaleNotSameView::Leave(State* newState) {
    NotifyMultiUserBlur(false);
    PanelOut(*this);
    State::Leave(newState);
}

// ---- Views whose button returns to the live view ----

void ButtonSwapView::SwapButton() {
    // The swapped_ check protects the saved path: a second swap would read MULTIZELTO_CLICK_BLUR
    // from the button and cache that, and the original path would be lost.
    if (!PressHandler || swapped_) return;
    _cachedButtonEnum = PressHandler->_group;
    PressHandler->ChangeFunctionality(BUTTONENUM::MULTIZELTO_CLICK_BLUR, true);
    swapped_ = true;
}

void ButtonSwapView::RestoreButton() {
    // Does nothing unless a swap took place, so the default in _cachedButtonEnum is never written
    // to a button that was not swapped.
    if (!PressHandler || !swapped_) return;
    PressHandler->ChangeFunctionality(_cachedButtonEnum, true);
    swapped_ = false;
}

void MultizeltoAlreadyFurnishingView::Enter(State* oldState, const std::string& otherFSMState) {
    State::Enter(oldState, otherFSMState);
    engine::PlatformLog::Log("MultizeltoAlreadyFurnishingView ENTER");
    // The name is filled into the translated text only when one is known; a translation without
    // the <NAME> mark comes through unchanged.
    std::string text = ConnectedDeviceName ? ReplaceName(Translate("furnish_together_status"), *ConnectedDeviceName)
                                           : Translate("furnish_together_furnishing_with_friend");
    if (furnishingWithText) furnishingWithText->SetText(text);
    PanelIn(*this);
    NotifyMultiUserBlur(true);
    SwapButton();
}

void MultizeltoAlreadyFurnishingView::Leave(State* newState) {
    engine::PlatformLog::Log("MultizeltoAlreadyFurnishingView LEAVE");
    PanelOut(*this);
    NotifyMultiUserBlur(false);
    RestoreButton();
    State::Leave(newState);
}

void MultizeltoYouDisconnectedSessionView::Enter(State* oldState, const std::string& otherFSMState) {
    State::Enter(oldState, otherFSMState);
    NotifyMultiUserBlur(true);
    SwapButton();
    PanelIn(*this);
}

void MultizeltoYouDisconnectedSessionView::Leave(State* newState) {
    NotifyMultiUserBlur(false);
    RestoreButton();
    if (AnimationAndSound) AnimationAndSound->AnimateOut();
    PanelOut(*this);
    State::Leave(newState);
}

void MultizeltoDisconnectedActiveSessionView::Enter(State* oldState, const std::string& otherFSMState) {
    State::Enter(oldState, otherFSMState);
    NotifyMultiUserBlur(true);
    SwapButton();
    PanelIn(*this);
}

void MultizeltoDisconnectedActiveSessionView::Leave(State* newState) {
    // Enter blurs only through the bus; this call also ends a blur set directly on the UI
    // controller.
    DirectBlur(false);
    NotifyMultiUserBlur(false);
    RestoreButton();
    if (AnimationAndSound) AnimationAndSound->AnimateOut();
    PanelOut(*this);
    State::Leave(newState);
}

// ---- Scanning explanations and waits ----

void MPScanningExplanationTwo::Enter(State* oldState, const std::string& otherFSMState) {
    UIState::Enter(oldState, otherFSMState);
    AnimateOutEnabled = true;
    // IsGuest must be set before the switch to this view, as the text is chosen once, on entry.
    if (ExplanationText)
        ExplanationText->SetText(Translate(IsGuest ? "ft_longscan_guest_body" : "ft_longscan_host_body"));
}

void MPScanningExplanationTwo::Leave(State* newState) {
    // The flag holds for one showing only; the next entry shows the host text unless the caller
    // sets it again.
    IsGuest = false;
    CommonBackgroundOut();
    UIState::Leave(newState);
}

void MPPleaseWaitView::Enter(State* oldState, const std::string& otherFSMState) {
    UIState::Enter(oldState, otherFSMState);
    AnimateOutEnabled = true;
    if (IsHost) CommonBackgroundIn();
    if (WaitingText)
        WaitingText->SetText(Translate(IsHost ? "ft_longscan_wait_host_body" : "ft_longscan_wait_guest_body"));
}

void MPPleaseWaitView::Leave(State* newState) {
    // IsHost is read here before it is reset, so the background goes out only for the host, for
    // whom Enter brought it in. Resetting it first would leave the background standing.
    if (IsHost) CommonBackgroundOut();
    IsHost = false;
    UIState::Leave(newState);
}

bool MPScanningOrderView::IsHost() const {
    // Without a known room this is false, so the guest panel is the one chosen.
    return room && room->HostId == OwnConnectionId();
}

void MPScanningOrderView::Init() {
    State::Init();
    sessionAvailable_ = Signaling::OnSessionAvailable.Subscribe([this](const Signaling::Room& r) {
        // Only world-map rooms count, and only while the main machine is in the set-up.
        if (!InSetup() || r.AnchorHostingType != Signaling::HostingType::ARKIT_AR_WORLD_MAP) return;
        room = r;
        auto* fsm = FSM();
        // The room is stored whichever view is current, but the switch is for the guest alone and
        // only from this view; the host stays where it is.
        if (r.HostId != OwnConnectionId() && fsm && fsm->IsCurrentState("MPScanningOrderView"))
            fsm->SwitchState("MPScanningView");
    });
}

void MPScanningOrderView::Enter(State* oldState, const std::string& otherFSMState) {
    State::Enter(oldState, otherFSMState);
    CommonBackgroundIn();
    auto* hub = Hub();
    auto onRoom = [this, alive = alive_](std::optional<Signaling::Room> r) {
        if (!*alive) return;
        // No room means the hub could not answer, and the machine goes to the connection problem
        // view instead of showing a panel.
        if (!r) {
            MultizeltoConnectionProblem::ShowServiceError(FSM());
            return;
        }
        room = *r;
        auto show = [this, alive] {
            if (!*alive) return;
            // Host or guest is decided when the action runs, from the room stored just before it
            // was handed over.
            if (auto& panel = IsHost() ? HostView : GuestView) panel->AnimateIn(true);
        };
        if (TilkController::instance)
            TilkController::instance->AddAction(show);
        else
            show();
    };
    // A missing hub and a request that GetMyRoom turns down both end in the same callback with no
    // room, so each leads to the service error.
    if (!hub || !hub->GetMyRoom(onRoom)) onRoom(std::nullopt);
}

void MPScanningOrderView::Leave(State* newState) {
    // For other successors the common background is left in, so that it does not go out between
    // two set-up views.
    if (IsEndingView(newState)) CommonBackgroundOut();
    State::Leave(newState);
    if (auto& panel = IsHost() ? HostView : GuestView) panel->AnimateOut();
}

// ---- Time-outs ----

void MPScanTimeoutView::Enter(State* oldState, const std::string& otherFSMState) {
    AnimateOutEnabled = true;
    SetProductsShown(false);
    UIState::Enter(oldState, otherFSMState);
}

void MPScanTimeoutView::Leave(State* newState) {
    SetProductsShown(true);
    UIState::Leave(newState);
}

void MPGuestTimeoutView::Init() {
    MPScanTimeoutView::Init();
    snapshot_ = NearbyDevices::OnSnapShotReceived.Subscribe([this](const std::string&, const std::string& data) {
        auto* fsm = FSM();
        // The picture arrives while the guest is still scanning or waiting for its turn, and is
        // put on the display ahead of the time-out view. Snapshots in other states are dropped.
        if (!fsm || !(fsm->IsCurrentState("MPScanningView") || fsm->IsCurrentState("MPScanningOrderView"))) return;
        engine::PlatformLog::Log("Got host screenshot");
        auto texture = DecodeSnapshot(data);
        if (screenshotDisplay) screenshotDisplay->texture = texture;
    });
}

std::shared_ptr<engine::Texture2D> DecodePeerPhoto(const std::string& base64) {
    // The length is checked before anything is decoded, which bounds the memory used for the
    // bytes. Exactly 1,048,576 characters still pass; at four characters for three bytes that is
    // at most 786,432 bytes.
    if (base64.size() > kMaxPeerPhotoLength) {
        engine::PlatformLog::Log("A peer's photo of " + std::to_string(base64.size()) + " characters is too large");
        return nullptr;
    }
    auto bytes = platform::Cipher::Base64Decode(base64);
    auto texture = std::make_shared<engine::Texture2D>();
    // Text that is not Base64 and bytes that are not a picture both give null, and LoadImage is
    // not reached without bytes.
    if (!bytes || !texture->LoadImage(*bytes)) return nullptr;
    return texture;
}

std::shared_ptr<engine::Texture2D> MPGuestTimeoutView::DecodeSnapshot(const std::string& data) {
    auto decoded = DecodePeerPhoto(data);
    engine::PlatformLog::Log(std::string("Conversion from png success: ") + (decoded ? "True" : "False"));
    // A blank picture stands in for a failed one, so the result is never null and a bad snapshot
    // replaces an earlier good one on the display.
    if (!decoded) return std::make_shared<engine::Texture2D>(200, 400);
    return std::make_shared<engine::Texture2D>(decoded->Scaled(200, 400));
}

void MPGuestTimeoutView::Enter(State* oldState, const std::string& otherFSMState) {
    MPScanTimeoutView::Enter(oldState, otherFSMState);
    // The text follows the button's path at the moment of entry, so
    // ChangeTryAgainButtonFunctionality has to be called before the view is shown for the two to
    // agree.
    bool rescan = tryAgainBtn && tryAgainBtn->_group == BUTTONENUM::MP_RESCAN;
    if (bodyText) bodyText->SetText(Translate(rescan ? "ft_area_not_found_scan_again" : "ft_area_not_found_body"));
}

void MPGuestTimeoutView::ChangeTryAgainButtonFunctionality(BUTTONENUM newFunctionality, const std::string& hostId) {
    if (!tryAgainBtn) return;
    // The host id belongs in the first extra parameter. The slot is created only if there is none,
    // and further parameters are kept.
    if (tryAgainBtn->extraParams.empty()) tryAgainBtn->extraParams.emplace_back();
    tryAgainBtn->extraParams[0] = hostId;
    tryAgainBtn->ChangeFunctionality(newFunctionality, true);
}

// ---- Errors and other endings ----

void MultizeltoConnectionProblem::ShowServiceError(FiniteStateMachine* machine) {
    // Message and retry action are stored before the switch because Enter reads Message. With a
    // null machine they are still stored, but no view is shown.
    ViewModel::Message = Translate("furnish_together_error_connecting_service");
    ViewModel::OnTryAgainClick = [] {
        // The adaptor is looked up when the retry runs, not when the error is shown, so one that
        // has gone by then is simply skipped.
        if (auto* adaptor = RudavadOvuvivurAdaptor::instance) adaptor->InitMultizelto();
    };
    if (machine) machine->SwitchState("MultizeltoConnectionProblem");
}

void MultizeltoConnectionProblem::Enter(State* oldState, const std::string& otherFSMState) {
    State::Enter(oldState, otherFSMState);
    engine::PlatformLog::Log("MultizeltoConnectionProblem ENTER");
    if (auto* scan = ScanningController::instance) scan->ToggleScanVisualFeedback(false, false);
    PanelIn(*this);
    // An empty message leaves the label's present text alone. Leave does not clear Message, so it
    // stays until someone sets another.
    if (!ViewModel::Message.empty() && errorLabel) errorLabel->SetText(ViewModel::Message);
}

void MultizeltoConnectionProblem::Leave(State* newState) {
    engine::PlatformLog::Log("MultizeltoConnectionProblem LEAVE");
    // Enter sets no blur of its own; this ends one that was turned on elsewhere.
    NotifyMultiUserBlur(false);
    PanelOut(*this);
    State::Leave(newState);
}

void MultizeltoUnalignedView::Enter(State* oldState, const std::string& otherFSMState) {
    State::Enter(oldState, otherFSMState);
    NotifyMultiUserBlur(true);
    PanelIn(*this);
}

void MultizeltoUnalignedView::Leave(State* newState) {
    NotifyMultiUserBlur(false);
    PanelOut(*this);
    State::Leave(newState);
}

void MultizeltoHelpView::Enter(State* oldState, const std::string& otherFSMState) {
    State::Enter(oldState, otherFSMState);
    // The help is a chat sequence, not a panel, and the callback handed over with it starts the
    // set-up again. Leave then moves the chat scroller out.
    if (auto* chat = ChatController::instance)
        chat->CreateMultizeltoHelpSequence(MultizeltoCloudAnchorUIController::instance, [] {
            if (auto* adaptor = RudavadOvuvivurAdaptor::instance) adaptor->InitMultizelto();
        });
}

void MultizeltoHelpView::Leave(State* newState) {
    if (auto* chat = ChatController::instance) chat->AnimateScrollerOut(false);
    State::Leave(newState);
}

// ---- Connectivity indicator ----

void MultizeltoConnectivityIndicator::Awake() {
    App::instance().RegisterController(App::IdOf(*this), this);
}

void MultizeltoConnectivityIndicator::Start() {
    // Only a joining client shows the active icon; a member's disconnection, leaving the room and
    // losing the hub all show the inactive one. The icon is not touched before the first such
    // event.
    connections_ += Signaling::OnClientJoined.Subscribe([this](const Signaling::Room&) { Show(ActiveConnection); });
    connections_ += Signaling::OnRoomMemberDisconnected.Subscribe(
        [this](const std::string&, const Signaling::Room&) { Show(InactiveConnection); });
    connections_ += Signaling::OnLeftRoom.Subscribe([this](const std::string&) { Show(InactiveConnection); });
    connections_ += Signaling::OnDisconnected.Subscribe([this] { Show(InactiveConnection); });
}

void MultizeltoConnectivityIndicator::Show(const std::shared_ptr<engine::Texture2D>& sprite) {
    if (auto* image = GetComponent<ui::Image>()) image->sprite = sprite;
}

void MultizeltoConnectivityIndicator::OnNotify(BUTTONENUM path, const NotifyData&) {
    if (path == BUTTONENUM::CLOSE_MULTIZELTO) Show(InactiveConnection);
}

// ---- Hint images ----

void YellowDotUIController::Awake() {
    App::instance().RegisterController(App::IdOf(*this), this);
    // fades_ runs parallel to cgImages: the fade at an index belongs to the image at that index.
    // Null images are skipped but keep their place.
    fades_.resize(cgImages.size());
    for (auto& image : cgImages) {
        if (!image) continue;
        image->alpha = 0;
        image->gameObject().SetActive(false);
    }
}

void YellowDotUIController::AnimateAlpha(ui::CanvasGroup* image, bool show, bool deactivateOnOut) {
    if (!image) return;
    size_t index = 0;
    while (index < cgImages.size() && cgImages[index].get() != image) ++index;
    // Images may have been added since Awake, so the fades are brought up to the same length
    // first.
    if (fades_.size() < cgImages.size()) fades_.resize(cgImages.size());
    engine::Ref<ui::CanvasGroup> target(image);
    // Stops the fade still running on this image, as two at once would both write its alpha. An
    // image that is not in cgImages is faded too, but its fade is not kept and a later call cannot
    // stop it.
    if (index < fades_.size()) fades_[index].Kill();
    // Activated for fading out as well, since the object is only switched off once the fade has
    // completed, and then only with deactivateOnOut.
    image->gameObject().SetActive(true);
    // The fade starts at the current alpha, so one interrupted at 0.4 goes on from 0.4 without a
    // jump, over the full 0.35 seconds.
    auto fade = engine::Tweens::Float(
                    [target](float a) {
                        if (target) target->alpha = a;
                    },
                    image->alpha, show ? 1.f : 0.f, kFadeSeconds)
                    .OnComplete([target, deactivateOnOut, show] {
                        if (target && deactivateOnOut && !show) target->gameObject().SetActive(false);
                    });
    if (index < fades_.size()) fades_[index] = fade;
}

void YellowDotUIController::ShowImage(int image) {
    // Fades the chosen image in and the others out: 1 shows the arrow and hides 0, 2 and 3. An
    // index that matches nothing, such as -1, hides them all. Hidden images stay active at alpha
    // 0.
    for (size_t i = 0; i < cgImages.size(); ++i) AnimateAlpha(cgImages[i].get(), static_cast<int>(i) == image, false);
}

void YellowDotUIController::DelaySwitch() {
    ShowImage(static_cast<int>(_tempState));
    // The action is moved into a local before it runs, so one that sends YELLOWDOT_UI again can
    // set a new _delayAction without replacing the function being executed.
    if (auto action = std::move(_delayAction)) action();
}

void YellowDotUIController::OnNotify(BUTTONENUM path, const NotifyData& data) {
    // Senders may pass an image as an int or as CGIMAGES. A missing entry or another type gives
    // nothing, which the callers turn into -1, no image.
    auto number = [&](size_t i) -> std::optional<int> {
        if (i >= data.size()) return std::nullopt;
        if (auto* v = std::any_cast<int>(&data[i])) return *v;
        if (auto* v = std::any_cast<CGIMAGES>(&data[i])) return static_cast<int>(*v);
        return std::nullopt;
    };
    switch (path) {
        case BUTTONENUM::YELLOWDOT_UI: {
            // Raising the count cancels a pending switch. A message at 0 s starts a timer holding
            // 1; another at 2 s raises the count to 2, so the timer firing at 3 s finds a mismatch
            // and does nothing.
            ++delayed_;
            _delayAction = nullptr;
            ShowImage(number(0).value_or(-1));
            // The entries are the image to show now, the image to show after the delay, and the
            // action to run then. With fewer than three, only the first is used and no timer
            // starts.
            if (data.size() >= 3) {
                _tempState = static_cast<CGIMAGES>(number(1).value_or(-1));
                // The cast needs the exact type std::function<void()>; a bare lambda in the data
                // does not match. The delayed image switch then still happens, without an action.
                if (auto* action = std::any_cast<std::function<void()>>(&data[2])) _delayAction = *action;
                uint64_t mine = delayed_;
                engine::Engine::Current().timers().After(kDelaySwitchSeconds, [this, mine, alive = alive_] {
                    if (*alive && mine == delayed_) DelaySwitch();
                });
            }
            break;
        }
        case BUTTONENUM::YELLOWDOT_ARROW_POSITION: {
            // The data must hold the target position and the Euler angles, both as glm::vec3;
            // otherwise the arrow is left as it was.
            if (data.size() < 2 || !arrowObj) break;
            auto* target = std::any_cast<glm::vec3>(&data[0]);
            auto* euler = std::any_cast<glm::vec3>(&data[1]);
            if (!target || !euler) break;
            arrowObj->gameObject().SetActive(true);
            if (cgImages.size() > 1) AnimateAlpha(cgImages[1].get(), true, false);
            arrowObj->SetLocalRotation(engine::EulerToQuat(*euler));
            glm::vec2 end(target->x, target->y);
            // The arrow jumps to the target's x at its present height and then glides vertically
            // for one second. From (10, 0) to a target of (100, 50) it starts at (100, 0). The
            // target's z is not used.
            glm::vec2 start(target->x, arrowObj->anchoredPosition().y);
            engine::Ref<ui::RectTransform> arrow = arrowObj;
            // Ends a glide still in progress, so that two do not pull the arrow to different
            // targets.
            arrowMove_.Kill();
            arrowMove_ = engine::Tweens::Vector2(
                [arrow](glm::vec2 p) {
                    if (arrow) arrow->SetAnchoredPosition(p);
                },
                start, end, 1.0);
            break;
        }
        case BUTTONENUM::YELLOWDOT_UI_RESET:
            // Unlike ShowImage, this also deactivates the images once they have faded out.
            for (auto& image : cgImages) AnimateAlpha(image.get(), false, true);
            break;
        default:
            break;
    }
}

}  // namespace zelto
