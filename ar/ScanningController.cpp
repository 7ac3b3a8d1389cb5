/*
 * Runs the floor scan from two AR wrapper events. Frame updates follow the tracking status, run
 * timeouts and report trouble; anchor updates end an ordinary scan, where StartDefaultUI searches
 * the planes and, once it returns true, AcceptScan stores SCANNED, runs the waiting callback and
 * picks the next view. The Start methods and ResetScan begin a scan by setting currentState, which
 * the frame switch branches on. lastStatus and canSendNewStatus serve both the trouble reports and
 * the relocalisation start, so a change to either touches both. Delayed work goes through Invoke
 * by method name.
 */
#include "ar/ScanningController.h"

#include "ar/FsmBlockResetAR.h"
#include "ar/FsmResetAR.h"
#include "ar/FsmScannedAR.h"
#include "ar/MyWorldMapManager.h"
#include "ar/PlaneVisuals.h"
#include "ar/PointCloudEmitter.h"
#include "ar/RoomController.h"
#include "browse/SearchBehaviour.h"
#include "core/App.h"
#include "core/Debug.h"
#include "core/SoundManager.h"
#include "core/TilkController.h"
#include "core/UIController.h"
#include "engagement/ChatController.h"
#include "engagement/GAManager.h"
#include "engagement/Settings.h"
#include "engagement/TealiumInitializer.h"
#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/StaticResets.h"
#include "engine/Time.h"
#include "multiuser/MultizeltoCloudAnchorUIController.h"
#include "multiuser/RudavadOvuvivurAdaptor.h"
#include "multiuser/Signaling.h"
#include "placement/ExternalAssetController.h"
#include "placement/ObjectManipulationController.h"
#include "placement/ProductObjectContainer.h"
#include "shop/CheckoutController.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace zelto {

namespace {

// The variable exists so that its initialiser registers the reset at program start; the reset puts
// the shared flag back to true, since a static outlives the scene's controller.
[[maybe_unused]] const bool kStaticsReset =
    engine::StaticResets::Add([] { ScanningController::CanProgressAdvScanning = true; });

double Now() {
    return engine::Time::time();
}

}  // namespace

// The table is indexed by the enum's value, so its order must follow the enum: RELOCALIZING is 11
// and reads the twelfth entry. A value outside the table gives an empty view; a negative one
// becomes a huge size_t and fails the same bound check.
std::string_view NameOf(SCANNINGSTATE state) {
    static constexpr std::string_view names[] = {"NONE",
                                                 "ONBOARDING",
                                                 "SCANNED",
                                                 "RESETSCAN",
                                                 "ARKITFAIL",
                                                 "ONPAUSERESUME",
                                                 "EXCESSMOTION",
                                                 "ARINIT",
                                                 "NOFEATURES",
                                                 "LOOKWRONG",
                                                 "LOWLIGHT",
                                                 "RELOCALIZING",
                                                 "RELOCALIZING_FROM_MEMORY",
                                                 "CAPTURING_WORLDMAP"};
    auto i = static_cast<size_t>(state);
    return i < std::size(names) ? names[i] : std::string_view();
}

std::string_view NameOf(START_SCAN_STEPS step) {
    static constexpr std::string_view names[] = {"SHOW", "START", "SHOW_SIM", "STOP", "SHOW_DOT", "HIDE_DOT"};
    auto i = static_cast<size_t>(step);
    return i < std::size(names) ? names[i] : std::string_view();
}

void ScanningController::Awake() {
    instance = this;
    currentState = SCANNINGSTATE::NONE;
    if (Travlox::Instance) lastStatus = Travlox::Instance->GetTrackingState();
    frameFlag = false;
    canSendNewStatus = true;
}

// Drops the subscriptions, whose lambdas hold a bare this. The instance pointer is cleared only if
// it still points here, so destroying an older controller does not unset a newer one.
void ScanningController::OnDestroy() {
    connections_.Clear();
    if (instance == this) instance = nullptr;
}

