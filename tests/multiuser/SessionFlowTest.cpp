// The shared session on one phone against the simulated hub: the app with its main machine, the
// multi-user machine of real views, its controllers, the session flow, nearby discovery on a broker and
// the shared anchor on a scripted AR service; the other phone is a bare hub member that plays its part of
// the protocol (the explanation steps, announcing or joining the anchor).

#include "catalogue/ApiV2.h"
#include "catalogue/ProductStore.h"
#include "catalogue/WebAPI.h"
#include "engine/Assets.h"
#include "multiuser/MultiZeltoTransformable.h"
#include "placement/ExternalAssetController.h"
#include "core/GenericController.h"
#include "multiuser/MPConnectedView.h"
#include "multiuser/MPScanningView.h"
#include "multiuser/MPUIController.h"
#include "core/PressHandler.h"
#include "ar/MyWorldMapManager.h"
#include "multiuser/MultiZelto.h"
#include "multiuser/MultizeltoCloudAnchorController.h"
#include "multiuser/MultizeltoCloudAnchorUIController.h"
#include "multiuser/MultizeltoModel.h"
#include "multiuser/MultizeltoScanningView.h"
#include "multiuser/MultizeltoViews.h"
#include "multiuser/NearbyDevices.h"
#include "multiuser/RudavadOvuvivurAdaptor.h"
#include "multiuser/RudavadOvuvivurView.h"
#include "multiuser/SyncedState.h"
#include "platform/ActivityBridge.h"
#include "platform/Cipher.h"
#include "sim/Hub.h"
#include "sim/NearbyBroker.h"
#include "tests/ar/ScanFixture.h"
#include "tests/multiuser/HubPeer.h"
#include "tests/support/LogCapture.h"
#include "ui/AspectRatioFitter.h"
#include "ui/Button.h"
#include "ui/RawImage.h"
#include "ui/RectTransform.h"
#include "ui/CanvasGroup.h"
#include "ui/ScrollRect.h"
#include "ui/Text.h"
#include "engine/Time.h"

#include <gtest/gtest.h>

namespace zelto::test {
namespace {

// The search's wait for a friend, kept short for the tests. They advance the scene by it plus a
// margin, 500 / 1000 + 0.05 = 0.55 s for one wait.
constexpr int kWaitMs = 500;

// Runs two state machines side by side: the app's main one and the multi-user one, which has a
// state for each set-up view. Tests act through notifications and read the current state names
// with Main and Multi. Two kinds of time are in play: RunUntil waits for real hub traffic, while
// Advance moves the scene's clock for timers and fades.
class SessionFlowTest : public ::testing::Test {
protected:
    SessionFlowTest() : a(false) {
        // Discovery reaches the broker through the current activity, so it is set before any
        // component exists and taken away again in the destructor.
        platform::ActivityBridge::SetCurrent(activity);
        // These are static and would otherwise carry a message, callback, name or room state from
        // an earlier test into this one.
        MultizeltoConnectionProblem::ViewModel::Message.clear();
        MultizeltoScanningView::OnScanningComplete = nullptr;
        MPDeviceFoundView::FoundDeviceName.reset();
        MPDeviceFoundView::CurrentRoomState.reset();
        auto& s = a.s;
        a.AddState<RudavadOvuvivurView>(a.mainFSM->gameObject());

        auto& uiObject = s.Create("MultizeltoCloudAnchorUIController");
        ui = uiObject.AddComponent<MultizeltoCloudAnchorUIController>();
        auto& machine = s.Create("MultiUserFSM", &uiObject);
        ui->FSM = machine.AddComponent<FiniteStateMachine>();
        ui->FSM->StartState = a.AddState<MultizeltoEmptyView>(machine);
        a.AddState<MPExplanationView>(machine);
        a.AddState<MPSearchingView>(machine);
        a.AddState<MultizeltoDisplayDevicesView>(machine);
        a.AddState<MultizeltoNoDeviceFoundView>(machine);
        a.AddState<MultizeltoLocaleNotSameView>(machine);
        already = a.AddState<MultizeltoAlreadyFurnishingView>(machine);
        already->furnishingWithText = s.Create("Status", &already->gameObject()).AddComponent<ui::Text>();
        already->PressHandler = s.Create("Back", &already->gameObject()).AddComponent<PressHandler>();
        // The path the button has outside the view. The view swaps it while shown and has to
        // restore exactly this value when it is left.
        already->PressHandler->_group = BUTTONENUM::LIVEVIEW;
        found = a.AddState<MPDeviceFoundView>(machine);
        // The number that the view exchanges under "sync_step". Each such view needs its own, so
        // that a late value of one step cannot move the next view on.
        found->SyncStep = 1;
        sideBySide = a.AddState<MPSideBySideExplanationTwo>(machine);
        sideBySide->SyncStep = 2;
        a.AddState<MPScanningExplanationTwo>(machine);
        a.AddState<MPPleaseWaitView>(machine);
        scanning = a.AddState<MultizeltoScanningView>(machine);
        scanning->scanningViewContent = s.Create("Content", &scanning->gameObject()).AddComponent<ui::CanvasGroup>();
        a.AddState<MPConnectedView>(machine);
        a.AddState<MultizeltoConnectionProblem>(machine);
        a.AddState<MultizeltoYouDisconnectedSessionView>(machine);
        a.AddState<MultizeltoDisconnectedActiveSessionView>(machine);
        a.AddState<MultizeltoUnalignedView>(machine);
        a.AddState<RudavadOvuvivurPromptLeaveView>(machine);
        worldMap = a.AddState<MPScanningView>(machine);
        a.AddState<MPHostTimeoutView>(machine);
        guestTimeout = a.AddState<MPGuestTimeoutView>(machine);
        guestTimeout->tryAgainBtn = s.Create("TryAgain", &guestTimeout->gameObject()).AddComponent<PressHandler>();
        // The normal path of "try again". The third time-out in a row replaces it with MP_RESCAN.
        guestTimeout->tryAgainBtn->_group = BUTTONENUM::FSM_BACK;
        a.AddState<MPScanningOrderView>(machine);
        blur = s.Create("Blur", &uiObject).AddComponent<ui::CanvasGroup>();
        blur->alpha = 0;
        blur->gameObject().SetActive(false);
        ui->_blurCanvas = blur;

        auto& list = s.Create("FoundDevices", &uiObject);
        menu = list.AddComponent<NearbyDevicesMenu>();
        menu->_scrollRect = list.AddComponent<ui::ScrollRect>();
        menu->_buttonParent = &s.Create("Content", &list).transform();
        auto& button = s.Create("DeviceButton", &list);
        auto* selector = button.AddComponent<NearbyDeviceSelector>();
        s.Create("Press", &button).AddComponent<ui::Button>();
        button.SetActive(false);
        menu->_buttonTemplate = selector;
        ui->nearbyDevicesMenu = menu;

        auto& mp = s.Create("MPUIController");
        auto* mpController = mp.AddComponent<MPUIController>();
        // Both controllers drive the same machine, so a view switched by one is the current view
        // for the other.
        mpController->FSM = ui->FSM;
        mpController->ScanningView = worldMap;

        auto& adaptorObject = s.Create("RudavadOvuvivurAdaptor");
        adaptor = adaptorObject.AddComponent<RudavadOvuvivurAdaptor>();
        // Shortens the search so that both of its waits fit into about a second of scene time.
        adaptor->LookingForFriendWaitMilliseconds = kWaitMs;
        adaptor->FlatPackViewMinTimeMilliseconds = 1000;
        signaling = adaptorObject.AddComponent<Signaling>();
        signaling->WEBSOCKET_SERVER = hub.BaseUrl();
        adaptor->signaling = signaling;
        adaptor->nearbyController = adaptorObject.AddComponent<NearbyDevices>();
        anchors = s.Create("CloudAnchors").AddComponent<MultizeltoCloudAnchorController>();
        auto& anchorTemplate = engine::Assets::Of(s.scene()).CreateGameObject("MultiZeltoAnchor");
        anchorTemplate.AddComponent<MultiZeltoAnchor>();
        anchorTemplate.SetActive(false);
        anchors->_anchorTemplate = &anchorTemplate;
        adaptor->anchorController = anchors;
        s.Create("GenericController").AddComponent<GenericController>();
        // Loading comes after all the wiring above, so that the components find their references
        // and the machine its start state when the scene starts.
        a.Load();
    }
    ~SessionFlowTest() override {
        platform::ActivityBridge::SetCurrent(nullptr);
        // A test may have left a callback here that captures its own locals, as the fade test
        // does. It must not outlive them.
        MultizeltoScanningView::OnScanningComplete = nullptr;
    }

