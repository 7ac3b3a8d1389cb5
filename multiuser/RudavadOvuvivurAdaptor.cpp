/*
 * Runs a shared furnishing session from the search for a partner to its end. InitMultizelto checks
 * connectivity, connects to the hub and starts broadcasting, and Search later picks a view or a
 * partner from the devices found. Hub events then assign the host or guest role, and each role
 * scans, places or resolves the anchor and reports back to the hub. The model's connectMode is the
 * shared record of the role, and the two state machines decide what is on screen. Many steps
 * finish later, so callbacks check again that the setup view is still open, or that their token or
 * number is still current, before acting. Start must have run for hub events to arrive here.
 */
#include "multiuser/RudavadOvuvivurAdaptor.h"

#include "ar/ScanningController.h"
#include "catalogue/ApiV2.h"
#include "catalogue/LanguageController.h"
#include "catalogue/WebAPI.h"
#include "core/App.h"
#include "core/Buttons.h"
#include "core/FiniteStateMachine.h"
#include "core/LiveView.h"
#include "core/TilkController.h"
#include "core/UIController.h"
#include "engagement/ChatController.h"
#include "engagement/TealiumInitializer.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "multiuser/MPConnectedView.h"
#include "multiuser/MultiZelto.h"
#include "multiuser/MultizeltoCloudAnchorController.h"
#include "multiuser/MultizeltoCloudAnchorUIController.h"
#include "multiuser/MultizeltoModel.h"
#include "multiuser/MultizeltoScanningView.h"
#include "multiuser/MultizeltoViews.h"
#include "multiuser/NearbyDevices.h"

#include <algorithm>
#include <cmath>

