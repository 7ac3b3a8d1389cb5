/*
 * Runs the world-map scan that brings two phones into one AR space. Enter asks for the room and
 * SetUp then splits by role: the host scans, takes photos as the mapping improves, uploads the map
 * and publishes the last photo, while the guest fetches the map, is shown the photo and
 * relocalises. Events subscribed in Init drive the later steps, up to the client-joined event that
 * leads to MPConnectedView. The room, the screenshot and the snapshot flag are shared by these
 * paths, and queued, timed and network callbacks that use the view test alive_ first.
 */
#include "multiuser/MPScanningView.h"

#include "ar/MyWorldMapManager.h"
#include "ar/Room.h"
#include "ar/RoomController.h"
#include "ar/ScanningController.h"
#include "ar/Travlox.h"
#include "catalogue/LanguageController.h"
#include "core/AnimationAndSound.h"
#include "core/Buttons.h"
#include "core/FiniteStateMachine.h"
#include "core/PressHandler.h"
#include "core/TextUnderlay.h"
#include "core/TilkController.h"
#include "engagement/TealiumInitializer.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Application.h"
#include "multiuser/MPConnectedView.h"
#include "multiuser/MPUIController.h"
#include "multiuser/MultizeltoViews.h"
#include "multiuser/NearbyDevices.h"
#include "multiuser/RudavadOvuvivurAdaptor.h"
#include "placement/ObjectManipulationController.h"
#include "placement/ProductObject.h"
#include "placement/ProductObjectContainer.h"
#include "platform/Cipher.h"
#include "platform/Haptics.h"
#include "ui/AspectRatioFitter.h"
#include "ui/Button.h"
#include "ui/Canvas.h"
#include "ui/CanvasGroup.h"
#include "ui/LayoutRebuilder.h"
#include "ui/RawImage.h"
#include "ui/RectTransform.h"
#include "ui/Text.h"