// Binds the strings used with Invoke, InvokeRepeating and CancelInvoke to members. Renaming a
// method means changing its entry here and the strings at its call sites together, since the
// compiler does not check them.
std::function<void()> ScanningController::ResolveMethod(std::string_view name) {
    static const engine::MethodTable<ScanningController> table{
        {"ResetGroundPosition", &ScanningController::ResetGroundPosition},
        {"CheckConnectivity", &ScanningController::CheckConnectivity},
        {"ResetSendStatus", &ScanningController::ResetSendStatus},
        {"CancelLocalRelocalization", &ScanningController::CancelLocalRelocalization},
        {"RestartAR", &ScanningController::RestartAR},
        {"DelayCallback", &ScanningController::DelayCallback}};
    return table.Bind(this, name);
}

void ScanningController::Start() {
    if (Travlox::Instance) emitter = Travlox::Instance->PointCloudParticleSystem;
    connections_ += Travlox::ARFrameUpdatedEvent.Subscribe([this] { OnFrameUpdated(); });
    connections_ += Travlox::ARSessionTrackingChangedEvent.Subscribe([] {});
    connections_ += Travlox::ARAnchorUpdatedEvent.Subscribe([this] { OnAnchorUpdated(); });
    connections_ += Travlox::ARSessionInterruptedEvent.Subscribe([this] { InterruptionEvent(); });
    // Twice a second the ground plane is fitted again, but ResetGroundPosition acts only in
    // SCANNED; during a scan the frame and anchor handlers do that work.
    InvokeRepeating("ResetGroundPosition", 0.5, 0.5);
    connections_ +=
        CheckoutController::OnReceivePaymentStatus.Subscribe([this](CHECKOUTSTATUS status, const std::string&) {
            switch (status) {
                case CHECKOUTSTATUS::ERROR_CHECKOUTID:
                case CHECKOUTSTATUS::ERROR_TRANSACTION:
                case CHECKOUTSTATUS::ERROR_TRANSACTION_STR:
                case CHECKOUTSTATUS::ERROR_INVALID_CHECKOUTID:
                case CHECKOUTSTATUS::ERROR_INVALID_RES_PATH:
                // A completed payment and the listed errors all end the checkout, so they lift the
                // AR block; the remaining statuses leave it as it is.
                case CHECKOUTSTATUS::PAYMENT:
                    BlockAR(SCANBLOCK::UNBLOCK);
                    break;
                default:
                    break;
            }
        });
    connections_ += OnScanState.Subscribe([this](SCANNINGSTATE state) {
        if (state != SCANNINGSTATE::SCANNED) return;
        // SCANNED can be raised more than once, for instance by CalculateFlags, so the old timer
        // is cancelled first; otherwise repeating checks would pile up.
        CancelInvoke("CheckConnectivity");
        InvokeRepeating("CheckConnectivity", 1, 1);
    });
}

// --- helpers -------------------------------------------------------------------------------------------

void ScanningController::SwitchAR(std::string_view state) {
    if (ARScanningFSM) ARScanningFSM->SwitchState(std::string(state));
}

bool ScanningController::ARIs(std::string_view state) const {
    return ARScanningFSM && ARScanningFSM->IsCurrentState(state);
}

// Without a scanning machine ARIs returns false, so the controller then counts as not frozen and
// goes on handling frames.
bool ScanningController::IsFrozen() const {
    return ARIs(FsmBlockResetAR::StaticTypeName());
}

bool ScanningController::MultiViewIs(std::string_view view) const {
    auto* multi = MultizeltoCloudAnchorUIController::instance;
    return multi && multi->FSM && multi->FSM->IsCurrentState(view);
}

bool ScanningController::MainViewIs(std::string_view view) const {
    auto* hub = TilkController::instance;
    return hub && hub->FSM && hub->FSM->IsCurrentState(view);
}

void ScanningController::SwitchMainView(const std::string& view) {
    auto* hub = TilkController::instance;
    if (hub && hub->FSM) hub->FSM->SwitchState(view);
}