namespace zelto {

namespace {

MultizeltoModel& Model() {
    return App::instance().GetModel<MultizeltoModel>();
}

// Null until the hub object exists; SwitchMain then does nothing.
FiniteStateMachine* MainFSM() {
    auto* hub = TilkController::instance;
    return hub ? hub->FSM.get() : nullptr;
}

FiniteStateMachine* MultiFSM() {
    auto* ui = MultizeltoCloudAnchorUIController::instance;
    return ui ? ui->FSM.get() : nullptr;
}

void SwitchMain(const std::string& view) {
    if (auto* fsm = MainFSM()) fsm->SwitchState(view);
}

void SwitchMulti(const std::string& view) {
    if (auto* fsm = MultiFSM()) fsm->SwitchState(view);
}

// The guard used by hub events and anchor callbacks: a result that arrives after the user has left
// the setup view must not change views or join a session.
bool InSetup() {
    auto* fsm = MainFSM();
    return fsm && fsm->IsCurrentState("RudavadOvuvivurView");
}

// Without a language controller the key itself is shown, so an error view still has some text.
std::string Translate(const std::string& key) {
    auto* language = LanguageController::Instance();
    return language ? language->GetTranslation(key) : key;
}

// Returns the host when own is the client, and the client in any other case. With host A and
// client B, B gets A and A gets B.
std::string OtherMember(const Signaling::Room& room, const std::string& own) {
    return room.ClientId == own ? room.HostId : room.ClientId;
}

}  // namespace

// Starts with a token, so a search begun before the first redraw already has something to compare
// against.
RudavadOvuvivurAdaptor::RudavadOvuvivurAdaptor() : searchingCancellation(Signaling::NewGuid()) {}

void RudavadOvuvivurAdaptor::Awake() {
    // The first adaptor to wake keeps the role; a later one does not take it over.
    if (!instance) instance = this;
}

// Steps queued through Later hold a copy of the alive_ pointer, so clearing the flag here turns
// them into no-ops once this object is gone.
void RudavadOvuvivurAdaptor::OnDestroy() {
    *alive_ = false;
    if (instance == this) instance = nullptr;
}

void RudavadOvuvivurAdaptor::Start() {
    connections_ += Signaling::OnDisconnected.Subscribe([this] { OnHubDisconnected(); });
    connections_ += Signaling::OnStartNewSession.Subscribe([this](const Signaling::Room& r) { OnSessionStarted(r); });
    connections_ +=
        Signaling::OnSessionAvailable.Subscribe([this](const Signaling::Room& r) { OnSessionAvailable(r); });
    connections_ += Signaling::OnClientJoined.Subscribe([this](const Signaling::Room& r) { OnClientJoined(r); });
    connections_ += Signaling::OnRoomMemberDisconnected.Subscribe(
        [this](const std::string& id, const Signaling::Room& r) { OnRoomMemberDisconnected(id, r); });
    // A default retry, so the problem view has an action even if it opens before ShowError has set
    // one.
    MultizeltoConnectionProblem::ViewModel::OnTryAgainClick = [this] { InitMultizelto(); };
    // A refusal shows the connectivity error. A grant restarts the search only while the problem
    // view is open, so permission given at another moment does not pull the user into the setup.
    connections_ += NearbyDevices::OnBluetoothPermissionCallback.Subscribe([this](bool granted) {
        if (!granted) return ShowBadConnectivity();
        auto* fsm = MultiFSM();
        if (fsm && fsm->IsCurrentState("MultizeltoConnectionProblem")) InitMultizelto();
    });
    // A failed relocalization does not end the session at once. It arms a listener, and the
    // session ends when the live view is next entered.
    connections_ += ScanningController::OnRelocalizationFailed.Subscribe(
        [this] { liveViewArm_ = LiveView::onFireLiveVew.Subscribe([this] { OnEnterLivewView(); }); });
    // Leaving the searching view by whatever route draws a new token, which makes a pending Search
    // give up. Inactive state machines are included, but one created after Start is not watched.
    for (auto* fsm : gameObject().scene().FindObjectsOfType<FiniteStateMachine>(true)) {
        connections_ += fsm->OnStateChanged.Subscribe([this](State*, State* previous) {
            if (previous && previous->TypeName() == "MPSearchingView") DrawSearchToken();
        });
    }
}

void RudavadOvuvivurAdaptor::Update() {
    // Counts seconds, while the view's minimum time and the delays are in milliseconds.
    if (timerEnabled) timer += static_cast<float>(engine::Time::deltaTime());
}

void RudavadOvuvivurAdaptor::Later(int milliseconds, std::function<void()> step) {
    // The flag is held by the step itself, so it can be tested safely after the adaptor has been
    // destroyed; testing a member through this could not.
    auto guarded = [alive = alive_, step = std::move(step)] {
        if (*alive) step();
    };
    // Uses the hub's action queue when there is one and the engine's timers otherwise. The queue
    // takes milliseconds and the timers take seconds.
    if (auto* hub = TilkController::instance) return hub->AddAction(std::move(guarded), std::max(milliseconds, 0));
    engine::Engine::Current().timers().After(milliseconds / 1000.0, std::move(guarded));
}

// Any search started earlier holds the previous token and stops when it compares the two.
void RudavadOvuvivurAdaptor::DrawSearchToken() {
    searchingCancellation = Signaling::NewGuid();
    engine::PlatformLog::Log("changing cancellation");
}

void RudavadOvuvivurAdaptor::CloseViewsAndButtons() {
    if (UIController::instance) UIController::instance->CloseAllViews();
    if (auto* buttons = TilkController::instance ? TilkController::instance->ButtonScript() : nullptr)
        buttons->HideAll();
}

void RudavadOvuvivurAdaptor::TrackConnect(const std::string& contentEvent) {
    if (auto* analytics = TealiumInitializer::Instance)
        analytics->TrackEvent({"furnish_together_view"}, "camera_view", "connect", contentEvent, {}, "", false);
}

// The text and the retry action are stored before the switch, so the view has both when it opens.
// The action stays in force until something replaces it.
void RudavadOvuvivurAdaptor::ShowError(const std::string& key, std::function<void()> retry) {
    MultizeltoConnectionProblem::ViewModel::Message = Translate(key);
    MultizeltoConnectionProblem::ViewModel::OnTryAgainClick = std::move(retry);
    SwitchMulti("MultizeltoConnectionProblem");
}

void RudavadOvuvivurAdaptor::ShowBadConnectivity() {
    ShowError("furnish_together_wifi", [this] { InitMultizelto(); });
}

void RudavadOvuvivurAdaptor::GotoFlatpackNotFound(std::function<void()> retryCallback) {
    ShowError("furnish_together_flatpack_not_found", std::move(retryCallback));
}

// ---- Searching for a partner ----

void RudavadOvuvivurAdaptor::InitMultizelto() {
    // The order matters: Search acts only while MPSearchingView is current, so both state machines
    // are moved before anything can answer. A failed check may call back at once, and its error
    // view then replaces the searching view.
    CloseViewsAndButtons();
    SwitchMain("RudavadOvuvivurView");
    SwitchMulti("MPSearchingView");
    OnEnterMultiZeltoClick([this](MultizeltoInitResult result) { OnInitResult(result); });
}

// Handles three starting points: connected and in a room, connected without a room, and not
// connected. The callback may run before this returns, or later from a hub answer, and some paths
// do not call it.
void RudavadOvuvivurAdaptor::OnEnterMultiZeltoClick(std::function<void(MultizeltoInitResult)> callback) {
    if (!nearbyController || !nearbyController->CheckConnectivity()) {
        callback(MultizeltoInitResult::ERR_BAD_CONNECTIVITY);
        return;
    }
    if (!signaling) {
        callback(MultizeltoInitResult::ERR_GENERAL_ERROR);
        return;
    }
    auto onConnect = [this, callback](bool ok) {
        // A failed connection shows its own error with a retry and skips the callback, so no
        // search is scheduled.
        if (!ok) return ShowError("furnish_together_error_connecting_service", [this] { InitMultizelto(); });
        // The callback goes first because an OK result empties the found-devices list.
        // Broadcasting also starts listening, and phones found from then on must not be wiped.
        callback(MultizeltoInitResult::OK_INITIALIZED);
        if (nearbyController) nearbyController->StartBroadcasting();
    };
    // The phone is still in a room, so the room's state decides where to resume instead of
    // starting a new search.
    if (signaling->initialized && signaling->InRoom()) {
        bool asked = signaling->GetMyRoom([this, callback](std::optional<Signaling::Room> room) {
            // The hub no longer knows a room for this phone, so it goes on as a fresh search.
            if (!room) {
                callback(MultizeltoInitResult::OK_INITIALIZED);
                if (nearbyController) nearbyController->StartBroadcasting();
                return;
            }
            switch (room->State) {
                // A partner was chosen but no anchor is ready, so the session is asked for again
                // with the other member. The platform passed on follows the room's hosting type.
                case Signaling::RoomState::HOST_JOINED: {
                    bool worldMap = room->AnchorHostingType == Signaling::HostingType::ARKIT_AR_WORLD_MAP;
                    if (signaling)
                        signaling->StartNewSessionWith(OtherMember(*room, signaling->SignalRConnectionId()),
                                                       worldMap ? Travlox::ARAPI::ARKit2 : Travlox::ARAPI::ARCore);
                    break;
                }
                // The anchor already exists, so its id is announced again and the host does not
                // have to place a new one.
                case Signaling::RoomState::SESSION_AVAILABLE:
                    if (signaling) signaling->SetSessionAvailable(room->CloudAnchorId, nullptr);
                    break;
                case Signaling::RoomState::CLIENT_JOINED:
                    callback(MultizeltoInitResult::ALREADY_INITIALIZED);
                    break;
            }
        });
        // False means the question was not sent, so its callback cannot be relied on and the error
        // is reported here.
        if (!asked) callback(MultizeltoInitResult::ERR_GENERAL_ERROR);
        return;
    }
    if (signaling->initialized) {
        engine::PlatformLog::Log("Multizelto: already initialized signaling but not in room");
        // The connection exists but may have a different id by now. Broadcasting waits in
        // onConnect until the id has been updated, since the published message carries it.
        signaling->Ping();
        signaling->UpdateMyConnectionId(onConnect);
        return;
    }
    // The callback is registered before connecting starts, so a quick result is not missed.
    signaling->Setup(onConnect);
    signaling->StartConnect();
}

void RudavadOvuvivurAdaptor::OnInitResult(MultizeltoInitResult result) {
    switch (result) {
        case MultizeltoInitResult::ERR_PERMISSION_NOT_GRANTED:
            ShowError("furnish_together_error_permission_nearby", [this] { InitMultizelto(); });
            break;
        case MultizeltoInitResult::ERR_BAD_CONNECTIVITY:
            ShowBadConnectivity();
            break;
        case MultizeltoInitResult::ERR_GENERAL_ERROR:
            engine::PlatformLog::Error("Got general error from initializing Multizelto and Nearby devices.");
            break;
        case MultizeltoInitResult::ALREADY_INITIALIZED:
            SwitchMulti("MultizeltoAlreadyFurnishingView");
            break;
        // Clears partners from an earlier search before the wait begins, otherwise Search would
        // count phones that may have left.
        case MultizeltoInitResult::OK_INITIALIZED: {
            if (auto* ui = MultizeltoCloudAnchorUIController::instance; ui && ui->nearbyDevicesMenu)
                ui->nearbyDevicesMenu->ResetMenu();
            TrackConnect("ft_armap_connection_start");
            // A copy taken now. If the user leaves the searching view, searchingCancellation
            // changes and this copy no longer matches.
            std::string token = searchingCancellation;
            Later(LookingForFriendWaitMilliseconds, [this, token] { Search(token, false); });
            break;
        }
    }
}

void RudavadOvuvivurAdaptor::Search(const std::string& token, bool secondWait) {
    auto* ui = MultizeltoCloudAnchorUIController::instance;
    NearbyDevicesMenu* menu = ui ? ui->nearbyDevicesMenu.get() : nullptr;
    int found = menu ? menu->DeviceQtd() : 0;
    // An empty list earns one more wait of the same length. The second call passes true, so it
    // gets past this line and a search waits twice at most.
    if (!secondWait && found == 0)
        return Later(LookingForFriendWaitMilliseconds, [this, token] { Search(token, true); });
    // With token A captured and B drawn since, the search belongs to a visit that has ended and
    // must not switch views.
    if (token != searchingCancellation) return;
    auto* fsm = MultiFSM();
    if (!fsm || !fsm->IsCurrentState("MPSearchingView")) {
        engine::PlatformLog::Log(
            "OnEnterMultiZeltoClick: no longer in RudavadOvuvivurView so don't resolve normal flow");
        return;
    }
    // Nobody found opens the no-device view and several open the list. Exactly one goes on below
    // and is connected to without asking the user.
    if (found == 0) return fsm->SwitchState("MultizeltoNoDeviceFoundView");
    if (found > 1) return fsm->SwitchState("MultizeltoDisplayDevicesView");
    auto* device = menu->GetFirstButton();
    // The count comes from the device ids and the button from the live buttons, so a count of one
    // does not guarantee a button.
    if (!device) return fsm->SwitchState("MultizeltoNoDeviceFoundView");
    auto* api = WebAPI::Instance().api.get();
    // The same locale rule as a tap on a button, applied here because this path skips the list.
    if (device->Locale != (api ? api->ApiLocale() : std::string()))
        return fsm->SwitchState("MultizeltoLocaleNotSameView");
    StartNewSessionWith(device->DeviceID, device->Api);
}

// ---- Starting the session ----

void RudavadOvuvivurAdaptor::StartNewSessionWith(const std::string& connectionId, Travlox::ARAPI api) {
    // A role is already held, so a second session is refused and no request reaches the hub.
    if (Model().connectMode != CONNECT_MODE::DISCONNECTED) {
        engine::PlatformLog::Log("== I am already connected");
        SwitchMulti("MultizeltoNoDeviceFoundView");
        return;
    }
    TrackConnect("ft_friend_connection_success");
    if (signaling) signaling->StartNewSessionWith(connectionId, api);
}

// Goes through the same connected check as a first start, so the role must have been reset before
// this has any effect.
void RudavadOvuvivurAdaptor::RestartSession(const std::string& recipientConnectionId) {
    StartNewSessionWith(recipientConnectionId, Travlox::ARAPI::ARKit2);
}

// The hub tells both members, and each finds its role by comparing its own id with the room's. A
// phone that is neither host nor client ignores the event.
void RudavadOvuvivurAdaptor::OnSessionStarted(const Signaling::Room& room) {
    if (!InSetup() || !signaling) return;
    const std::string& own = signaling->SignalRConnectionId();
    auto& model = Model();
    if (room.HostId == own) {
        model.currentRoomState = room;
        model.connectMode = CONNECT_MODE::HOST;
    } else if (room.ClientId == own) {
        // A guest already in another room keeps it. A repeated event for the same room is let
        // through and refreshes the stored state.
        if (signaling->InRoom() && signaling->RoomId() != room.RoomId) {
            engine::PlatformLog::Log(own + " is already in a room when receiving a StartNewSession, so do nothing");
            return;
        }
        model.currentRoomState = room;
        model.connectMode = CONNECT_MODE::GUEST;
    }
}

// ---- Host ----

void RudavadOvuvivurAdaptor::StartHostAnchorPlacement(const Signaling::Room& room) {
    MultizeltoScanningView::isServerARkit2 = SCANNINGMETHOD::HOST;
    if (auto* scan = ScanningController::instance) scan->SetRelocalization(false, RELOCALIZATION_SOURCE::NONE);
    // Starts measuring how long the host spends here, which OnClientJoined uses to keep the view
    // up for a minimum time.
    timer = 0;
    timerEnabled = true;
    if (anchorController) anchorController->ResetResolve();
    // Set before the switch, so a scan that completes quickly already has its handler. The room is
    // captured by value, which lets a retry repeat the step with the same data.
    MultizeltoScanningView::OnScanningComplete = [this, room] { OnHostScanComplete(room); };
    SwitchMulti("MultizeltoScanningView");
}

// Takes an anchor, places it for the room's hosting type and then announces its id to the hub. The
// steps are nested because each one needs the result of the one before.
void RudavadOvuvivurAdaptor::OnHostScanComplete(const Signaling::Room& room) {
    if (!anchorController) return;
    anchorController->AcquireAnchor([this, room](const platform::ARAnchor& anchor) {
        // Getting an anchor can take a while, and the user may have closed the setup in the
        // meantime.
        if (!InSetup()) {
            engine::PlatformLog::Log(
                "StartHostAnchorPlacement: no longer in RudavadOvuvivurView so don't resolve normal flow");
            return;
        }
        // Only a world-map session sends the anchor's pose, the hosting type for which
        // OnGuestScanComplete reads a position and rotation from the room.
        if (room.AnchorHostingType == Signaling::HostingType::ARKIT_AR_WORLD_MAP && signaling)
            signaling->ARkit2ShareFlatpackPosition(anchor.pose.position, anchor.pose.rotation);
        // Restarts the count, so the minimum viewing time runs from the placing of the anchor and
        // not from the start of the scan.
        timer = 0;
        timerEnabled = true;
        if (!anchorController) return;
        anchorController->PlaceHostAnchor(anchor, room.AnchorHostingType,
                                          [this, room](bool ok, const std::string& anchorId) {
                                              // Success without an id counts as failure, because a
                                              // guest would have nothing to resolve.
                                              if (ok && !anchorId.empty()) {
                                                  if (signaling) signaling->SetSessionAvailable(anchorId, nullptr);
                                                  return;
                                              }
                                              engine::PlatformLog::Error("Error on HostAnchor");
                                              if (auto* scan = ScanningController::instance)
                                                  scan->ToggleScanVisualFeedback(false, false);
                                              // The retry goes back to scanning for the same room
                                              // rather than searching for a partner again.
                                              ShowError("furnish_together_error_connecting_service",
                                                        [this, room] { StartHostAnchorPlacement(room); });
                                          });
    });
}

void RudavadOvuvivurAdaptor::OnSessionAvailable(const Signaling::Room& room) {
    // Only cloud-anchor sessions continue here; a world-map room is ignored.
    if (!InSetup() || !signaling || room.AnchorHostingType != Signaling::HostingType::ARCORE_CLOUD_ANCHOR) return;
    const std::string& own = signaling->SignalRConnectionId();
    auto* fsm = MultiFSM();
    if (!fsm) return;
    if (room.HostId == own) {
        // The flag is set before the switch, so the view knows its role when it opens. The guest
        // branch does the same with IsGuest.
        if (auto* wait = fsm->GetState<MPPleaseWaitView>()) wait->IsHost = true;
        fsm->SwitchState("MPPleaseWaitView");
    } else if (room.ClientId == own) {
        Model().currentRoomState = room;
        if (auto* scan = fsm->GetState<MPScanningExplanationTwo>()) scan->IsGuest = true;
        fsm->SwitchState("MPScanningExplanationTwo");
    }
}

// ---- Guest ----

void RudavadOvuvivurAdaptor::StartClientAnchorPlacement(const Signaling::Room& room) {
    MultizeltoScanningView::isServerARkit2 = room.AnchorHostingType == Signaling::HostingType::ARKIT_AR_WORLD_MAP
                                                 ? SCANNINGMETHOD::ARKITSERVER
                                                 : SCANNINGMETHOD::NONE;
    if (auto* scan = ScanningController::instance) scan->SetRelocalization(false, RELOCALIZATION_SOURCE::NONE);
    // Each attempt takes a new number, and zero means that no timeout is armed. If the first
    // attempt holds 1 and a retry holds 2, the timer of the first finds 2 here and does nothing,
    // so it cannot cut the retry short.
    uint64_t armed = resolveTimeout_ = ++nextTimeout_;
    Later(kResolveTimeoutMilliseconds, [this, armed, room] {
        if (armed != resolveTimeout_) return;
        resolveTimeout_ = 0;
        auto* fsm = MultiFSM();
        // A timeout matters only while the guest is still scanning; on another view the error
        // would interrupt something else.
        if (!fsm || !fsm->IsCurrentState("MultizeltoScanningView")) return;
        engine::PlatformLog::Log("== Triggered 50seconds timeout");
        GotoFlatpackNotFound([this, room] { StartClientAnchorPlacement(room); });
    });
    MultizeltoScanningView::OnScanningComplete = [this, room] { OnGuestScanComplete(room); };
    SwitchMulti("MultizeltoScanningView");
}

void RudavadOvuvivurAdaptor::OnGuestScanComplete(const Signaling::Room& room) {
    // The scan is done, so the timeout is disarmed before resolving starts. Otherwise it could
    // report a failure while the anchor is still being resolved.
    resolveTimeout_ = 0;
    // Starts from the origin with no rotation; glm takes the quaternion's w first. A value that is
    // missing or unreadable leaves its default in place, and position and rotation are read
    // independently.
    glm::vec3 position(0.f);
    glm::quat rotation(1, 0, 0, 0);
    if (room.AnchorHostingType == Signaling::HostingType::ARKIT_AR_WORLD_MAP) {
        if (auto it = room.Values.find("flatpack_position"); it != room.Values.end())
            if (auto read = Signaling::HubJsonEncoder::Read<glm::vec3>(it->second)) position = *read;
        if (auto it = room.Values.find("flatpack_rotation"); it != room.Values.end())
            if (auto read = Signaling::HubJsonEncoder::Read<glm::quat>(it->second)) rotation = *read;
    }
    if (!anchorController) return;
    anchorController->ResolveClientARAnchor(
        room.AnchorHostingType, room.CloudAnchorId,
        [this, room](bool ok) {
            if (!InSetup()) {
                engine::PlatformLog::Log(
                    "StartClientAnchorPlacement: no longer in RudavadOvuvivurView so don't resolve normal flow");
                return;
            }
            if (ok) {
                // The hub is told only after the anchor has resolved, so the join is not announced
                // for a guest that cannot place the scene.
                if (signaling) signaling->ClientJoin(nullptr);
                return;
            }
            engine::PlatformLog::Error("== Resolve Client Error with cloudanchorId " + room.CloudAnchorId);
            // The retry repeats the scan and arms a new timeout, since the first one was disarmed
            // above.
            GotoFlatpackNotFound([this, room] { StartClientAnchorPlacement(room); });
        },
        position, rotation);
}

void RudavadOvuvivurAdaptor::OnClientJoined(const Signaling::Room& room) {
    if (!InSetup() || room.AnchorHostingType != Signaling::HostingType::ARCORE_CLOUD_ANCHOR) return;
    // The anchor placed for this session, not whichever one a scene search meets first.
    MultiZeltoAnchor* placed = nullptr;
    if (anchorController && anchorController->_anchor)
        placed = anchorController->_anchor->GetComponent<MultiZeltoAnchor>();
    MultiZelto::Instance().AnchorMultiZeltoTransformables(gameObject().scene(), placed);
    // Stops the count before it is read, so the value used for the delay is final.
    timerEnabled = false;
    // Waits out the rest of the minimum time. With a minimum of 5000 ms and 3.2 s on the timer the
    // delay is 5000 - 3200 = 1800 ms; after 6 s it would be negative and becomes 0.
    int delay = static_cast<int>(std::max(FlatPackViewMinTimeMilliseconds - timer * 1000.f, 0.f));
    if (auto* scan = ScanningController::instance) scan->ToggleScanVisualFeedback(false, false);
    if (auto* fsm = MultiFSM()) fsm->SwitchStateDelayed<MPConnectedView>(delay);
}

// ---- Losses ----

void RudavadOvuvivurAdaptor::OnHubDisconnected() {
    engine::PlatformLog::Log("We got disconnected!");
    auto& model = Model();
    // The hub client forgets its room as the connection closes; a role still held says there was one.
    bool inRoom = (signaling && signaling->InRoom()) || model.connectMode != CONNECT_MODE::DISCONNECTED;
    // Reset only after inRoom has been worked out, because the old role is part of that test.
    model.connectMode = CONNECT_MODE::DISCONNECTED;
    if (inRoom) {
        // The room went with the connection: its mirrors and room keys go too, or the next session's
        // join would mirror the same products a second time.
        MultiZelto::Instance().RemoveMirroredProducts(gameObject().scene());
        MultiZelto::Instance().ClearAllExternReferences(gameObject().scene());
        // The disconnected view belongs to the multi-user state machine, so the main one is
        // brought back to the setup view first if the user was elsewhere.
        auto* main = MainFSM();
        if (main && !main->IsCurrentState("RudavadOvuvivurView")) main->SwitchState("RudavadOvuvivurView");
        SwitchMulti("MultizeltoYouDisconnectedSessionView");
    } else if (InSetup()) {
        // Replaces the text only; the retry stays the one set last, which is the search restart
        // from Start if no error has been shown since.
        MultizeltoConnectionProblem::ViewModel::Message = Translate("furnish_together_error_connecting_service");
        SwitchMulti("MultizeltoConnectionProblem");
    }
}

void RudavadOvuvivurAdaptor::OnRoomMemberDisconnected(const std::string& connectionId, const Signaling::Room& room) {
    engine::PlatformLog::Log("Got OnRoomMemberDisconnected signal. " + connectionId + " got disconnected in room " +
                             room.RoomId);
    // Ends this phone's side before changing views: the other member has gone, so the room is left
    // as well instead of waiting for a new partner.
    Shutdown();
    CloseViewsAndButtons();
    SwitchMain("RudavadOvuvivurView");
    SwitchMulti("MultizeltoDisconnectedActiveSessionView");
}

void RudavadOvuvivurAdaptor::OnEnterLivewView() {
    // Works once per failed relocalization. Without this, each later return to the live view would
    // run the same ending again.
    liveViewArm_.Disconnect();
    // The session may have ended between the failure and this moment, and then there is nothing to
    // close.
    if (Model().connectMode == CONNECT_MODE::DISCONNECTED) return;
    CloseViewsAndButtons();
    SwitchMain("RudavadOvuvivurView");
    Shutdown();
    engine::PlatformLog::Log("-- R failed relocalization");
    ShowError("furnish_together_error_connecting_service", [this] { InitMultizelto(); });
}

// The common ending for a partner's loss and a failed relocalization. It changes no views itself,
// so callers pick the view that explains what happened.
void RudavadOvuvivurAdaptor::Shutdown() {
    if (auto* scan = ScanningController::instance) scan->CancelScan();
    if (nearbyController) nearbyController->StopAdvertising();
    if (auto* chat = ChatController::instance) chat->DestroyAllPopups(nullptr);
    if (anchorController) anchorController->Shutdown();
    // Reset even when there is no signaling client, because StartNewSessionWith refuses to run
    // while a role is held.
    Model().connectMode = CONNECT_MODE::DISCONNECTED;
    if (signaling) {
        // The room is left first, then the mirrored products and their room keys are removed, and
        // syncing is switched off last.
        signaling->LeaveRoom();
        MultiZelto::Instance().RemoveMirroredProducts(gameObject().scene());
        MultiZelto::Instance().ClearAllExternReferences(gameObject().scene());
        signaling->canSyncProducts = false;
    }
}

}  // namespace zelto