    std::string Main() const { return std::string(a.mainFSM->CurrentState->TypeName()); }
    std::string Multi() const { return std::string(ui->FSM->CurrentState->TypeName()); }
    MultizeltoModel& Model() { return App::instance().GetModel<MultizeltoModel>(); }
    ScanningController& scan() { return *a.scan; }
    // Notifies the app as a button would and then runs one frame, so the views that follow from
    // the press can be checked right away.
    void Press(BUTTONENUM path, const NotifyData& data = {}) {
        App::instance().Notify(path, data);
        a.s.StepFrames(1);
    }
    bool RunUntil(const std::function<bool()>& done) { return a.s.RunUntilReal(done); }

    // The other phone on the hub, with its own connection id.
    HubPeer& Peer() {
        if (!peer) {
            peer = std::make_unique<HubPeer>(hub);
            EXPECT_TRUE(RunUntil([&] { return peer->connected; }));
            // The id comes back as JSON text. A failed call leaves peerId empty, and then the wait
            // below runs out and reports it.
            peer->connection->Invoke("GetMyConnectionId", {}, [this](engine::Result<std::string> r) {
                if (r) peerId = platform::FromJson<std::string>(*r).value_or("");
            });
            EXPECT_TRUE(RunUntil([&] { return !peerId.empty(); }));
        }
        return *peer;
    }
    // The other phone as discovery reports it.
    void PeerFound(const std::string& locale = "") {
        // Hands the message straight to the controller instead of going through the broker. It
        // carries peerId, so Peer() must have run before.
        NearbyDevices::Message m(Travlox::ARAPI::ARCore, "Anna", peerId, locale);
        m.uuid = "uuid-peer";
        ui->AddPotentialConnection(m);
    }
    // From the main screen's multi-user button to the search.
    void OpenAndSearch() {
        Press(BUTTONENUM::MULTIZELTO);
        ASSERT_EQ(Main(), "RudavadOvuvivurView");
        ASSERT_EQ(Multi(), "MPExplanationView");
        Press(BUTTONENUM::MULTIZELTO_NEXT);
        ASSERT_EQ(Multi(), "MPSearchingView");
        // Opening the connection takes real time. Later steps use the phone's connection id, so
        // the helper returns once signaling is ready.
        ASSERT_TRUE(RunUntil([&] { return signaling->initialized; }));
    }
    // Reads the hub's side and not the phone's copy. An unknown room and a missing key both give
    // an empty text, so the function can be polled before either exists.
    std::string RoomValue(const std::string& key) const {
        auto room = hub.Room(signaling->RoomId());
        if (!room || !room->Values.count(key)) return {};
        return room->Values.at(key);
    }
    // Both phones pass one step-synchronised view.
    void BothNext(const std::string& step) {
        // The phone's step has to be in the hub's store before the peer writes the same one. This
        // fixes the order, and the peer's write is what completes the step.
        Press(BUTTONENUM::MULTIZELTO_NEXT);
        ASSERT_TRUE(RunUntil([&] { return RoomValue("sync_step") == step; }));
        Peer().Write(signaling->RoomId(), "sync_step", step);
    }
    // The floor as the scripted AR service shows it, hit at the screen centre.
    void FloorUnderCentre() {
        a.ar->StartSession();
        // The plane and the hit share the id 7 and the height -1.2, so that the hit belongs to a
        // plane that the scene already tracks.
        platform::ARPlane plane = FloorPlane(7, -1.2f);
        plane.trackingState = platform::ARTrackingState::Tracking;
        a.Track({plane});
        platform::ARHit hit;
        hit.trackable = 7;
        hit.type = platform::ARHitFlags::PlaneWithinPolygon;
        hit.pose.position = {0, -1.2f, 1};
        a.service.SetHits({hit});
    }
    // Enough feature points around that floor point, which a feature-point hit at the centre meets, for
    // the scanning view's own scan to end.
    void FeaturePointsAroundTheCentre() {
        std::vector<glm::vec4> points;
        // Lays the points in ten columns and six rows a centimetre apart. Point 37, for example,
        // lies at x = 0.07 and z = 1 + 0.03, since i / 10 is an integer division.
        for (int i = 0; i < 60; ++i) points.emplace_back(0.01f * (i % 10), -1.2f, 1 + 0.01f * (i / 10), 1);
        a.service.SetPointCloud(std::move(points));
        platform::ARHit floor;
        floor.trackable = 7;
        floor.type = platform::ARHitFlags::PlaneWithinPolygon;
        floor.pose.position = {0, -1.2f, 1};
        platform::ARHit feature = floor;
        feature.type = platform::ARHitFlags::FeaturePoint;
        // The plane hit is passed again beside the feature-point hit, so that the centre of the
        // screen answers to both kinds.
        a.service.SetHits({floor, feature});
    }