bool ScanningController::RoomHasProducts() const {
    auto* rooms = RoomController::instance;
    return rooms && rooms->CurrentRoom && !rooms->CurrentRoom->productObjects.empty();
}

// Counts a product still waiting for the scan to finish as well as those already in the room, so
// the result can be true while the room is empty.
bool ScanningController::HasProductsCheck() const {
    auto* placement = ExternalAssetController::instance;
    return RoomHasProducts() || (placement && placement->HasPendingScan());
}

MultizeltoModel& ScanningController::Multi() const {
    return App::instance().GetModel<MultizeltoModel>();
}

void ScanningController::ShowDotsObject(bool show) {
    if (emitter) emitter->gameObject().SetActive(show);
}

void ScanningController::StopDots() {
    if (!emitter) return;
    emitter->Stop();
    emitter->gameObject().SetActive(false);
}

// --- states --------------------------------------------------------------------------------------------

void ScanningController::SetCurrentState(SCANNINGSTATE state) {
    currentState = state;
    OnScanStatusChange.Raise(state);
}

// The state is stored before the events go out, so a listener that reads CurrentState sees the new
// value. Raising OnScanState with SCANNED also restarts the connectivity timer through the
// subscription made in Start; SetCurrentState does not do that.
void ScanningController::SetNewState(SCANNINGSTATE state) {
    currentState = state;
    OnScanStatusChange.Raise(state);
    OnScanState.Raise(state);
}

// A repeated call in RESETSCAN raises nothing. While OnScanState has no subscriber the state is
// left unchanged too, so callers can't take RESETSCAN for granted afterwards.
void ScanningController::DisplayRescanMessage() {
    if (currentState != SCANNINGSTATE::RESETSCAN && !OnScanState.empty()) SetNewState(SCANNINGSTATE::RESETSCAN);
}

// Writes the field directly, so no listener hears of the change. A finished scan is kept.
void ScanningController::ResetOnboarding() {
    if (currentState != SCANNINGSTATE::SCANNED) currentState = SCANNINGSTATE::NONE;
}

// There is one slot: a new action replaces the one before it. The frame handler runs it in
// RELOCALIZING, and in ONBOARDING while the scan is not silent and the floor is not yet found.
void ScanningController::AddAction(std::function<void()> action) {
    Debug::Log()("AddAction");
    perFrameCallback = std::move(action);
}

void ScanningController::SetRelocalization(bool, RELOCALIZATION_SOURCE source) {
    Multi().relocalizationSource = source;
}

// --- frame and anchor handling ---------------------------------------------------------------------------