namespace zelto {

namespace {

// Falls back to the key itself when there is no language controller, so a label shows the key
// rather than nothing.
std::string Translate(const std::string& key) {
    auto* language = LanguageController::Instance();
    return language ? language->GetTranslation(key) : key;
}

Signaling* Hub() {
    auto* adaptor = RudavadOvuvivurAdaptor::instance;
    if (adaptor && adaptor->signaling) return adaptor->signaling.get();
    return Signaling::instance;
}

std::string OwnId() {
    auto* hub = Hub();
    return hub ? hub->SignalRConnectionId() : std::string();
}

// Room events arrive whichever state the app is in; the main machine's state tells whether they
// concern the multi-user setup.
bool InSetup() {
    auto* hub = TilkController::instance;
    return hub && hub->FSM && hub->FSM->IsCurrentState("RudavadOvuvivurView");
}

void Track(const std::string& navigation, const std::string& content) {
    if (auto* analytics = TealiumInitializer::Instance)
        analytics->TrackEvent({"furnish_together_view"}, "furnish_together_view", navigation, content, {}, "", false);
}

void Guide(START_SCAN_STEPS step) {
    ScanningController::OnStartStopScanning.Raise(step);
}

void Hint(CGIMAGES image) {
    App::instance().Notify(BUTTONENUM::YELLOWDOT_UI, {static_cast<int>(image)});
}

// Only the containers are switched off and on; the products stay in the room. SetUp hides them and
// Leave shows them again, so the two calls belong together.
void SetProductsShown(bool shown) {
    auto* rooms = RoomController::instance;
    if (!rooms || !rooms->CurrentRoom) return;
    for (const auto& product : rooms->CurrentRoom->productObjects)
        if (product)
            if (auto* container = product->Container()) container->gameObject().SetActive(shown);
}

AnimationAndSound* CloseButton() {
    auto* buttons = TilkController::instance ? TilkController::instance->ButtonScript() : nullptr;
    auto* press = buttons ? buttons->GetButtonByPressHandler(BUTTONENUM::CLOSE_MULTIZELTO) : nullptr;
    return press ? press->GetComponent<AnimationAndSound>() : nullptr;
}

}  // namespace

bool MPScanningView::IsCurrent() const {
    auto* fsm = FSM();
    return fsm && fsm->getCurrentState() == this;
}

// Needs the room first: without one the answer is false, which SetUp would take for the host.
// Enter therefore stores the room before it calls SetUp.
bool MPScanningView::IsGuest() const {
    return room && room->ClientId == OwnId();
}

// Defers a step through the controller's action queue, or through the engine's timers when there
// is no controller. The wrapper drops the step once *alive is false, so callers can capture `this`
// without a test of their own. The timers count in seconds: 1000 ms becomes 1.0.
void MPScanningView::Queue(std::function<void()> step, int delayMilliseconds) {
    auto guarded = [alive = alive_, step = std::move(step)] {
        if (*alive) step();
    };
    if (auto* hub = TilkController::instance) {
        if (delayMilliseconds > 0) return hub->AddAction(std::move(guarded), delayMilliseconds);
        return hub->AddAction(std::move(guarded));
    }
    engine::Engine::Current().timers().After(delayMilliseconds / 1000.0, std::move(guarded));
}

// Fades a group over 0.4 seconds from whatever alpha it has now, so a fade that is cut short
// continues without a jump. A null group completes at once, which keeps steps chained on
// onCompleted running.
void MPScanningView::AlphaAnim(ui::CanvasGroup* cg, bool show, std::function<void()> onCompleted) {
    if (!cg) {
        if (onCompleted) onCompleted();
        return;
    }
    engine::Ref<ui::CanvasGroup> group(cg);
    cg->gameObject().SetActive(true);
    // An earlier fade of the same group must go first, or two tweens would write the same alpha.
    engine::Tweens::Kill(*cg);
    engine::Tweens::Float(
        [group](float a) {
            if (group) group->alpha = a;
        },
        cg->alpha, show ? 1.f : 0.f, 0.4)
        .SetTarget(*cg)
        .OnComplete([group, show, onCompleted] {
            if (onCompleted) onCompleted();
            if (group && !show) group->gameObject().SetActive(false);
        });
}

// Queued rather than done on the spot, so the row is marked for layout after the caller has
// finished its own changes.
void MPScanningView::RebuildButtonRow() {
    Queue([this] {
        if (LayoutGroupButton) ui::LayoutRebuilder::MarkLayoutForRebuild(*LayoutGroupButton);
    });
}

void MPScanningView::ShowText(const std::string& text) {
    if (textVerticalGroup) ui::LayoutRebuilder::MarkLayoutForRebuild(*textVerticalGroup);
    if (!ExplanationText) return;
    // An empty label has nothing to fade out, so it is filled at once. Otherwise the old text
    // stays until its fade has ended and only then is replaced.
    if (ExplanationText->text.empty()) {
        AlphaAnim(ExplanationTextCG.get(), true);
        ExplanationText->SetText(text);
        RebuildButtonRow();
        return;
    }
    engine::Ref<ui::Text> label = ExplanationText;
    AlphaAnim(ExplanationTextCG.get(), false, [this, label, text, alive = alive_] {
        // The callback runs after the fade, when the view or the label may be gone, so both are
        // tested before use.
        if (!*alive || !label) return;
        if (text.empty()) {
            label->SetText("");
            ui::Canvas::ForceUpdateCanvases();
        } else {
            label->SetText(text);
            AlphaAnim(ExplanationTextCG.get(), true);
        }
        RebuildButtonRow();
    });
}

void MPScanningView::ShowCenterText(bool show) {
    AlphaAnim(CenterText.get(), show);
}

// The step is kept in the button's first extra parameter, which is created if the list is empty
// because indexing it would be undefined. This view sets "0" while the host scans, "1" when the
// photo is shown and "2" once the guest has tapped it.
void MPScanningView::SetBlueStep(const std::string& step) {
    if (!BlueButtonPress) return;
    if (BlueButtonPress->extraParams.empty()) BlueButtonPress->extraParams.emplace_back();
    BlueButtonPress->extraParams[0] = step;
}

void MPScanningView::SetPhotoAlpha(float alpha) {
    if (!screenshotDisplay) return;
    auto colour = screenshotDisplay->color;
    colour.a = alpha;
    screenshotDisplay->color = colour;
}

void MPScanningView::SetButtonRowAnchor(float y) {
    if (!LayoutGroupButton) return;
    // Both anchors get the same y, which pins the row to one height; their x values are kept.
    LayoutGroupButton->SetAnchorMin({LayoutGroupButton->anchorMin().x, y});
    LayoutGroupButton->SetAnchorMax({LayoutGroupButton->anchorMax().x, y});
}

// Moves the photo under the top or bottom holder and brings its offset and extra size to zero in
// 0.3 seconds. Going down clears the snapshot flag here; going up leaves that flag to the caller.
// The returned tween is the one for the position, so a caller can attach a step to its end.
engine::Tween MPScanningView::SnapshotAnimateToggle(bool toTop) {
    if (!toTop) _isInSnapshotView = false;
    engine::Ref<ui::RectTransform> photo =
        ScreenshotContainer ? dynamic_cast<ui::RectTransform*>(&ScreenshotContainer->transform()) : nullptr;
    ui::RectTransform* holder = toTop ? TopScreenshotHolder.get() : BottomScreenshotHolder.get();
    // With no photo or holder a call with zero delay is returned, so a caller can still attach
    // OnComplete.
    if (!photo || !holder) return engine::Tweens::DelayedCall(0, [] {});
    photo->SetParent(holder, true);
    // Both tweens below have the photo as target, so the kill has to come before either: placed
    // between them it would stop the resize just started.
    engine::Tweens::Kill(*photo);
    engine::Tweens::Vector2(
        [photo](glm::vec2 size) {
            if (photo) photo->SetSizeDelta(size);
        },
        photo->sizeDelta(), glm::vec2(0), 0.3)
        .SetTarget(*photo);
    return engine::Tweens::Vector3(
               [photo](glm::vec3 at) {
                   if (photo) photo->SetLocalPosition(at);
               },
               photo->localPosition(), glm::vec3(0), 0.3)
        .SetTarget(*photo);
}

void MPScanningView::RegisterSnapshotClick() {
    if (!ScreenshotContainer) return;
    auto& container = ScreenshotContainer->gameObject();
    auto* button = container.GetComponent<ui::Button>();
    if (!button) button = container.AddComponent<ui::Button>();
    // Handlers from an earlier registration are dropped, so one tap does not run OnSnapshotTapped
    // twice.
    button->onClick.Clear();
    snapshotClick_ = button->onClick.Subscribe([this] { OnSnapshotTapped(); });
}

// Opens the photo again after the guest had put it away. The flag set first makes a relocalisation
// that finishes meanwhile wait for OnSnapshotOkClick. The button is removed at the end, so the
// photo takes no further tap until that method registers it again.
void MPScanningView::OnSnapshotTapped() {
    _isInSnapshotView = true;
    ShowCenterText(false);
    // The blue button comes once the photo has grown into place.
    SnapshotAnimateToggle(true).OnComplete([this, alive = alive_] {
        if (*alive) AlphaAnim(ProgressionBlueButton.get(), true);
    });
    ShowText(Translate("ft_point_photo_area_2"));
    Guide(START_SCAN_STEPS::STOP);
    Hint(CGIMAGES::NONE);
    SetBlueStep("2");
    if (BlueButtonLabel) BlueButtonLabel->SetText(Translate("ft_got_it_exclamation"));
    if (ScreenshotContainer)
        if (auto* button = ScreenshotContainer->GetComponent<ui::Button>())
            ScreenshotContainer->gameObject().scene().Destroy(*button);
}

void MPScanningView::ExecuteDeferredActionsAndClear() {
    // The list is moved out before it runs, so an action that defers another one adds to the
    // member and not to the list being walked. The clear is needed because a moved-from vector has
    // no guaranteed content.
    auto actions = std::move(OnRelocalizeFinishedDeferred);
    OnRelocalizeFinishedDeferred.clear();
    for (auto& action : actions)
        if (action) action();
}

void MPScanningView::HandleScreenshotUI(const std::shared_ptr<engine::Texture2D>& texture) {
    if (screenshotDisplay) screenshotDisplay->texture = texture;
    if (SnapShotLoader) SnapShotLoader->SetActive(false);
    AlphaAnim(ScreenshotContainer.get(), true);
    AlphaAnim(Loading.get(), true);
    // The button appears only if the host's map is available. If the photo comes first, the
    // OnSessionAvailable handler shows the button later.
    if (room && room->State == Signaling::RoomState::SESSION_AVAILABLE) AlphaAnim(ProgressionBlueButton.get(), true);
    SetBlueStep("1");
}

void MPScanningView::CaptureScreenshot() {
    // The hide and show steps bracket the grab. If no image comes back, the previous screenshot is
    // kept.
    Guide(START_SCAN_STEPS::HIDE_DOT);
    if (auto* ar = Travlox::Instance)
        if (auto image = ar->GetBackgroundTexture2D())
            screenshot = std::shared_ptr<engine::Texture2D>(std::move(image));
    Guide(START_SCAN_STEPS::SHOW_DOT);
}

// Shrinks the photo to 200 by 400 at JPEG quality 40, since Base64 adds about a third to the size.
// A failed encode gives an empty string.
std::string MPScanningView::SnapshotText(const engine::Texture2D& photo) {
    auto jpeg = photo.Scaled(200, 400).EncodeToJPG(40);
    return jpeg ? platform::Cipher::Base64Encode(*jpeg) : std::string();
}

void MPScanningView::OnHasTimeout(const std::string& value) {
    auto* fsm = FSM();
    if (!fsm || !IsCurrent()) return;
    // A peer names the next view: only a view of this machine is taken.
    if (!fsm->_states.count(value)) {
        // At most 64 characters are logged, so the length of a peer's value does not set the
        // length of the log line.
        engine::PlatformLog::Warning("MPScanningView: ignored has_timeout naming no multi-user view: " +
                                     value.substr(0, 64));
        return;
    }
    fsm->SwitchState(value);
}

void MPScanningView::Init() {
    State::Init();
    // Groups start at alpha 0 and inactive, so the first AlphaAnim that shows one fades in from
    // nothing.
    for (auto* cg : {ExplanationTextCG.get(), ProgressionBlueButton.get(), ScreenshotContainer.get(), Loading.get()})
        if (cg) {
            cg->alpha = 0;
            cg->gameObject().SetActive(false);
        }
    if (SnapShotLoader) SnapShotLoader->SetActive(false);
    if (ExplanationText) ExplanationText->SetText("");

    connections_ += Signaling::OnStartNewSession.Subscribe([this](const Signaling::Room& r) {
        auto* fsm = FSM();
        if (!fsm) return;
        std::string own = OwnId();
        // The host is already in this view, so it restarts in place with Leave and Enter instead
        // of a switch. The guest goes back to the order view, from here or from its timeout view.
        if (r.HostId == own && IsCurrent()) {
            room = r;
            Leave(this);
            Enter(this, std::string());
        } else if (r.ClientId == own && (IsCurrent() || fsm->IsCurrentState("MPGuestTimeoutView"))) {
            room = r;
            fsm->SwitchState("MPScanningOrderView");
            // Leaving for the timeout view keeps the count, so a guest who comes from there has it
            // reset here for the new session.
            timesGuestTimeout = 0;
        }
    });
    connections_ += Signaling::OnSessionAvailable.Subscribe([this](const Signaling::Room& r) {
        if (!InSetup() || r.AnchorHostingType != Signaling::HostingType::ARKIT_AR_WORLD_MAP) return;
        room = r;
        // Both roles store the room, but only the guest goes on. Its photo may already be here; if
        // not, HandleScreenshotUI shows the button when it arrives, so either order works.
        if (!IsGuest()) return;
        AlphaAnim(Loading.get(), false);
        Queue([this] {
            SetBlueStep("1");
            if (screenshot) {
                if (SnapShotLoader) SnapShotLoader->SetActive(false);
                AlphaAnim(ScreenshotContainer.get(), true);
                AlphaAnim(ProgressionBlueButton.get(), true);
            }
        });
    });
    // Runs on both phones for world-map rooms and words the message by role. The check mark and
    // text stand for two seconds before the switch; MPConnectedView listens to the same event and
    // has the room by then.
    connections_ += Signaling::OnClientJoined.Subscribe([this](const Signaling::Room& r) {
        if (!InSetup() || r.AnchorHostingType != Signaling::HostingType::ARKIT_AR_WORLD_MAP) return;
        Guide(START_SCAN_STEPS::STOP);
        Hint(CGIMAGES::CHECK);
        bool guest = r.ClientId == OwnId();
        App::instance().Notify(BUTTONENUM::MP_SCANNING_EXPLANATION_TEXT,
                               {Translate(guest ? "ft_scan_complete_start" : "ft_friend_done_start")});
        if (guest) ShowCenterText(false);
        SetButtonRowAnchor(TopOfUITextYAnchor);
        AlphaAnim(ScreenshotContainer.get(), false);
        platform::Haptics::Instance().TriggerImpact(platform::HapticImpact::Medium);
        if (Loading) Loading->gameObject().SetActive(false);
        auto* tilk = TilkController::instance;
        if (tilk) tilk->DisableScanAnim();
        if (tilk && tilk->DoClearRoomOnConnect && RoomController::instance) RoomController::instance->ClearRoom();
        Track("connect", "ft_armap_connection_success");
        if (auto* fsm = FSM()) fsm->SwitchStateDelayed<MPConnectedView>(2000);
    });
    connections_ += Signaling::OnRawValueChanged.Subscribe([this](const std::string& key, const std::string& value) {
        if (key == timeoutKey) OnHasTimeout(value);
    });
    connections_ += ScanningController::OnRelocalizeFromMemoryFinished.Subscribe([this] {
        if (!IsCurrent()) return;
        Track("scan", "ft_guest_armap_success");
        auto join = [] {
            if (auto* hub = Hub()) hub->ClientJoin(nullptr);
        };
        // With the photo open the join is held back until OnSnapshotOkClick runs the deferred
        // list. Otherwise it follows after one second.
        if (!_isInSnapshotView)
            Queue(join, 1000);
        else
            OnRelocalizeFinishedDeferred.push_back(join);
    });
    connections_ += ScanningController::OnRelocalizeFromMemoryTimeout.Subscribe([this](Travlox::TrackingState) {
        if (!IsCurrent()) return;
        ++timesGuestTimeout;
        auto* fsm = FSM();
        if (!fsm) return;
        if (auto* timeout = fsm->GetState<MPGuestTimeoutView>())
            timeout->ChangeTryAgainButtonFunctionality(
                timesGuestTimeout >= MAX_GUEST_TIMEOUTS_RESCAN ? BUTTONENUM::MP_RESCAN : BUTTONENUM::FSM_BACK,
                room ? room->HostId : std::string());
        fsm->SwitchState("MPGuestTimeoutView");
    });
    connections_ += ScanningController::OnAdvanceScanProgress.Subscribe([this](float f) {
        if (!IsCurrent()) return;
        // Progress of 0.3 changes nothing, 0.5 asks the user to keep following, and 0.99 or more
        // counts as complete, so the end does not depend on reaching exactly 1.
        if (f > 0.4f && f < 0.99f) ShowText(Translate("ft_yellow_dot_keep_following"));
        if (f >= 0.99f) {
            Guide(START_SCAN_STEPS::STOP);
            ShowText(Translate("ft_scan_complete"));
            std::function<void()> shared = [] {
                App::instance().Notify(BUTTONENUM::MP_SCANNING_EXPLANATION_TEXT, {Translate("ft_shared_photo")});
            };
            App::instance().Notify(BUTTONENUM::YELLOWDOT_UI,
                                   {static_cast<int>(CGIMAGES::CHECK), static_cast<int>(CGIMAGES::HOURGLASS), shared});
        }
    });
    connections_ += NearbyDevices::OnSnapShotReceived.Subscribe([this](const std::string&, const std::string& data) {
        engine::PlatformLog::Log("== MPScanning View Got host screenshot");
        auto* fsm = FSM();
        // The photo is also taken in the order view: one that comes before the guest starts
        // scanning is kept in `screenshot`, where SetUp finds it.
        if (!fsm || !(IsCurrent() || fsm->IsCurrentState("MPScanningOrderView"))) return;
        engine::PlatformLog::Log("== MPScanning View Got host screenshot Got New Image");
        // Cleared before decoding, so data that cannot be decoded does not leave an older picture
        // on display.
        if (screenshotDisplay) screenshotDisplay->texture = nullptr;
        auto texture = DecodePeerPhoto(data);
        if (!texture) return;
        screenshot = texture;
        if (screenshotDisplay) screenshotDisplay->texture = texture;
        // The height test prevents a division by zero. The casts matter too: 200 by 400 gives 0.5,
        // where integer division would give 0.
        if (aspectRatioFitterSnapShot && texture->height() > 0)
            aspectRatioFitterSnapShot->aspectRatio =
                static_cast<float>(texture->width()) / static_cast<float>(texture->height());
        if (IsGuest() && IsCurrent()) {
            engine::PlatformLog::Log("== Snap 1");
            HandleScreenshotUI(texture);
        }
    });
}

void MPScanningView::Enter(State* oldState, const std::string& otherFSMState) {
    State::Enter(oldState, otherFSMState);
    if (textUnderlay) textUnderlay->DoOverride();
    if (auto* nearby = NearbyDevices::instance) nearby->StartBroadcasting();
    auto* hub = Hub();
    if (!hub) return;
    // The answer comes later, so all that depends on the role waits in SetUp. The old state is
    // passed along because SetUp treats a return from the timeout view differently.
    hub->GetMyRoom([this, oldState, alive = alive_](std::optional<Signaling::Room> r) {
        if (!*alive) return;
        if (!r) {
            MultizeltoConnectionProblem::ShowServiceError(FSM());
            return;
        }
        room = *r;
        SetUp(oldState);
    });
}

void MPScanningView::SetUp(State* oldState) {
    if (SnapShotLoader) SnapShotLoader->SetActive(false);
    AlphaAnim(ProgressionBlueButton.get(), false);
    if (CenterText) CenterText->gameObject().SetActive(false);
    for (auto* cg : {ScreenshotContainer.get(), Loading.get()})
        if (cg) {
            cg->alpha = 0;
            cg->gameObject().SetActive(false);
        }
    SetPhotoAlpha(0);
    worldmapScanStartTime = 0;
    _isInSnapshotView = false;
    if (ExplanationText) ExplanationText->SetText("");
    if (auto* mp = MPUIController::instance) mp->AnimateOutCommonBackground();
    if (TilkController::instance) TilkController::instance->Blur(false, true);
    if (ScreenshotContainer && TopScreenshotHolder)
        if (auto* photo = dynamic_cast<ui::RectTransform*>(&ScreenshotContainer->transform())) {
            photo->SetParent(TopScreenshotHolder.get(), false);
            photo->SetLocalPosition(glm::vec3(0));
            photo->SetSizeDelta(glm::vec2(0));
        }
    if (auto* close = CloseButton()) close->AnimateIn();
    SetProductsShown(false);
    if (auto* hub = Hub()) hub->RawInsertOrUpdate("sync_step", "3");

    // The host waits 0.8 seconds before scanning. The timer's id is kept so that Leave can cancel
    // a start that has not happened yet.
    if (!IsGuest()) {
        if (TopScreenshotHolder)
            TopScreenshotHolder->SetAnchorMin({TopScreenshotHolder->anchorMin().x, TopOfUITextYAnchor});
        startTimer_ = engine::Engine::Current().timers().After(
            0.8,
            [this, alive = alive_] {
                if (*alive) StartWorldMapScanning();
            },
            this);
        return;
    }
    if (TopScreenshotHolder)
        TopScreenshotHolder->SetAnchorMin({TopScreenshotHolder->anchorMin().x, TopOfUITextYAnchorInSnapshotMode});
    SetButtonRowAnchor(TopOfUITextYAnchorInSnapshotMode);
    // On a retry the guest has been through the photo step, so relocalisation starts at once,
    // without the delay and vibration of a first entry. The snapshot flag was reset above and is
    // not set again here.
    if (oldState && oldState->TypeName() == "MPGuestTimeoutView") {
        Relocalize();
        HandleScreenshotUI(screenshot);
        App::instance().Notify(BUTTONENUM::MP_BLUE_BTN, {std::string("1")});
        // Once now and once more after the photo's fade has settled.
        SetPhotoAlpha(1);
        Queue([this] { SetPhotoAlpha(1); }, 1000);
        return;
    }
    platform::Haptics::Instance().TriggerImpact(platform::HapticImpact::Medium);
    Queue(
        [this] {
            ShowText(Translate("ft_point_photo_area"));
            if (BlueButtonLabel) BlueButtonLabel->SetText(Translate("ft_got_it_exclamation"));
            if (screenshot) {
                HandleScreenshotUI(screenshot);
            } else {
                // No photo yet: the loader stands in the container until OnSnapShotReceived passes
                // the picture to HandleScreenshotUI, which hides it.
                if (SnapShotLoader) SnapShotLoader->SetActive(true);
                AlphaAnim(ScreenshotContainer.get(), true);
            }
            // Must be set before Relocalize, whose callback reads the flag when the map arrives to
            // choose the time limit.
            _isInSnapshotView = true;
            Relocalize();
        },
        800);
}

// Fetches the host's map, loads it and starts scanning against it. While the photo is open the
// background limit applies; otherwise the guest's own timeout does.
void MPScanningView::Relocalize() {
    Track("scan", "ft_guest_armap_start");
    auto* hub = Hub();
    if (!hub) return;
    hub->GetARMap([this, alive = alive_](bool ok, const std::string& base64) {
        if (!*alive) return;
        auto bytes = platform::Cipher::Base64Decode(ok ? base64 : std::string("!"));
        // A failed request and a map that cannot be decoded end alike in the service error. For a
        // failed request !ok decides, whatever the decoding gave.
        if (!ok || !bytes) {
            MultizeltoConnectionProblem::ShowServiceError(FSM());
            return;
        }
        // The map is loaded before the scan starts, since relocalisation needs it to match
        // against.
        if (auto* maps = MyWorldMapManager::Instance()) maps->LoadSerialized(maps->LoadFromBytes(*bytes));
        if (auto* scan = ScanningController::instance)
            scan->StartRelocalizationScanning(
                _isInSnapshotView ? RELOC_BACKGROUND_SECONDS : RELOC_GUEST_TIMEOUT_SECONDS, true);
    });
}

// The guest has seen the photo: scanning restarts with the guest's own limit in place of the
// background one, and the photo shrinks to the bottom, where a tap opens it again.
void MPScanningView::OnSnapshotOkClick() {
    if (auto* scan = ScanningController::instance) scan->StartRelocalizationScanning(RELOC_GUEST_TIMEOUT_SECONDS, true);
    ShowText("");
    AlphaAnim(ProgressionBlueButton.get(), false);
    ShowCenterText(true);
    AlphaAnim(Loading.get(), false);
    if (ScreenshotContainer && BottomScreenshotHolder)
        ScreenshotContainer->transform().SetParent(BottomScreenshotHolder.get(), true);
    SnapshotAnimateToggle(false);
    RegisterSnapshotClick();
    // Comes after SnapshotAnimateToggle has cleared the flag. A join held back under the photo is
    // sent now, and a relocalisation that finishes later queues its own.
    ExecuteDeferredActionsAndClear();
}

void MPScanningView::StartWorldMapScanning() {
    // The timer has fired, so its id is cleared and Leave does not cancel a spent one.
    startTimer_ = 0;
    captureFinished_ = ScanningController::OnCaptureWorldmapFinished.Subscribe([this] { HostMyWorldMap(); });
    _capturedPointsScreenshot = 0;
    // One photo is taken at once, so there can be a picture to publish even if no later tick meets
    // the conditions in TimedCapture.
    CaptureScreenshot();
    worldmapScanStartTime = 0;
    captureTimer_ = engine::Engine::Current().timers().After(
        1,
        [this, alive = alive_] {
            if (*alive) TimedCapture();
        },
        this);
    if (!IsCurrent()) return;
    Track("scan", "ft_host_armap_start");
    if (auto* ar = Travlox::Instance) ar->RestartAR(true);
    Guide(START_SCAN_STEPS::SHOW);
    ShowText(Translate("ft_yellow_dot_guide"));
    if (BlueButtonLabel) BlueButtonLabel->SetText(Translate("furnish_together_begin_furnishing"));
    AlphaAnim(ProgressionBlueButton.get(), true);
    SetBlueStep("0");
}

// One tick of the host's scan, about once a second. It replaces the photo when the view has become
// better mapped, then either gives up or arms the next tick.
void MPScanningView::TimedCapture() {
    captureTimer_ = 0;
    auto* ar = Travlox::Instance;
    // Without AR the tick sees 0 points and no mapping, so it takes no photo but still counts
    // towards the timeout.
    int points = ar ? static_cast<int>(ar->GetPointCloudData().size()) : 0;
    auto status = ar ? ar->GetWorldMappingStatus() : platform::ARWorldMappingStatus::NotAvailable;
    engine::PlatformLog::Log(" == Captured: " + std::to_string(points) + " " +
                             std::to_string(_capturedPointsScreenshot) + " " +
                             std::to_string(static_cast<int>(status)));
    auto* manipulation = ObjectManipulationController::instance;
    bool onFloor = manipulation &&
                   manipulation->FindPointOnARKITPlane(999, engine::Screen::width / 2.f, engine::Screen::height / 2.f);
    // A new photo needs a plane under the middle of the screen, a usable mapping status and more
    // points than the last photo taken here. After one at 500 points, 480 is passed over and 620
    // replaces it.
    if (onFloor && points > _capturedPointsScreenshot &&
        (status == platform::ARWorldMappingStatus::Mapped || status == platform::ARWorldMappingStatus::Extending)) {
        engine::PlatformLog::Log("== Captured Screen " + std::to_string(points));
        _capturedPointsScreenshot = points;
        CaptureScreenshot();
        if (auto* scan = ScanningController::instance) scan->ForceAdvancedScan();
    }
    // Despite its name this counts ticks, not a start time. With a limit of 60 the 61st tick gives
    // up, and returning without a new timer ends the chain.
    if (++worldmapScanStartTime > HOST_SCAN_TIMEOUT_SECONDS) {
        worldmapScanStartTime = 0;
        if (auto* scan = ScanningController::instance) scan->CalculateFlags();
        if (auto* fsm = FSM()) fsm->SwitchState("MPHostTimeoutView");
        return;
    }
    captureTimer_ = engine::Engine::Current().timers().After(
        1,
        [this, alive = alive_] {
            if (*alive) TimedCapture();
        },
        this);
}

// Zero means no timer is pending, so a second call does nothing.
void MPScanningView::StopCapture() {
    if (captureTimer_) engine::Engine::Current().timers().Cancel(captureTimer_);
    captureTimer_ = 0;
}

// Ends the capture ticks, so neither a new photo nor the host timeout can interrupt the upload.
// The subscription is made before GetWorldMap is called, so a map delivered at once is not missed.
void MPScanningView::HostMyWorldMap() {
    worldmapScanStartTime = 0;
    StopCapture();
    worldMapRead_ = MyWorldMapManager::OnReadWorldMap.Subscribe([this](const platform::ARWorldMap& map) {
        worldMapRead_.Disconnect();
        std::string base64 = platform::Cipher::Base64Encode(map.bytes);
        // The map itself stays out of the log: only its length.
        engine::PlatformLog::Log("Ground truth base64 map: " + std::to_string(base64.size()) + " characters");
        if (auto* hub = Hub())
            hub->AddARMap(base64, [this, alive = alive_](bool ok) {
                if (!*alive) return;
                engine::PlatformLog::Log(std::string("REST world map success: ") + (ok ? "True" : "False"));
                if (!ok) {
                    if (auto* fsm = FSM()) fsm->SwitchState("MultizeltoConnectionProblem");
                    return;
                }
                // The session is announced only after the upload has succeeded, so a guest who
                // hears of it can fetch the map.
                Queue(
                    [] {
                        Track("scan", "ft_host_armap_success");
                        if (auto* hub = Hub()) hub->SetSessionAvailable("123456", nullptr);
                    },
                    200);
            });
        // The photo goes out by its own route and does not wait for the result of the upload.
        // Without a screenshot nothing is published.
        Queue([this] {
            if (auto* scan = ScanningController::instance) scan->ToggleScanVisualFeedback(false, false);
            if (!screenshot) return;
            std::string photo = SnapshotText(*screenshot);
            engine::PlatformLog::Log("== Publish Screenshot");
            if (auto* nearby = NearbyDevices::instance) nearby->PublishImage(photo);
        });
    });
    if (auto* maps = MyWorldMapManager::Instance()) maps->GetWorldMap();
}

// Undoes what SetUp and the scan started, and is also called by the host's in-place restart. What
// is kept depends on the next state: the connected view keeps the message on screen, and the
// timeout view keeps the timeout count.
void MPScanningView::Leave(State* newState) {
    AlphaAnim(ProgressionBlueButton.get(), false);
    StopCapture();
    if (auto* nearby = NearbyDevices::instance) nearby->StopAdvertising();
    _isInSnapshotView = false;
    AlphaAnim(ScreenshotContainer.get(), false);
    if (Loading) Loading->gameObject().SetActive(false);
    if (CenterText) CenterText->gameObject().SetActive(false);
    SetButtonRowAnchor(TopOfUITextYAnchor);
    if (auto* close = CloseButton()) close->AnimateOut();
    if (TilkController::instance) TilkController::instance->DisableScanAnim();
    // A host who leaves within the first 0.8 seconds must not start scanning in a view that is no
    // longer shown.
    if (startTimer_) engine::Engine::Current().timers().Cancel(startTimer_);
    startTimer_ = 0;
    SetProductsShown(true);
    if (auto* scan = ScanningController::instance) scan->ToggleScanVisualFeedback(false, false);
    // A capture that finishes after this point no longer reaches HostMyWorldMap.
    captureFinished_.Disconnect();
    // On the way to MPConnectedView the success text and check mark stay, because that view clears
    // them itself.
    if (!newState || newState->TypeName() != "MPConnectedView") {
        App::instance().Notify(BUTTONENUM::YELLOWDOT_UI_RESET);
        if (ExplanationText) ExplanationText->SetText("");
        Guide(START_SCAN_STEPS::STOP);
    }
    // The count survives only the trip to the timeout view, so it measures failures in a row.
    if (!newState || newState->TypeName() != "MPGuestTimeoutView") timesGuestTimeout = 0;
    State::Leave(newState);
}

}  // namespace zelto