    ScanScene a;
    sim::Hub hub;
    LogCapture logs;
    std::shared_ptr<sim::NearbyBroker> broker = std::make_shared<sim::NearbyBroker>();
    // Initialised from broker, so it has to stay declared after it. The constructor's body then
    // finds it ready to be made current.
    std::shared_ptr<sim::NearbyActivity> activity = broker->Join("uuid-me", "My phone");
    std::unique_ptr<HubPeer> peer;
    // Empty until the hub has answered. It is the name under which discovery reports the other
    // phone and the hub announces its loss.
    std::string peerId;
    MultizeltoCloudAnchorUIController* ui = nullptr;
    NearbyDevicesMenu* menu = nullptr;
    MPDeviceFoundView* found = nullptr;
    MPSideBySideExplanationTwo* sideBySide = nullptr;
    MultizeltoScanningView* scanning = nullptr;
    MPScanningView* worldMap = nullptr;
    MultizeltoAlreadyFurnishingView* already = nullptr;
    MPGuestTimeoutView* guestTimeout = nullptr;
    ui::CanvasGroup* blur = nullptr;
    RudavadOvuvivurAdaptor* adaptor = nullptr;
    Signaling* signaling = nullptr;
    MultizeltoCloudAnchorController* anchors = nullptr;
};

// The whole road, with the phone asked for (guest) or asking (host).
// Each role on a hub of its own, so that nothing of one road's session is left for the other.
class SessionRoadTest : public SessionFlowTest, public ::testing::WithParamInterface<bool> {};

// With true the phone asks and becomes host: it scans, hosts the anchor and the peer joins. With
// false the peer asks and the phone, as guest, waits for the anchor's id and resolves it. Both
// roads have to meet again in the live view, with mirroring on and the room in state 2.
TEST_P(SessionRoadTest, TheRoadEndsInTheLiveViewWithMirroringOn) {
    const bool phoneAsks = GetParam();
    // The guest waits for the hub's message, which takes real time while frames run ahead: its search
    // must not give up first.
    adaptor->LookingForFriendWaitMilliseconds = phoneAsks ? kWaitMs : 600'000;
    OpenAndSearch();
    Peer();
    // Whoever starts the session decides the roles. A device found by the search makes the phone
    // the asking side, while a request from the peer makes it the guest.
    if (phoneAsks)
        PeerFound();
    else
        peer->StartSessionWith(signaling->SignalRConnectionId());
    ASSERT_TRUE(RunUntil([&] { return Multi() == "MPDeviceFoundView"; }));
    EXPECT_EQ(Model().connectMode, phoneAsks ? CONNECT_MODE::HOST : CONNECT_MODE::GUEST);
    std::string roomId = signaling->RoomId();
    ASSERT_FALSE(roomId.empty());

    BothNext("1");
    ASSERT_TRUE(RunUntil([&] { return Multi() == "MPSideBySideExplanationTwo"; }));
    BothNext("2");
    // The next view depends on the role, so this waits just for the old one to go: the host moves
    // on to the scanning explanation, the guest to the waiting view.
    ASSERT_TRUE(RunUntil([&] { return Multi() != "MPSideBySideExplanationTwo"; }));
    FloorUnderCentre();
    FeaturePointsAroundTheCentre();
    if (phoneAsks) {
        ASSERT_EQ(Multi(), "MPScanningExplanationTwo");
        // The answer is scripted before the press, because the scan ends by itself and the hosting
        // follows without another step from the test.
        a.service.SetCloudHostAnswer(platform::ARCloudAnchorState::Success, "cloud-1");
        Press(BUTTONENUM::MULTIZELTO_WANTS_DECORATE);
        ASSERT_EQ(Multi(), "MultizeltoScanningView");
        ASSERT_TRUE(RunUntil([&] { return Multi() == "MPPleaseWaitView"; })) << "the scan ended by itself";
        EXPECT_EQ(hub.Room(roomId)->CloudAnchorId, "cloud-1");
        // The host's part is done once the hub knows the anchor. The peer's join is what completes
        // the session.
        peer->Call("ClientJoin", {platform::hub::Quote(roomId)});
    } else {
        ASSERT_EQ(Multi(), "MPPleaseWaitView");
        // The peer plays the host here: announcing an anchor id takes the guest from waiting to
        // its scanning explanation.
        peer->Call("SetSessionAvailable", {platform::hub::Quote(roomId), platform::hub::Quote("cloud-9")});
        ASSERT_TRUE(RunUntil([&] { return Multi() == "MPScanningExplanationTwo"; }));
        platform::ARPose pose;
        pose.position = {0, -1.2f, 1};
        a.service.SetCloudResolveAnswer(platform::ARCloudAnchorState::Success, pose);
        Press(BUTTONENUM::MULTIZELTO_WANTS_DECORATE);
        ASSERT_EQ(Multi(), "MultizeltoScanningView");
        // The guest's own scan ends and the anchor is resolved well before the 50 s time-out.
        ASSERT_TRUE(a.s.RunUntil([&] { return Multi() != "MultizeltoScanningView"; }, 10));
        // Full progress shows that the guest's view ended through a completed scan and not through
        // its time-out.
        EXPECT_EQ(scan().AdvancedScanningProgress(), 1);
    }
    ASSERT_TRUE(RunUntil([&] { return Main() == "LiveView"; }));
    EXPECT_EQ(Multi(), "MultizeltoEmptyView");
    EXPECT_TRUE(signaling->canSyncProducts);
    EXPECT_EQ(Model().connectMode, phoneAsks ? CONNECT_MODE::HOST : CONNECT_MODE::GUEST);
    EXPECT_EQ(hub.Room(roomId)->State, 2) << "the guest joined";

    // Minimised in the running session, closing switches mirroring on again.
    signaling->canSyncProducts = false;
    // The context tells this close apart from others sent over the same path. It stays set in the
    // app until it is cleared, hence the empty one right after.
    App::instance().SetContext("OnMinimizeView");
    App::instance().Notify(BUTTONENUM::CLOSEBUTTON);
    App::instance().SetContext("");
    EXPECT_TRUE(signaling->canSyncProducts);

    // Leaving ends the session cleanly for the next round.
    adaptor->Shutdown();
    // Leaving the room goes through the hub, so it is awaited in real time before the phone's own
    // state is checked.
    ASSERT_TRUE(RunUntil([&] { return !signaling->InRoom(); }));
    EXPECT_EQ(Model().connectMode, CONNECT_MODE::DISCONNECTED);
    EXPECT_FALSE(signaling->canSyncProducts);
    peer.reset();
    // Cleared together with the peer. Peer() waits for a non-empty id, and an old one would end
    // that wait before the new connection had its own.
    peerId.clear();
    a.s.StepFrames(2);
}

// Names the two runs by role, so a failure reads Host or Guest instead of a bare index.
INSTANTIATE_TEST_SUITE_P(EitherRole, SessionRoadTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Host" : "Guest"; });

TEST_F(SessionFlowTest, TheSearchWaitsTwiceForNobodyAndOnceForADeviceFoundInTheFirstWait) {
    OpenAndSearch();
    // Each step of 0.55 s passes one wait of 0.5 s. After the first the search is still on; after
    // the second, with nobody found, it gives up.
    a.s.Advance(kWaitMs / 1000.0 + 0.05);
    EXPECT_EQ(Multi(), "MPSearchingView") << "nobody after one wait: it waits again";
    a.s.Advance(kWaitMs / 1000.0 + 0.05);
    EXPECT_EQ(Multi(), "MultizeltoNoDeviceFoundView");

    Peer();
    Press(BUTTONENUM::FSM_BACK);  // back to the search: a fresh one
    ASSERT_EQ(Multi(), "MPSearchingView");
    double start = engine::Time::time();
    PeerFound();
    ASSERT_TRUE(RunUntil([&] { return Multi() == "MPDeviceFoundView"; }));
    // Two waits would take 1 s of scene time. Staying below that shows that the session began
    // without a second wait.
    EXPECT_LT(engine::Time::time() - start, 2 * kWaitMs / 1000.0) << "a device found in the first wait: no second";
    EXPECT_EQ(Model().connectMode, CONNECT_MODE::HOST);
}

// Reaches the explanation after the device was found, with the phone as host.
#define START_SESSION() \
    OpenAndSearch();    \
    Peer();             \
    PeerFound();        \
    ASSERT_TRUE(RunUntil([&] { return Multi() == "MPDeviceFoundView"; }));

TEST_F(SessionFlowTest, BothPhonesTappingNextAtOnceAdvanceOneStepOnce) {
    // A macro and not a helper, so that its own failed ASSERT leaves the test itself and not just
    // a called function.
    START_SESSION();
    // The other phone writes its step in the same moment as this phone's tap.
    Press(BUTTONENUM::MULTIZELTO_NEXT);
    // Sent without waiting for the phone's step to reach the hub, so the two writes may arrive in
    // either order. The view must advance once in both cases.
    peer->Write(signaling->RoomId(), "sync_step", "1");
    ASSERT_TRUE(RunUntil([&] { return Multi() == "MPSideBySideExplanationTwo"; }));
    // Late echoes of the old step move nothing further.
    peer->Write(signaling->RoomId(), "sync_step", "1");
    // Showing that nothing happened needs proof that the value has arrived: first the peer's call
    // is done, then the phone has caught up, then frames give it the chance to react.
    ASSERT_TRUE(RunUntil([&] { return peer->Idle(); }));
    ASSERT_TRUE(RunUntil(PhoneCaughtUp(*signaling->Connection())));
    a.s.StepFrames(10);
    EXPECT_EQ(Multi(), "MPSideBySideExplanationTwo");
    // The second view must not take the old "1" for an answer to its own step 2, nor believe that
    // this phone has already tapped.
    EXPECT_FALSE(sideBySide->IsWaiting);
}

TEST_F(SessionFlowTest, APeerStepThatIsNoNumberIsIgnored) {
    // In turn an empty text, a word, a fraction, a leading space and a number too large even for
    // 64 bits. A step is read when the whole text is one integer in range.
    for (const char* text : {"", "two", "1.5", " 1", "99999999999999999999"})
        EXPECT_FALSE(SyncedState::ReadStep(text)) << text;
    EXPECT_EQ(SyncedState::ReadStep("3"), 3);

    START_SESSION();
    Press(BUTTONENUM::MULTIZELTO_NEXT);
    // The bad value is sent while the phone is waiting for a partner's step, which is when it
    // would be compared with its own.
    ASSERT_TRUE(RunUntil([&] { return found->IsWaiting; }));
    peer->Write(signaling->RoomId(), "sync_step", "not a step");
    ASSERT_TRUE(RunUntil([&] { return peer->Idle(); }));
    ASSERT_TRUE(RunUntil(PhoneCaughtUp(*signaling->Connection())));
    a.s.StepFrames(5);
    EXPECT_EQ(Multi(), "MPDeviceFoundView") << "still waiting, nothing thrown";
}

TEST_F(SessionFlowTest, ARefusedHandshakeShowsTheErrorViewWhoseRetrySearchesAgain) {
    auto faults = hub.Faults();
    faults.refuseHandshake = true;
    hub.SetFaults(faults);
    // OpenAndSearch cannot be used here: it requires signaling to become ready, which a refused
    // handshake prevents.
    Press(BUTTONENUM::MULTIZELTO);
    Press(BUTTONENUM::MULTIZELTO_NEXT);
    ASSERT_TRUE(RunUntil([&] { return Multi() == "MultizeltoConnectionProblem"; }));
    EXPECT_EQ(MultizeltoConnectionProblem::ViewModel::Message, "furnish_together_error_connecting_service");

    faults.refuseHandshake = false;
    hub.SetFaults(faults);
    Press(BUTTONENUM::MULTIZELTO_TRYAGAIN);
    // The error came from connecting, so the retry goes back to the search and opens the
    // connection anew.
    EXPECT_EQ(Multi(), "MPSearchingView");
    EXPECT_TRUE(RunUntil([&] { return signaling->initialized; }));
}

TEST_F(SessionFlowTest, APeerLostMidSessionEndsItInTheDisconnectedView) {
    START_SESSION();
    // Closes the peer's connection without a goodbye. The phone learns of it from the hub's
    // message that a member is gone, which names the peer's id.
    peer->connection->Stop();
    ASSERT_TRUE(RunUntil([&] { return Multi() == "MultizeltoDisconnectedActiveSessionView"; }));
    EXPECT_EQ(Main(), "RudavadOvuvivurView");
    EXPECT_EQ(Model().connectMode, CONNECT_MODE::DISCONNECTED);
    EXPECT_FALSE(signaling->canSyncProducts);
    EXPECT_TRUE(logs.Contains("Got OnRoomMemberDisconnected signal. " + peerId));
}

TEST_F(SessionFlowTest, TheHubLostInARoomShowsTheOwnDisconnectionView) {
    START_SESSION();
    // Cuts the phone's own connection as well, so no message can explain the loss. The phone has
    // to notice it by itself and shows a different view from the one for a lost partner.
    hub.DropAll();
    ASSERT_TRUE(RunUntil([&] { return Multi() == "MultizeltoYouDisconnectedSessionView"; }));
    EXPECT_EQ(Model().connectMode, CONNECT_MODE::DISCONNECTED);
}

// In a session's room, a product of the peer mirrored here and one of this phone's own, echoed.
class SessionMirrorsTest : public SessionFlowTest {
protected:
    static constexpr const char* kPeerKey = "5f0c2b1e-9a4d-4c3b-8e21-7d6f5a4b3c2d";

    // Leaves two entries in the map: the peer's product under kPeerKey and this phone's own under
    // its UniqueId. The store is published before the session starts, because the peer's record is
    // looked up in it by global id.
    void MirrorAndPlace() {
        auto* placement = ExternalAssetController::instance;
        placement->Models = &a.s.Create("Models", &placement->gameObject()).transform();
        placement->_hidden = &a.s.Create("Hidden", &placement->gameObject()).transform();
        auto catalogue = ParseCatalogue(R"({"Products":[{"ProductId":"p1","GlobalProductId":"g1"},
                                                        {"ProductId":"p2","GlobalProductId":"g2"}]})");
        ASSERT_TRUE(catalogue);
        WebAPI::Instance().api->PublishStore(BuildProductStore(catalogue.value(), false));
        START_SESSION();
        // The session is not walked through to the live view, which would switch mirroring on, so
        // the test does it here.
        signaling->canSyncProducts = true;
        peer->Write(signaling->RoomId(), kPeerKey,
                    std::string(R"({"uid":")") + kPeerKey +
                        R"(","gid":"g1","pra":{"x":1,"y":0,"z":2},"rra":{"x":0,"y":0,"z":0},"idx":-1})");
        auto* go = placement->PlaceProductAt("p2", CATEGORYTYPE::NONE, {0.5f, 0, 0.25f}, glm::quat(1, 0, 0, 0), "", "",
                                             0, 0, std::nullopt);
        ASSERT_NE(go, nullptr);
        own = go->GetComponent<MultiZeltoTransformable>();
        // Counts both the mirror and the echo. The own product enters the map when the room's echo
        // returns, not when it is placed.
        ASSERT_TRUE(RunUntil([&] { return signaling->sceneProducts.size() == 2; }));
        ASSERT_EQ(own->ExternUniqueId, own->UniqueId);
    }
    // Takes in inactive objects too, so a mirror that was merely hidden would still be counted.
    std::vector<MultiZeltoTransformable*> Products() {
        return a.s.scene().FindObjectsOfType<MultiZeltoTransformable>(true);
    }
    // After a session ends, the peer's mirror must be gone and the phone's product must stay
    // without its link. The hub's log is searched as well, because removing the mirror here must
    // not send a delete that would take the product out of the peer's room.
    void ExpectOnlyOwnUnlinked() {
        a.s.StepFrames(2);
        auto products = Products();
        ASSERT_EQ(products.size(), 1u) << "the peer's mirror went with the session";
        EXPECT_EQ(products[0], own);
        EXPECT_TRUE(own->ExternUniqueId.empty());
        EXPECT_TRUE(signaling->sceneProducts.empty());
        for (const auto& r : hub.Received())
            EXPECT_EQ(r.find("\"target\":\"Delete\""), std::string::npos) << "the room keeps the peer's product";
    }