void ScanningController::OnFrameUpdated() {
    TrackingState s = Travlox::Instance ? Travlox::Instance->GetTrackingState() : TrackingState::NotInitialized;
    bool changed = s != _lastTrackingState;
    if (changed)
        engine::PlatformLog::Log("Tracking state changed from " + std::string(Travlox::NameOf(_lastTrackingState)) +
                                 " to " + std::string(Travlox::NameOf(s)));
    // Recorded before the frozen check, so a status change during a freeze is not taken for a new
    // one when handling resumes. currentScanTime, by contrast, stands still while frozen, and
    // ExceededScanTime with it.
    _lastTrackingState = s;
    if (IsFrozen()) return;
    currentScanTime = Now();

    switch (currentState) {
        case SCANNINGSTATE::NONE:
            return;
        case SCANNINGSTATE::ONBOARDING:
            // StartDefaultUI is called here for its effect on the ground plane as well as its
            // result. Success just skips the trouble check; the state stays ONBOARDING until
            // OnAnchorUpdated accepts the scan.
            if ((s == TrackingState::ConnectedWithTracking && StartDefaultUI()) || isSilentScan) break;
            if (perFrameCallback) perFrameCallback();
            if (changed) ProblemCheck();
            break;
        case SCANNINGSTATE::RESETSCAN:
            if (s == TrackingState::ConnectedWithTracking && StartDefaultUI()) break;
            if (changed) ProblemCheck();
            break;
        case SCANNINGSTATE::RELOCALIZING:
            // lastStatus works as a latch that lets this setup run on the first frame only.
            // StartOnboardinScanning resets it to NotInitialized, but its call to
            // SetRelocalizationStatus ends with Relocalizing again, so the next frame goes
            // straight to the timeout action.
            if (lastStatus != TrackingState::Relocalizing) {
                canSendNewStatus = false;
                isRelocalizing = true;
                lastStatus = TrackingState::Relocalizing;
                Invoke("ResetSendStatus", 3);
                StartOnboardinScanning(
                    false,
                    [this] {
                        isRelocalizing = false;
                        lastStatus = TrackingState::ConnectedWithTracking;
                        SwitchMainView("RoomRelocalizeSucces");
                    },
                    false, SCANNINGSTATE::RELOCALIZING);
                // Added after the scan has started, because the timeout is measured from the
                // startScanTime set there.
                AddAction([this] { RelocalizationTimeoutCheck(); });
            }
            if (perFrameCallback) perFrameCallback();
            break;
        case SCANNINGSTATE::RELOCALIZING_FROM_MEMORY: {
            double t = Now() - relocalizingStartTime;
            // Tracking within the first half second is not accepted, and success is tested before
            // the timeout. With a start at 10.0 and a timeout of 8, tracking at 10.3 is ignored,
            // at 10.6 it finishes the scan, and without tracking the scan gives up at 18.0.
            if (s == TrackingState::ConnectedWithTracking && t > 0.5) {
                SetCurrentState(SCANNINGSTATE::SCANNED);
                SwitchAR(FsmScannedAR::StaticTypeName());
                ToggleScanVisualFeedback(false, false);
                // The state is read again because the calls above may have changed it. As it is
                // SCANNED by now, StartDefaultUI leaves the ground plane alone if it is less than
                // 0.15 off.
                if (currentState == SCANNINGSTATE::SCANNED) StartDefaultUI();
                OnRelocalizeFromMemoryFinished.Raise();
            } else if (t >= relocalizingTimeoutTime) {
                ToggleScanVisualFeedback(false, false);
                currentState = SCANNINGSTATE::RESETSCAN;
                OnRelocalizeFromMemoryTimeout.Raise(s);
            }
            break;
        }
        case SCANNINGSTATE::CAPTURING_WORLDMAP:
            // With advanced scanning on, this stays false until the progress reaches 1, even if
            // planes were found long before.
            if (StartDefaultUI()) {
                SetNewState(SCANNINGSTATE::SCANNED);
                OnCaptureWorldmapFinished.Raise();
            }
            break;
        default:
            break;
    }

    if (showDots && Travlox::Instance) {
        pointData = Travlox::Instance->GetPointCloudData();
        hasPointData = true;
        frameFlag = true;
    }
}

// Called on a change of status, not on each frame. A change 3 seconds into the scan is logged but
// not reported, and it is not looked at again until the status changes once more. The angle goes
// to the log and decides nothing.
void ScanningController::ProblemCheck() {
    double scanTime = currentScanTime - startScanTime;
    float angle = TilkController::instance ? TilkController::instance->AngleToGroundPlane() : 0.f;
    engine::PlatformLog::Log("scanTime: " + std::to_string(scanTime) + ", angle: " + std::to_string(angle));
    if (scanTime > 5) ReportARStatus();
}