    MultiZeltoTransformable* own = nullptr;
};

TEST_F(SessionMirrorsTest, TheHubLostTakesTheMirrorsAndTheRoomKeysAlong) {
    MirrorAndPlace();
    hub.DropAll();
    ASSERT_TRUE(RunUntil([&] { return Multi() == "MultizeltoYouDisconnectedSessionView"; }));
    ExpectOnlyOwnUnlinked();
}

TEST_F(SessionMirrorsTest, AShutdownTakesTheMirrorsAndANewRoomMirrorsThePeersProductOnce) {
    MirrorAndPlace();
    adaptor->Shutdown();
    ExpectOnlyOwnUnlinked();

    // The next session's room holds the peer's product again: it is placed once.
    peer->StartSessionWith(signaling->SignalRConnectionId());
    ASSERT_TRUE(RunUntil([&] { return signaling->InRoom() && peer->Idle(); }));
    // No view leads the phone through this second session, so mirroring is switched on by hand
    // before the peer writes.
    signaling->canSyncProducts = true;
    peer->Write(signaling->RoomId(), kPeerKey,
                std::string(R"({"uid":")") + kPeerKey +
                    R"(","gid":"g1","pra":{"x":1,"y":0,"z":2},"rra":{"x":0,"y":0,"z":0},"idx":-1})");
    ASSERT_TRUE(RunUntil([&] { return signaling->sceneProducts.count(kPeerKey) == 1; }));
    a.s.StepFrames(5);
    // Two stands for the own product, which outlived the shutdown, and a single new mirror.
    EXPECT_EQ(Products().size(), 2u);
}

TEST_F(SessionFlowTest, AFailedResolveShowsFlatpackNotFoundWithARetryOfTheResolve) {
    OpenAndSearch();
    Peer().StartSessionWith(signaling->SignalRConnectionId());
    ASSERT_TRUE(RunUntil([&] { return Model().connectMode == CONNECT_MODE::GUEST; }));
    std::string roomId = signaling->RoomId();
    // Announcing the anchor is enough to take the guest to the scanning explanation. The
    // step-synchronised views before it need not be passed.
    peer->Call("SetSessionAvailable", {platform::hub::Quote(roomId), platform::hub::Quote("cloud-9")});
    ASSERT_TRUE(RunUntil([&] { return Multi() == "MPScanningExplanationTwo"; }));
    FloorUnderCentre();
    FeaturePointsAroundTheCentre();
    // Scripted before the press, so that the resolve that follows the guest's own scan fails with
    // a known reason.
    a.service.SetCloudResolveAnswer(platform::ARCloudAnchorState::ErrorCloudIdNotFound, {});
    Press(BUTTONENUM::MULTIZELTO_WANTS_DECORATE);
    ASSERT_TRUE(RunUntil([&] { return Multi() == "MultizeltoConnectionProblem"; }));
    EXPECT_EQ(MultizeltoConnectionProblem::ViewModel::Message, "furnish_together_flatpack_not_found");
    EXPECT_TRUE(logs.Contains("== Resolve Client Error with cloudanchorId cloud-9"));
    Press(BUTTONENUM::MULTIZELTO_TRYAGAIN);
    // Unlike the retry after a refused handshake, this one keeps the session and goes back to the
    // scan and not to the search.
    EXPECT_EQ(Multi(), "MultizeltoScanningView") << "try again resolves again";
}

TEST_F(SessionFlowTest, TheGuestGivesUpAfterFiftySecondsInTheScanningView) {
    OpenAndSearch();
    Peer().StartSessionWith(signaling->SignalRConnectionId());
    ASSERT_TRUE(RunUntil([&] { return Model().connectMode == CONNECT_MODE::GUEST; }));
    peer->Call("SetSessionAvailable", {platform::hub::Quote(signaling->RoomId()), platform::hub::Quote("cloud-9")});
    ASSERT_TRUE(RunUntil([&] { return Multi() == "MPScanningExplanationTwo"; }));
    Press(BUTTONENUM::MULTIZELTO_WANTS_DECORATE);
    // No floor, feature points or resolve answer are scripted, so the time-out alone can end the
    // view. The checks at 49.5 s and 50.5 s lie on either side of the 50 s.
    a.s.Advance(49.5);
    EXPECT_EQ(Multi(), "MultizeltoScanningView");
    a.s.Advance(1);
    EXPECT_EQ(Multi(), "MultizeltoConnectionProblem");
    EXPECT_EQ(MultizeltoConnectionProblem::ViewModel::Message, "furnish_together_flatpack_not_found");
}

TEST_F(SessionFlowTest, TheScanningViewFadesInAfterItsDelayAndDropsACompletionAfterItWasLeft) {
    START_SESSION();
    int completions = 0;
    // Without an anchor controller the end of the scan cannot go on to host an anchor, and the
    // test sees the view's own behaviour.
    adaptor->anchorController = nullptr;
    MultizeltoScanningView::isServerARkit2 = SCANNINGMETHOD::HOST;
    ui->FSM->SwitchState("MultizeltoScanningView");
    // Assigned after the switch, so that this callback is the one in place when the scan ends,
    // whatever entering the view does with it.
    MultizeltoScanningView::OnScanningComplete = [&] { ++completions; };
    auto* content = scanning->scanningViewContent.get();
    a.s.Advance(0.6);
    EXPECT_NEAR(content->alpha, 0, 0.05) << "hidden until 0.6 s";
    EXPECT_TRUE(content->gameObject().activeSelf());
    // The delay and the fade take 0.6 s each. At 0.6 + 0.62 = 1.22 s the fade has just ended.
    a.s.Advance(0.62);
    EXPECT_FLOAT_EQ(content->alpha, 1) << "opaque at 1.2 s";

    scanning->OnScanFinished();
    // The completion is reported 100 ms after the scan finishes, so 0.2 s is enough to see it.
    a.s.Advance(0.2);
    EXPECT_EQ(completions, 1);

    scanning->OnScanFinished();
    ui->FSM->SwitchState("MPPleaseWaitView");  // left before the 100 ms ran out
    a.s.Advance(0.3);
    // Still 1: leaving the view withdrew the pending report. Otherwise the waiting view would be
    // hit by a completion that belongs to the view before it.
    EXPECT_EQ(completions, 1);
    a.s.Advance(0.5);
    EXPECT_FLOAT_EQ(content->alpha, 0) << "faded out over 0.6 s";
}

TEST_F(SessionFlowTest, TheBlurTakesABoolOrItsTextAndIgnoresNoData) {
    Press(BUTTONENUM::MULTIZELTO);
    struct Case {
        NotifyData data;
        bool shown;
    };
    // The order of the cases matters, as each starts from the blur the one before left. Missing
    // data and "maybe" change nothing, and both expect true because the text "true" has just shown
    // the blur. The last case hides it for the check below.
    for (const Case& c : {Case{{true}, true}, Case{{std::string("false")}, false}, Case{{std::string("true")}, true},
                          Case{{}, true}, Case{{std::string("maybe")}, true}, Case{{false}, false}}) {
        Press(BUTTONENUM::MULTIZELTO_BLUR, c.data);
        EXPECT_EQ(ui->ShowingBlur(), c.shown);
    }
    // Hiding fades first and deactivates the object at the end, so the check needs some scene time
    // in between.
    a.s.Advance(1);
    EXPECT_FALSE(blur->gameObject().activeSelf()) << "a hidden blur ends deactivated";
    Press(BUTTONENUM::MP_RESCAN);  // no data: ignored
    Press(BUTTONENUM::MP_SCANNING_EXPLANATION_TEXT);
    EXPECT_EQ(Main(), "RudavadOvuvivurView");
}