// Raises the trouble through OnScanState without storing it, so currentState still names the
// running scan. A report is followed by a pause of 3 seconds, and a status equal to lastStatus is
// not reported again.
void ScanningController::ReportARStatus() {
    TrackingState a = Travlox::Instance ? Travlox::Instance->GetTrackingState() : TrackingState::NotInitialized;
    if (!canSendNewStatus || a == lastStatus || isSilentScan) return;
    SCANNINGSTATE report;
    switch (a) {
        case TrackingState::NotInitialized:
            report = SCANNINGSTATE::ARINIT;
            break;
        case TrackingState::ConnectedWithoutTracking_ExcessiveMotion:
            report = SCANNINGSTATE::EXCESSMOTION;
            break;
        case TrackingState::ConnectedWithoutTracking_NotEnoughFeatures:
            report = SCANNINGSTATE::NOFEATURES;
            break;
        case TrackingState::Relocalizing:
            report = SCANNINGSTATE::RELOCALIZING;
            break;
        default:
            // The remaining statuses are no trouble in themselves, so they are just recorded,
            // unless the wrapper finds the picture too dark, which is reported as LOWLIGHT.
            if (!Travlox::Instance || !Travlox::Instance->TooDark()) {
                lastStatus = a;
                return;
            }
            report = SCANNINGSTATE::LOWLIGHT;
            break;
    }
    OnScanState.Raise(report);
    canSendNewStatus = false;
    Invoke("ResetSendStatus", 3);
    lastStatus = a;
}

void ScanningController::OnAnchorUpdated() {
    if (IsFrozen()) return;
    currentScanTime = Now();
    bool scanning = currentState == SCANNINGSTATE::ONBOARDING || currentState == SCANNINGSTATE::RESETSCAN ||
                    currentState == SCANNINGSTATE::RELOCALIZING;
    // StartDefaultUI comes last because it moves the ground plane; the state and the status seen
    // on the latest frame must allow acceptance first.
    if (scanning && _lastTrackingState == TrackingState::ConnectedWithTracking && StartDefaultUI()) AcceptScan();
}

// More than a query: a call stores lowestY, may move the ground plane and raises OnUpdateAnchor
// while tracking, even when the result is then false because the advanced scan is incomplete.
bool ScanningController::StartDefaultUI() {
    if (!Travlox::Instance) return false;
    auto planes = Travlox::Instance->GetPlanes();
    if (planes.empty()) return false;
    // Start value for the minimum search; a plane at 999 or higher does not count as found.
    float lowest = 999;
    bool found = false;
    for (const auto& plane : planes)
        if (plane.position.y < lowest) {
            lowest = plane.position.y;
            found = true;
        }
    if (!found) return false;
    lowestY = lowest;

    auto* manipulation = ObjectManipulationController::instance;
    if (manipulation && manipulation->GroundPlane) {
        engine::Transform& ground = manipulation->GroundPlane->transform();
        glm::vec3 p = ground.position();
        // During a scan the ground follows the lowest plane exactly; afterwards small corrections
        // are ignored so that placed things don't jitter. With the ground at -1.40, a lowest plane
        // at -1.50 leaves it there, while one at -1.60 moves it.
        if (currentState != SCANNINGSTATE::SCANNED || std::abs(p.y - lowestY) >= 0.15f) {
            ground.SetParent(nullptr);
            ground.SetPosition({p.x, lowestY, p.z});
        }
    }
    if (Travlox::Instance->GetTrackingState() == TrackingState::ConnectedWithTracking) OnUpdateAnchor.Raise(lowestY);
    // An ordinary scan succeeds as soon as a plane is found. An advanced one at progress 0.6 still
    // returns false, although the ground was already placed above.
    return !(isAvancedScanning && advancedScanningProgress < 1);
}