// The world-map view, with stand-ins that deliver what this platform never does (a map, relocalisation).
TEST_F(SessionFlowTest, TheWorldMapHostTimesOutAfterItsTicksAndPublishesAMapLoggedByItsLengthOnly) {
    START_SESSION();
    ui->FSM->SwitchState("MPScanningView");
    // The view reads its room from the hub after it is entered. Events raised before the answer is
    // there would meet a view without a room.
    ASSERT_TRUE(RunUntil([&] { return worldMap->room.has_value(); }));
    // The peer has written nothing, so this step comes from the phone: entering the view publishes
    // it.
    ASSERT_TRUE(RunUntil([&] { return RoomValue("sync_step") == "3"; }));

    // The capture goal reached: the map is read, uploaded and the session announced.
    a.s.Advance(0.85);
    ScanningController::OnCaptureWorldmapFinished.Raise();
    platform::ARWorldMap map;
    // 3000 bytes give 3000 / 3 * 4 = 4000 characters of base64, the length expected in the log.
    // Three bytes of 7 encode to "BwcH", so finding that text would mean that the map had been
    // written out.
    map.bytes = std::vector<uint8_t>(3000, 7);
    MyWorldMapManager::OnReadWorldMap.Raise(map);
    std::string roomId = signaling->RoomId();
    ASSERT_TRUE(RunUntil([&] { return hub.Room(roomId)->CloudAnchorId == "123456"; }));
    // The hub's news of the session reaches the phone before the next capture starts: else it could take
    // the phone to the waiting view in the middle of that capture.
    ASSERT_TRUE(RunUntil(PhoneCaughtUp(*signaling->Connection())));
    EXPECT_TRUE(hub.WorldMap(roomId).has_value());
    EXPECT_TRUE(logs.Contains("Ground truth base64 map: 4000 characters"));
    EXPECT_FALSE(logs.Contains("BwcH")) << "the map itself is not logged";

    // A new capture that never reaches its goal ends in the host's time-out view after 46 ticks.
    ui->FSM->SwitchState("MPPleaseWaitView");
    // Emptied so that the wait after the next switch sees a newly read room and not the one left
    // from the first capture.
    worldMap->room.reset();
    ui->FSM->SwitchState("MPScanningView");
    ASSERT_TRUE(RunUntil([&] { return worldMap->room.has_value(); }));
    // With 0.8 s before the count starts and a tick a second, the 46 ticks end at about 46.8 s,
    // between the checks at 46.3 s and 47.3 s.
    a.s.Advance(0.8 + 45.5);
    EXPECT_EQ(Multi(), "MPScanningView");
    a.s.Advance(1);
    EXPECT_EQ(Multi(), "MPHostTimeoutView");
}

// The value is the name of a view chosen by the other phone. It may move the multi-user machine to
// one of its own views, and just while the scanning view is current; the main machine must never
// follow it.
TEST_F(SessionFlowTest, APeersHasTimeoutNamesOnlyViewsOfTheMultiUserMachine) {
    START_SESSION();
    ui->FSM->SwitchState("MPScanningView");
    ASSERT_TRUE(RunUntil([&] { return worldMap->room.has_value(); }));
    // Two views of the main machine, a name that exists nowhere and an empty one. Both machines
    // have to stay where they are each time.
    for (const char* other : {"LiveView", "RudavadOvuvivurView", "NoSuchView", ""}) {
        peer->Write(signaling->RoomId(), "has_timeout", other);
        ASSERT_TRUE(RunUntil([&] { return peer->Idle(); }));
        ASSERT_TRUE(RunUntil(PhoneCaughtUp(*signaling->Connection())));
        a.s.StepFrames(2);
        EXPECT_EQ(Multi(), "MPScanningView") << other;
        EXPECT_EQ(Main(), "RudavadOvuvivurView") << other;
    }
    peer->Write(signaling->RoomId(), "has_timeout", "MPHostTimeoutView");
    ASSERT_TRUE(RunUntil([&] { return Multi() == "MPHostTimeoutView"; }));
    peer->Write(signaling->RoomId(), "has_timeout", "MPScanningView");
    ASSERT_TRUE(RunUntil([&] { return peer->Idle(); }));
    ASSERT_TRUE(RunUntil(PhoneCaughtUp(*signaling->Connection())));
    a.s.StepFrames(2);
    EXPECT_EQ(Multi(), "MPHostTimeoutView") << "obeyed only while the scanning view is current";
}

TEST_F(SessionFlowTest, TheThirdGuestTimeOutInARowTurnsTryAgainIntoARescan) {
    OpenAndSearch();
    Peer().StartSessionWith(signaling->SignalRConnectionId());
    ASSERT_TRUE(RunUntil([&] { return Model().connectMode == CONNECT_MODE::GUEST; }));
    // Each round enters the view again and raises the time-out by hand. The button keeps FSM_BACK
    // for rounds 1 and 2 and becomes MP_RESCAN in round 3, with the host's id as its parameter
    // every time.
    for (int i = 1; i <= 3; ++i) {
        SCOPED_TRACE(i);
        ui->FSM->SwitchState("MPScanningView");
        ASSERT_TRUE(RunUntil([&] { return worldMap->room.has_value(); }));
        ScanningController::OnRelocalizeFromMemoryTimeout.Raise(Travlox::TrackingState::ConnectedWithTracking);
        ASSERT_EQ(Multi(), "MPGuestTimeoutView");
        EXPECT_EQ(guestTimeout->tryAgainBtn->_group, i < 3 ? BUTTONENUM::FSM_BACK : BUTTONENUM::MP_RESCAN);
        EXPECT_EQ(guestTimeout->tryAgainBtn->extraParams.at(0), peerId) << "the host to rescan with";
        worldMap->room.reset();
    }
    EXPECT_EQ(worldMap->timesGuestTimeout, 3);
    // The count survives the way through the time-out view, which is how three in a row can add
    // up. Going on to the waiting view instead ends the row.
    ui->FSM->SwitchState("MPScanningView");
    ui->FSM->SwitchState("MPPleaseWaitView");
    EXPECT_EQ(worldMap->timesGuestTimeout, 0) << "leaving to another view resets the count";

    // A relocalisation that finishes while the photo is shown large joins only when it is closed.
    ui->FSM->SwitchState("MPScanningView");
    ASSERT_TRUE(RunUntil([&] { return worldMap->room.has_value(); }));
    // Set by hand in place of a tap on the photo. While it holds, the finished relocalisation is
    // put into a queue instead of joining at once.
    worldMap->_isInSnapshotView = true;
    ScanningController::OnRelocalizeFromMemoryFinished.Raise();
    EXPECT_EQ(worldMap->OnRelocalizeFinishedDeferred.size(), 1u);
    // "2" is the parameter of the blue button that closes the large photo. Closing it runs the
    // queued join, which the hub shows as state 2.
    Press(BUTTONENUM::MP_BLUE_BTN, {std::string("2")});
    EXPECT_TRUE(worldMap->OnRelocalizeFinishedDeferred.empty());
    EXPECT_TRUE(RunUntil([&] { return hub.Room(signaling->RoomId())->State == 2; })) << "joined";
}

// The guest's photo in the world-map view, with the map delivered beside the hub: shown with the host's
// aspect, small after "got it", large on a tap (the blue button once it has grown), small again with the
// blue button; the holders follow the photo's modes and the time-out's return shows it at once.
TEST_F(SessionFlowTest, TheWorldMapGuestsPhotoMovesBetweenItsHoldersAsTappedAndClosed) {
    auto rect = [&](const std::string& name, engine::Transform* parent) -> ui::RectTransform& {
        // The cast is sound because the object is created with a RectTransform as its transform.
        return static_cast<ui::RectTransform&>(
            a.s.scene().CreateGameObject<ui::RectTransform>(name, parent).transform());
    };
    auto& top = rect("Top Holder", &worldMap->transform());
    auto& bottom = rect("Bottom Holder", &worldMap->transform());
    // Moved away from the top holder, so that a change of holder gives the photo a distance to
    // travel.
    bottom.SetLocalPosition({0, -500, 0});
    auto& row = rect("Button Row", &worldMap->transform());
    auto& photo = rect("Photo", &top);
    // An arbitrary size other than zero. Entering the view has to bring it to zero, which makes
    // the photo fill its holder.
    photo.SetSizeDelta({300, 600});
    worldMap->ScreenshotContainer = photo.gameObject().AddComponent<ui::CanvasGroup>();
    worldMap->aspectRatioFitterSnapShot = photo.gameObject().AddComponent<ui::AspectRatioFitter>();
    worldMap->screenshotDisplay = rect("Display", &photo).gameObject().AddComponent<ui::RawImage>();
    auto& blue = rect("Blue Button", &row);
    worldMap->ProgressionBlueButton = blue.gameObject().AddComponent<ui::CanvasGroup>();
    worldMap->BlueButtonPress = blue.gameObject().AddComponent<PressHandler>();
    worldMap->TopScreenshotHolder = &top;
    worldMap->BottomScreenshotHolder = &bottom;
    worldMap->LayoutGroupButton = &row;

    OpenAndSearch();
    Peer().StartSessionWith(signaling->SignalRConnectionId());
    ASSERT_TRUE(RunUntil([&] { return Model().connectMode == CONNECT_MODE::GUEST; }));
    bool stored = false;
    // Puts a map into the room before the view is entered, since the peer does not capture one.
    // The bytes are filler; the test is about the photo.
    signaling->AddARMap(platform::Cipher::Base64Encode(std::vector<uint8_t>(64, 3)), [&](bool ok) { stored = ok; });
    ASSERT_TRUE(RunUntil([&] { return stored; }));

    ui->FSM->SwitchState("MPScanningView");
    ASSERT_TRUE(RunUntil([&] { return worldMap->room.has_value(); }));
    EXPECT_FLOAT_EQ(top.anchorMin().y, MPScanningView::TopOfUITextYAnchorInSnapshotMode);
    EXPECT_FLOAT_EQ(row.anchorMin().y, MPScanningView::TopOfUITextYAnchorInSnapshotMode);
    EXPECT_FLOAT_EQ(row.anchorMax().y, MPScanningView::TopOfUITextYAnchorInSnapshotMode);
    EXPECT_EQ(photo.transform().parent(), &top);
    EXPECT_EQ(photo.sizeDelta(), glm::vec2(0));
    engine::Texture2D picture(200, 400);
    NearbyDevices::OnSnapShotReceived.Raise("peer", MPScanningView::SnapshotText(picture));
    // The picture is 200 wide and 400 high, so its aspect is 200 / 400 = 0.5.
    EXPECT_FLOAT_EQ(worldMap->aspectRatioFitterSnapShot->aspectRatio, 0.5f);
    a.s.Advance(1);

    // "Got it": the photo goes small into the bottom holder and can be tapped.
    photo.SetSizeDelta({300, 600});
    // The parameter "1" is the "got it" press, while "2" closes the enlarged photo. The same
    // button serves both.
    Press(BUTTONENUM::MP_BLUE_BTN, {std::string("1")});
    EXPECT_EQ(photo.transform().parent(), &bottom);
    EXPECT_FALSE(worldMap->_isInSnapshotView);
    // The parent changes at once, but the photo glides to its place. Size and position are
    // therefore checked after the move.
    a.s.Advance(0.5);
    EXPECT_EQ(photo.sizeDelta(), glm::vec2(0));
    EXPECT_EQ(photo.localPosition(), glm::vec3(0));
    auto* tap = photo.gameObject().GetComponent<ui::Button>();
    ASSERT_NE(tap, nullptr);

    // A tap shows it large; the blue button fades in once the move has ended.
    tap->onClick.Raise();
    // The tap button goes away during the enlargement, so tap must not be used after this part.
    // The later check looks the component up again.
    EXPECT_TRUE(worldMap->_isInSnapshotView);
    EXPECT_EQ(photo.transform().parent(), &top);
    // The first check falls inside the move and the second after both the move and the fade. The
    // button must not offer to close a photo that is still growing.
    a.s.Advance(0.2);
    EXPECT_FLOAT_EQ(worldMap->ProgressionBlueButton->alpha, 0.f) << "not before the move ends";
    a.s.Advance(0.6);
    EXPECT_FLOAT_EQ(worldMap->ProgressionBlueButton->alpha, 1.f);
    EXPECT_EQ(worldMap->BlueButtonPress->extraParams.at(0), "2");
    EXPECT_EQ(photo.gameObject().GetComponent<ui::Button>(), nullptr) << "the tap button goes";

    // The blue button closes it: small again, tappable again.
    Press(BUTTONENUM::MP_BLUE_BTN, {std::string("2")});
    EXPECT_EQ(photo.transform().parent(), &bottom);
    EXPECT_FALSE(worldMap->_isInSnapshotView);
    EXPECT_NE(photo.gameObject().GetComponent<ui::Button>(), nullptr);

    // Back from the guest's time-out the photo shows at once, and still a second later.
    ScanningController::OnRelocalizeFromMemoryTimeout.Raise(Travlox::TrackingState::ConnectedWithTracking);
    ASSERT_EQ(Multi(), "MPGuestTimeoutView");
    EXPECT_FLOAT_EQ(row.anchorMin().y, MPScanningView::TopOfUITextYAnchor) << "leaving puts the row back";
    worldMap->room.reset();
    ui->FSM->SwitchState("MPScanningView");
    ASSERT_TRUE(RunUntil([&] { return worldMap->room.has_value(); }));
    EXPECT_FLOAT_EQ(worldMap->screenshotDisplay->color.a, 1.f);
    // Looked at again after a second, so that a fade-in started late from transparent would be
    // caught too.
    a.s.Advance(1.1);
    EXPECT_FLOAT_EQ(worldMap->screenshotDisplay->color.a, 1.f);
}

TEST_F(SessionFlowTest, APeerPhotoIsBoundedAndShownOnlyInItsViews) {
    engine::Texture2D picture(4, 4);
    std::string photo = MPScanningView::SnapshotText(picture);
    ASSERT_FALSE(photo.empty());
    NearbyDevices::OnSnapShotReceived.Raise("peer", photo);
    // The photo arrives through a static event that can be raised in any state, so the view has to
    // check for itself whether it is wanted.
    EXPECT_EQ(worldMap->screenshot, nullptr) << "ignored outside its views";

    START_SESSION();
    ui->FSM->SwitchState("MPScanningOrderView");
    // One character above the limit. The limit applies to the encoded text, so an oversized photo
    // is turned away before memory is spent on decoding it.
    NearbyDevices::OnSnapShotReceived.Raise("peer", std::string(kMaxPeerPhotoLength + 1, 'A'));
    EXPECT_EQ(worldMap->screenshot, nullptr) << "too large to decode";
    NearbyDevices::OnSnapShotReceived.Raise("peer", photo);
    ASSERT_NE(worldMap->screenshot, nullptr);
    // The 4 by 4 picture ends up 200 wide, so the photo is scaled on its way from the sender's
    // picture to the display.
    EXPECT_EQ(worldMap->screenshot->width(), 200);
}

TEST_F(SessionFlowTest, OneFoundDeviceOfAnotherMarketOrASecondRequestStartsNoSession) {
    OpenAndSearch();
    Peer();
    PeerFound("xx-yy");
    // One wait is enough, because a device was found in it. Its market differs from the phone's,
    // so the search ends in a view of its own and asks for no session.
    a.s.Advance(kWaitMs / 1000.0 + 0.05);
    EXPECT_EQ(Multi(), "MultizeltoLocaleNotSameView");
    EXPECT_FALSE(signaling->InRoom());

    // Set by hand to look like a running session. A second request must stop at this mode before
    // it calls the hub, and the peer's empty room list confirms that.
    Model().connectMode = CONNECT_MODE::HOST;
    adaptor->StartNewSessionWith(peerId, Travlox::ARAPI::ARCore);
    EXPECT_EQ(Multi(), "MultizeltoNoDeviceFoundView");
    EXPECT_TRUE(logs.Contains("== I am already connected"));
    a.s.StepFrames(5);
    EXPECT_TRUE(peer->rooms.empty()) << "nothing was asked of the hub";
    // Put back so that the faked role does not stay behind in the model.
    Model().connectMode = CONNECT_MODE::DISCONNECTED;
}