// Order matters here: the multi-user sync is released before the source is cleared, and SCANNED is
// stored before the callback and the view checks, which depend on it.
void ScanningController::AcceptScan() {
    CancelInvoke("CancelLocalRelocalization");
    if (Multi().relocalizationSource == RELOCALIZATION_SOURCE::MULTIZELTOSCAN) {
        // The room's resync comes with the multi-user session; the hub client may apply products now.
        if (auto* adaptor = RudavadOvuvivurAdaptor::instance; adaptor && adaptor->signaling)
            adaptor->signaling->canSyncProducts = true;
    }
    Multi().relocalizationSource = RELOCALIZATION_SOURCE::NONE;

    engine::PlatformLog::Log("Accept Scan");
    SetNewState(SCANNINGSTATE::SCANNED);
    SwitchAR(FsmScannedAR::StaticTypeName());

    bool ranCallback = false;
    // Only a relocalisation runs its callback at once. The callback is left in savedCallback for
    // now, because the OrientationView branch below tests that it is empty; the branches taken
    // instead clear it, so it does not run twice.
    if (isRelocalizing && savedCallback) {
        savedCallback();
        ranCallback = true;
    }

    auto* chat = ChatController::instance;
    if (MainViewIs("ConversationalView")) {
        if (chat) chat->DestroyPopup([] {});
        if (ranCallback) savedCallback = nullptr;
    } else if (HasProductsCheck() && !savedCallback) {
        SwitchMainView("OrientationView");
    } else if (currentState != SCANNINGSTATE::NONE) {
        if (ranCallback) savedCallback = nullptr;
        if (!MainViewIs("RudavadOvuvivurView") && chat) chat->DestroyPopup(nullptr);
        // The delayed call switches the view after 2.9 seconds and runs a callback that is still
        // waiting. If the relocalisation views below have already taken the callback, only the
        // view switch remains.
        if (HasProductsCheck() && !MainViewIs("RoomRelocalizeManualCont")) Invoke("DelayCallback", 2.9);
        if (MainViewIs("RoomRelocalizeFail") || MainViewIs("RoomRelocalizeManual")) {
            // The slot is emptied before the call, so a callback that starts another scan can save
            // its own without having it wiped afterwards.
            if (auto callback = std::exchange(savedCallback, nullptr)) callback();
        }
    }

    // Reads the flag as the callback left it: the one set up by the RELOCALIZING case clears
    // isRelocalizing, so the ground animation can play after that scan too.
    if (HasProductsCheck() && !isRelocalizing) {
        auto* manipulation = ObjectManipulationController::instance;
        if (manipulation && manipulation->GroundPlane)
            if (auto* holder = manipulation->GroundPlane->GetComponentInChildren<PlaneHolder>(true))
                holder->PlayGroundAnim();
    }

    if (auto* search = SearchBehaviour::instance; search && search->searchInputField)
        search->searchInputField->DeactivateInputField();

    StopDots();
    if (auto* hub = TilkController::instance) {
        hub->DisableScanAnim();
        hub->RayCatcherActive(true);
    }
    // Cleared at the end because the callback and animation tests above still need it.
    isRelocalizing = false;
}

// A container without a Model leaves the view unchanged; LiveView is for the case of no active
// container at all.
void ScanningController::DelayCallback() {
    if (auto callback = std::exchange(savedCallback, nullptr)) callback();
    auto* hub = TilkController::instance;
    ProductObjectContainer* container = hub ? hub->ActiveProductObjectContainer() : nullptr;
    if (container) {
        if (container->Model) SwitchMainView("FloatView");
    } else if (!MainViewIs("RudavadOvuvivurView")) {
        SwitchMainView("LiveView");
    }
}

void ScanningController::RelocalizationTimeoutCheck() {
    // Measured from the scan's start, with the frame handler's clock. Failure changes the view but
    // not currentState, so a floor found later can still be accepted, and AcceptScan has a case
    // for the RoomRelocalizeFail view.
    if (!ExceededScanTime(25)) return;
    RemoveAction();
    Debug::LogError()("RELOCALIZING Fail");
    OnStartStopScanning.Raise(START_SCAN_STEPS::STOP);
    SwitchMainView("RoomRelocalizeFail");
}

// --- scan starts ------------------------------------------------------------------------------------------

bool ScanningController::StartOnboardinScanning(bool silent, std::function<void()> onFinishScan,
                                                bool isAvancedScanningArg, SCANNINGSTATE scanningState) {
    // A finished scan has to be reset first. On false nothing has been changed and onFinishScan is
    // dropped, so a caller that needs its callback must look at the result.
    if (currentState == SCANNINGSTATE::SCANNED || IsFrozen()) return false;
    CancelInvoke("CancelLocalRelocalization");
    advancedScanningProgress = 0;
    isAvancedScanning = isAvancedScanningArg;
    savedCallback = std::move(onFinishScan);
    // Makes the next frame count as a status change unless the session really is uninitialised, so
    // this scan does not inherit the previous one's status.
    _lastTrackingState = TrackingState::NotInitialized;
    isSilentScan = silent;
    // A timer left from an earlier report would end the new 3-second pause too soon.
    CancelInvoke("ResetSendStatus");
    canSendNewStatus = false;
    Invoke("ResetSendStatus", 3);
    lastStatus = TrackingState::NotInitialized;
    startScanTime = Now();

    if (auto* hub = TilkController::instance) {
        if (silent)
            hub->DisableButtons();
        else if (!MultiViewIs("MultizeltoScanningView"))  // it has hints of its own
            hub->EnableScanAnim();
    }
    showDots = !silent;
    ShowDotsObject(!silent);
    if (auto* tealium = TealiumInitializer::Instance)
        tealium->TrackEvent({"welcome"}, "conversation", "tap", "scan_room_start", {}, "", false);

    SetNewState(scanningState);
    SetRelocalizationStatus();
    return true;
}

// The map a peer handed over; this platform has none, so the manager ends without one.
void ScanningController::LoadStoredWorldMap() {
    if (auto* maps = MyWorldMapManager::Instance()) maps->LoadSerialized();
}

void ScanningController::SetRelocalizationStatus() {
    auto& multi = Multi();
    engine::PlatformLog::Log("-- Relocalization Method" + std::to_string(static_cast<int>(multi.relocalizationSource)) +
                             " : current : " + std::string(NameOf(currentState)));
    // Marks relocalising as already known: ReportARStatus won't announce it, and the RELOCALIZING
    // case of the frame handler won't start its setup again.
    lastStatus = TrackingState::Relocalizing;
    switch (multi.relocalizationSource) {
        case RELOCALIZATION_SOURCE::MULTIZELTOSCAN:
            CancelInvoke("CancelLocalRelocalization");
            Invoke("CancelLocalRelocalization", 12);
            isRelocalizing = true;
            if (multi.connectMode != CONNECT_MODE::DISCONNECTED) LoadStoredWorldMap();
            break;
        case RELOCALIZATION_SOURCE::SINGLESCAN:
            CancelInvoke("CancelLocalRelocalization");
            Invoke("CancelLocalRelocalization", 10);
            isRelocalizing = true;
            break;
        case RELOCALIZATION_SOURCE::NONE:
            // While connected, a stored map is loaded only if a relocalisation is under way.
            // Disconnected, the 10-second limit is set instead, and a connected scan without
            // relocalisation gets neither.
            if (isRelocalizing && multi.connectMode != CONNECT_MODE::DISCONNECTED) {
                LoadStoredWorldMap();
            } else if (multi.connectMode == CONNECT_MODE::DISCONNECTED) {
                CancelInvoke("CancelLocalRelocalization");
                Invoke("CancelLocalRelocalization", 10);
            }
            break;
        case RELOCALIZATION_SOURCE::SAVELOADROOM:
            break;
    }
}

// The timer's end counts as failure only if the latest frame still reports Relocalizing. Otherwise
// it passes without effect, and the source is kept.
void ScanningController::CancelLocalRelocalization() {
    if (_lastTrackingState != TrackingState::Relocalizing) return;
    engine::PlatformLog::Log("-- R... Last state : " + std::string(Travlox::NameOf(_lastTrackingState)));
    Multi().relocalizationSource = RELOCALIZATION_SOURCE::NONE;
    OnRelocalizationFailed.Raise();
}