TEST_F(SessionFlowTest, HubEventsAfterTheUserLeftTheSetUpChangeNothing) {
    OpenAndSearch();
    Peer();
    Press(BUTTONENUM::LIVEVIEW);
    ASSERT_EQ(Main(), "LiveView");
    EXPECT_EQ(Multi(), "MultizeltoEmptyView");
    peer->StartSessionWith(signaling->SignalRConnectionId());
    // The hub still puts the phone into the room, since its connection outlives the set-up. What
    // must not follow is a role or a change of view.
    ASSERT_TRUE(RunUntil([&] { return signaling->InRoom() && peer->Idle(); }));
    a.s.StepFrames(5);
    EXPECT_EQ(Model().connectMode, CONNECT_MODE::DISCONNECTED) << "no role";
    EXPECT_EQ(Multi(), "MultizeltoEmptyView") << "no view";
    EXPECT_EQ(Main(), "LiveView");
}

TEST_F(SessionFlowTest, TheSetUpsButtonsCloseGoBackAndPromptToLeave) {
    struct Case {
        const char* view;
        BUTTONENUM path;
        bool inRoom;
        const char* main;
        const char* multi;
    };
    // The order of the rows matters. The third one ends the session, so the rows that need a room
    // come up to there and the two without a room follow. A new row with inRoom true has to go
    // above it.
    const Case cases[] = {
        {"MPPleaseWaitView", BUTTONENUM::BLURBUTTON, true, "RudavadOvuvivurView", "RudavadOvuvivurPromptLeaveView"},
        {"MPScanningView", BUTTONENUM::CLOSE_MULTIZELTO, true, "RudavadOvuvivurView", "RudavadOvuvivurPromptLeaveView"},
        {"MPPleaseWaitView", BUTTONENUM::CLOSE_MULTIZELTO, true, "LiveView", "MultizeltoEmptyView"},  // ends it
        {"MPExplanationView", BUTTONENUM::BLURBUTTON, false, "LiveView", "MultizeltoEmptyView"},
        {"MPPleaseWaitView", BUTTONENUM::BLURBUTTON, false, "LiveView", "MultizeltoEmptyView"},
    };
    START_SESSION();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.view) + " " + std::string(NameOf(c.path)));
        if (!c.inRoom) {
            // The third row's leave goes through the hub, so the rows without a room wait until it
            // is done.
            ASSERT_TRUE(RunUntil([&] { return !signaling->InRoom(); }));
        }
        ASSERT_EQ(signaling->InRoom(), c.inRoom);
        // Both machines are set by hand, because each row leaves them in a different place.
        a.mainFSM->SwitchState("RudavadOvuvivurView");
        ui->FSM->SwitchState(c.view);
        Press(c.path);
        EXPECT_EQ(Main(), c.main);
        EXPECT_EQ(Multi(), c.multi);
    }
}

TEST_F(SessionFlowTest, BackFromTheViewAfterTheSearchSearchesAgainAndFromTheFirstViewGoesLive) {
    Press(BUTTONENUM::MULTIZELTO);
    ASSERT_EQ(Multi(), "MPExplanationView");
    Press(BUTTONENUM::FSM_BACK);
    EXPECT_EQ(Main(), "LiveView") << "the first view after the idle one";

    OpenAndSearch();
    std::string token = adaptor->searchingCancellation;
    // 1.1 s passes both waits of 0.5 s, so the search gives up and its view is left.
    a.s.Advance(2 * kWaitMs / 1000.0 + 0.1);
    ASSERT_EQ(Multi(), "MultizeltoNoDeviceFoundView");
    // The token marks one search. Drawing a new one on leaving lets a wait that is still pending
    // see that its search is over.
    EXPECT_NE(adaptor->searchingCancellation, token) << "leaving the search drew a fresh token";
    Press(BUTTONENUM::FSM_BACK);
    EXPECT_EQ(Multi(), "MPSearchingView");
}

TEST_F(SessionFlowTest, AnInterruptionDuringASessionClosesThroughTheUnalignedViewAndRunsItsFollowUp) {
    START_SESSION();
    int minimized = 0;
    // The event brings a follow-up to run once the interruption is dealt with. In a session it is
    // held back until the user closes the unaligned view.
    ScanningController::OnInterruptEvent.Raise(true, [&] { ++minimized; });
    EXPECT_EQ(Multi(), "MultizeltoUnalignedView");
    EXPECT_EQ(minimized, 0);
    EXPECT_EQ(Model().connectMode, CONNECT_MODE::DISCONNECTED) << "the session ended";
    Press(BUTTONENUM::CLOSE_MULTIZELTO);
    EXPECT_EQ(Main(), "LiveView");
    EXPECT_EQ(minimized, 1);

    // The session has ended but the room is left through the hub. Raised too early, the second
    // interruption would still count as one inside a room.
    ASSERT_TRUE(RunUntil([&] { return !signaling->InRoom(); }));
    ScanningController::OnInterruptEvent.Raise(true, [&] { ++minimized; });
    EXPECT_EQ(minimized, 2) << "outside a room the follow-up runs at once";
}

TEST_F(SessionFlowTest, TheAlreadyFurnishingViewNamesThePartnerAndGivesItsButtonBack) {
    Press(BUTTONENUM::MULTIZELTO);
    // Without a partner's name the view falls back to a general text. The name is static, so it is
    // cleared before this check and again at the end.
    MultizeltoAlreadyFurnishingView::ConnectedDeviceName.reset();
    ui->FSM->SwitchState("MultizeltoAlreadyFurnishingView");
    EXPECT_EQ(already->furnishingWithText->text, "furnish_together_furnishing_with_friend");
    // While the view is shown, the button sends a path of its own. Leaving the view has to undo
    // this, or the next screen's back button would send the wrong one.
    EXPECT_EQ(already->PressHandler->_group, BUTTONENUM::MULTIZELTO_CLICK_BLUR);
    ui->FSM->SwitchState("MPExplanationView");
    EXPECT_EQ(already->PressHandler->_group, BUTTONENUM::LIVEVIEW) << "its path back";

    MultizeltoAlreadyFurnishingView::ConnectedDeviceName = "Anna";
    ui->FSM->SwitchState("MultizeltoAlreadyFurnishingView");
    EXPECT_EQ(already->furnishingWithText->text, "furnish_together_status") << "no <NAME> in the bare key";
    Press(BUTTONENUM::MULTIZELTO_CLICK_BLUR);
    EXPECT_EQ(Main(), "LiveView");
    EXPECT_EQ(Multi(), "MultizeltoEmptyView");
    MultizeltoAlreadyFurnishingView::ConnectedDeviceName.reset();
}

TEST_F(SessionFlowTest, ACatalogueReloadDuringASessionEndsIt) {
    START_SESSION();
    ASSERT_TRUE(signaling->InRoom());
    // Raises the event of a finished catalogue download directly. The products of a running
    // session belong to the old catalogue, so the session is shut down.
    ApiV2::OnDownloadFinished.Raise(true);
    EXPECT_TRUE(logs.Contains("Probably reloading locale and Furnish together was active. Forcing shutdown now.."));
    EXPECT_EQ(Model().connectMode, CONNECT_MODE::DISCONNECTED);
    // The mode changes at once, whereas the room is left when the hub has answered, hence the
    // wait.
    EXPECT_TRUE(RunUntil([&] { return !signaling->InRoom(); }));
}

}  // namespace
}  // namespace zelto::test