void ScanningController::StartRelocalizationScanning(float timeoutTimeSeconds, bool silent) {
    // A second call while this scan runs raises no state events, but it does restart the clock and
    // replace the timeout.
    if (currentState != SCANNINGSTATE::RELOCALIZING_FROM_MEMORY) SetNewState(SCANNINGSTATE::RELOCALIZING_FROM_MEMORY);
    relocalizingStartTime = Now();
    relocalizingTimeoutTime = timeoutTimeSeconds;
    ToggleScanVisualFeedback(!silent, !silent);
}

void ScanningController::StartWorldmapCaptureScanning(bool silent, bool isAvancedScanningArg, float) {
    advancedScanningProgress = 0;
    isAvancedScanning = isAvancedScanningArg;
    startScanTime = Now();
    showDots = !silent;
    ShowDotsObject(!silent);
    OnScanStatusChange.Raise(currentState);
    engine::PlatformLog::Log("== Cep statrted");
    SetNewState(SCANNINGSTATE::CAPTURING_WORLDMAP);
}

// RESETSCAN lets the next anchor update accept a floor again, and the cleared lastStatus allows
// the same trouble to be reported anew. savedCallback is kept, so a callback still waiting stays
// with the repeated scan.
void ScanningController::ResetScan(bool hideAll) {
    if (IsFrozen()) return;
    engine::PlatformLog::Log("Reset Scan");
    if (UIController::instance) UIController::instance->CloseRescanClick();
    DisplayRescanMessage();
    lastStatus = TrackingState::NotInitialized;
    if (hideAll && !MainViewIs("HideAllView")) SwitchMainView("HideAllView");
    if (!MultiViewIs("MultizeltoScanningView") && !MainViewIs("RoomRelocalizeManual"))
        if (auto* hub = TilkController::instance) hub->EnableScanAnim();
    showDots = true;
    ShowDotsObject(true);
    tipsShown = false;
}

void ScanningController::ResetFromSettings() {
    if (GAManager::Instance) GAManager::Instance->RegisterEvent("RESCAN", "SETTINGS");
    if (!HasProductsCheck()) {
        if (Settings::instance) Settings::instance->OnClickExitSettings();
        return;
    }
    // NONE is written without events and makes the frame handler return early, so the session
    // restart below is not treated as a running scan.
    currentState = SCANNINGSTATE::NONE;
    SwitchMainView("OnMinimizeView");
    SwitchAR(FsmResetAR::StaticTypeName());
    if (auto* hub = TilkController::instance) hub->DisableButtons();
    StopDots();
    if (Travlox::Instance) Travlox::Instance->RestartAR(true);
}

// A session that is relocalising is restarted. Otherwise, if it is tracking, the scan counts as
// done, but AcceptScan is bypassed: savedCallback does not run and no view is chosen.
void ScanningController::CancelScan() {
    engine::PlatformLog::Log("Cancelling scan");
    StopDots();
    if (auto* hub = TilkController::instance) hub->DisableScanAnim();
    if (Travlox::Instance && Travlox::Instance->IsRelocalizing())
        Travlox::Instance->RestartAR(true);
    else
        CalculateFlags();
    CancelInvoke("CancelLocalRelocalization");
}

void ScanningController::CalculateFlags() {
    if (Travlox::Instance && Travlox::Instance->IsTracking()) SetNewState(SCANNINGSTATE::SCANNED);
}

// Clears the scan's visuals and the relocalising flag but leaves currentState alone, so a running
// scan can still be accepted.
void ScanningController::HideScan() {
    StopDots();
    if (auto* hub = TilkController::instance) {
        hub->DisableScanAnim();
        hub->RayCatcherActive(true);
    }
    isRelocalizing = false;
}

// The two switches are independent: dots can show without the animation. Turning dots off also
// stops the frame handler from fetching point data.
void ScanningController::ToggleScanVisualFeedback(bool animation, bool dots) {
    showDots = dots;
    ShowDotsObject(dots);
    if (auto* hub = TilkController::instance) {
        if (animation)
            hub->EnableScanAnim();
        else
            hub->DisableScanAnim();
    }
}

}  // namespace zelto
