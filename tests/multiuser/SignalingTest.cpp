/*
 * Drives the hub client through connecting, sessions, room calls and closing against a simulated
 * hub, and judges it by an ordered log of the events it raises and by the raw messages the hub
 * received. A test calls Connect, usually lets a peer open a session with the phone, then acts and
 * steps the scene until the awaited entry appears. Answers from the hub need such waiting, while
 * checks made straight after a call demand that its effect is already there.
 */
#include "multiuser/Signaling.h"

#include "engine/MainThread.h"
#include "multiuser/MultiZeltoTransformable.h"
#include "sim/Hub.h"
#include "tests/multiuser/HubPeer.h"
#include "tests/support/LogCapture.h"
#include "tests/support/SteppedScene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zelto::test {
namespace {

// The hub client on the simulated hub, with the main-thread action queue; what it raises is logged.
class SignalingTest : public ::testing::Test {
protected:
    explicit SignalingTest(std::optional<double> runOnAfterSeconds = std::nullopt) : s(1.0 / 60.0, runOnAfterSeconds) {
        s.CreateHub();
        signaling = s.Create("Signaling").AddComponent<Signaling>();
        signaling->WEBSOCKET_SERVER = hub.BaseUrl();
        s.Load();
        connections += Signaling::OnConnected.Subscribe([this] { events.push_back("connected"); });
        // The entry's text depends on the thread that raised the event, so a disconnect raised off
        // the main thread can be told from a proper one.
        connections += Signaling::OnDisconnected.Subscribe([this] {
            events.push_back(engine::MainThread::IsMainThread() ? "disconnected" : "disconnected off main");
        });
        // Logs both the announced room and the room the client holds at that moment. They match
        // for a first room and differ when the phone is already in another one.
        connections += Signaling::OnStartNewSession.Subscribe([this](const Signaling::Room& r) {
            events.push_back("session " + r.RoomId + " in " + signaling->RoomId());
        });
        connections +=
            Signaling::OnLeftRoom.Subscribe([this](const std::string& id) { events.push_back("left " + id); });
    }

    // Ends on success or on a failed setup, so the tests of failure can use it too. Has looks
    // through the whole log, so a test that connects twice must clear events first, or the old
    // "connected" would end the wait at once.
    void Connect() {
        signaling->Setup([this](bool ok) { events.push_back(ok ? "setup true" : "setup false"); });
        signaling->StartConnect();
        ASSERT_TRUE(s.RunUntilReal([&] { return Has("connected") || Has("setup false"); }));
    }
    // A peer that starts a session with the phone; the phone's room guard takes the room.
    HubPeer& PeerStartsSession() {
        // Peers are held by pointer, so the returned reference stays valid when a later session
        // makes the vector grow.
        peers.push_back(std::make_unique<HubPeer>(hub));
        auto& peer = *peers.back();
        EXPECT_TRUE(s.RunUntilReal([&] { return peer.connected; }));
        // Counted just before the request, so only an event raised after it can end the wait
        // below.
        size_t before = events.size();
        peer.StartSessionWith(signaling->SignalRConnectionId());
        EXPECT_TRUE(s.RunUntilReal([&] { return events.size() > before && peer.Idle(); }));
        return peer;
    }
    bool Has(const std::string& e) const { return std::find(events.begin(), events.end(), e) != events.end(); }
    size_t Count(const std::string& e) const { return std::count(events.begin(), events.end(), e); }
    // Searches the raw text of what the hub received, in order of arrival. Calls made by peers are
    // included, so indexes and counts must allow for them.
    std::vector<std::string> Sent(const std::string& method) const {
        std::vector<std::string> out;
        for (const auto& r : hub.Received())
            if (r.find("\"target\":\"" + method + "\"") != std::string::npos) out.push_back(r);
        return out;
    }

    // Declared before the scene and the peers, so it is destroyed after them.
    sim::Hub hub;
    SteppedScene s;
    LogCapture logs;
    Signaling* signaling = nullptr;
    std::vector<std::unique_ptr<HubPeer>> peers;
    std::vector<std::string> events;
    // Declared last and so destroyed first, while the log and the scene that the handlers reach
    // through this fixture still exist.
    engine::ConnectionSet connections;
};

TEST_F(SignalingTest, SetupNeedsAUsableSignallingAddress) {
    for (const char* address : {"", "ftp://127.0.0.1/", "not an address"}) {
        SCOPED_TRACE(address);
        events.clear();
        signaling->WEBSOCKET_SERVER = address;
        signaling->Setup([this](bool ok) { events.push_back(ok ? "setup true" : "setup false"); });
        // No frame is stepped after Setup, so the refusal has to arrive within the call itself.
        EXPECT_EQ(events, std::vector<std::string>{"setup false"});
        EXPECT_EQ(signaling->Connection(), nullptr) << "nothing is registered";
    }
}

TEST_F(SignalingTest, ConnectingAsksForTheOwnIdStartsThePingsAndThenReportsConnected) {
    Connect();
    EXPECT_EQ(events, (std::vector<std::string>{"setup true", "connected"}));
    EXPECT_TRUE(signaling->initialized);
    EXPECT_EQ(signaling->SignalRConnectionId(), "conn-1");
    EXPECT_TRUE(signaling->doPingLoop);
    EXPECT_TRUE(logs.Contains("== Singal initialized"));
    EXPECT_TRUE(logs.Contains("SignalR connection id: conn-1"));
    EXPECT_FALSE(signaling->Ping());
    EXPECT_TRUE(logs.Contains("Ping: already running"));

    // Answered pings keep the idle time near their period.
    float most = 0;
    // The predicate never returns true, so the run uses up its whole limit and samples the longest
    // idle time on the way. The expected result is therefore false.
    ASSERT_TRUE(s.RunUntil(
                    [&] {
                        most = std::max(most, signaling->timespan.load());
                        return false;
                    },
                    7) == false);
    EXPECT_GT(Sent("Ping").size(), 3u);
    EXPECT_LT(most, 2.2f);
    EXPECT_FALSE(Has("disconnected"));
}

TEST_F(SignalingTest, AFailedIdRequestReportsFalseWithoutConnected) {
    // The current faults are copied, changed and set back, which keeps the other settings. This
    // must precede Connect, because the id request is part of connecting.
    auto faults = hub.Faults();
    faults.errorMethods = {"GetMyConnectionId"};
    hub.SetFaults(faults);
    Connect();
    EXPECT_EQ(events, std::vector<std::string>{"setup false"});
    EXPECT_TRUE(logs.Contains("We got an exception: "));
}

TEST_F(SignalingTest, AHubErrorAfterSetupReportsFalseAgainAndEndsTheRoom) {
    Connect();
    PeerStartsSession();
    ASSERT_EQ(signaling->RoomId(), "room-1");
    // A null entry is enough to make the map non-empty, so finding it empty later proves that it
    // was cleared.
    signaling->sceneProducts["k"] = nullptr;
    hub.CloseAll("Hub restarts");
    ASSERT_TRUE(s.RunUntilReal([&] { return Has("disconnected"); }));
    // Extra frames give a repeated callback or event time to show up before the counts are
    // checked.
    s.StepFrames(10);
    EXPECT_EQ(Count("setup false"), 1u);
    EXPECT_EQ(Count("disconnected"), 1u);
    EXPECT_FALSE(signaling->initialized);
    EXPECT_TRUE(signaling->RoomId().empty()) << "a closed connection ends the membership";
    EXPECT_TRUE(signaling->sceneProducts.empty());

    // The next connection takes the next room; nothing is left for the old one.
    events.clear();
    Connect();
    PeerStartsSession();
    EXPECT_EQ(signaling->RoomId(), "room-2");
    // Had the old room id survived, the room guard would have taken room-2 for a second room and
    // sent a Leave for it.
    EXPECT_TRUE(Sent("Leave").empty());
}

TEST_F(SignalingTest, TheRoomGuardLeavesASecondRoomAndKeepsTheFirst) {
    Connect();
    PeerStartsSession();
    PeerStartsSession();
    // The helper waits for the peer only; the phone's own Leave travels separately and needs its
    // own wait.
    ASSERT_TRUE(s.RunUntilReal([&] { return Sent("Leave").size() == 1; }));
    EXPECT_EQ(signaling->RoomId(), "room-1");
    EXPECT_NE(Sent("Leave")[0].find(R"("arguments":["room-2"])"), std::string::npos) << Sent("Leave")[0];
    EXPECT_TRUE(Has("session room-1 in room-1"));
    EXPECT_TRUE(Has("session room-2 in room-1")) << "the later handlers still hear of the other room";
}

TEST_F(SignalingTest, RoomRecordsAreReadWhateverTheCaseOfTheirMembers) {
    Connect();
    auto& peer = PeerStartsSession();
    auto faults = hub.Faults();
    faults.camelCase = true;
    hub.SetFaults(faults);
    peer.Write("room-1", "sync_step", "2");
    std::optional<Signaling::Room> room;
    bool answered = false;
    // The peer's write must be answered before the room is read, or sync_step could still be
    // absent from the record.
    ASSERT_TRUE(s.RunUntilReal([&] { return peer.Idle(); }));
    ASSERT_TRUE(signaling->GetMyRoom([&](std::optional<Signaling::Room> r) {
        room = std::move(r);
        answered = true;
    }));
    ASSERT_TRUE(s.RunUntilReal([&] { return answered; }));
    ASSERT_TRUE(room);
    EXPECT_EQ(room->RoomId, "room-1");
    // Ids follow the order of connecting: the phone came first as conn-1, so the peer that hosts
    // is conn-2.
    EXPECT_EQ(room->HostId, "conn-2");
    EXPECT_EQ(room->ClientId, "conn-1");
    EXPECT_EQ(room->State, Signaling::RoomState::HOST_JOINED);
    EXPECT_EQ(room->AnchorHostingType, Signaling::HostingType::ARCORE_CLOUD_ANCHOR);
    EXPECT_EQ(room->Values.at("sync_step"), "2");
    EXPECT_FALSE(room->CreatedDate.empty());
}

TEST_F(SignalingTest, LeavingTellsTheHubForgetsTheRoomAndStopsThePings) {
    EXPECT_FALSE(signaling->GetMyRoom([](std::optional<Signaling::Room>) { ADD_FAILURE(); }))
        << "not connected: no answer";
    Connect();
    bool none = false;
    EXPECT_TRUE(signaling->GetMyRoom([&](std::optional<Signaling::Room> r) { none = !r; }));
    EXPECT_TRUE(none) << "no room: null at once";

    signaling->LeaveRoom();
    EXPECT_TRUE(Sent("Leave").empty()) << "not in a room: nothing sent";
    EXPECT_FALSE(signaling->doPingLoop);
    // Ping refuses while the loop runs, so being accepted here shows that LeaveRoom ended it even
    // outside a room. The second LeaveRoom below then has a loop to stop again.
    EXPECT_TRUE(signaling->Ping());

    PeerStartsSession();
    signaling->LeaveRoom();
    // The client forgets the room within the call, before the hub's confirmation arrives as the
    // "left" event.
    EXPECT_TRUE(signaling->RoomId().empty());
    EXPECT_FALSE(signaling->doPingLoop);
    ASSERT_TRUE(s.RunUntilReal([&] { return Has("left room-1"); }));
    EXPECT_FALSE(hub.Room("room-1"));
}

TEST_F(SignalingTest, CallsCarryTheirArgumentsInTheHubsJsonForm) {
    Connect();
    auto& peer = PeerStartsSession();
    (void)peer;
    signaling->StartNewSessionWith("conn-9", Travlox::ARAPI::ARKit2);
    signaling->ARkit2ShareFlatpackPosition({1.5f, 0, -2}, glm::quat(1, 0, 0, 0));
    // Position and rotation go out as two InsertOrUpdate calls. The session count is two because
    // the peer's own StartNewSessionWith came first, which puts the phone's call at index 1.
    ASSERT_TRUE(
        s.RunUntilReal([&] { return Sent("InsertOrUpdate").size() == 2 && Sent("StartNewSessionWith").size() == 2; }));
    EXPECT_NE(Sent("StartNewSessionWith")[1].find(R"("arguments":["conn-9",0,1])"), std::string::npos)
        << "an ARCore phone asks for a cloud-anchor room: " << Sent("StartNewSessionWith")[1];
    EXPECT_NE(Sent("InsertOrUpdate")[0].find(R"("arguments":["room-1",{"Key":"flatpack_position","Value":)"),
              std::string::npos)
        << Sent("InsertOrUpdate")[0];
    EXPECT_EQ(hub.Room("room-1")->Values.at("flatpack_position"), R"({"x":1.5,"y":0.0,"z":-2.0})");
    // The glm constructor takes w first, while the stored JSON puts w last, so quat(1, 0, 0, 0) is
    // written with w as 1.0.
    EXPECT_EQ(hub.Room("room-1")->Values.at("flatpack_rotation"), R"({"x":0.0,"y":0.0,"z":0.0,"w":1.0})");
}

// The phone waits for ping answers without holding the clock long, as a silent hub needs.
class SilentHubTest : public SignalingTest {
protected:
    SilentHubTest() : SignalingTest(0.05) {}
};

TEST_F(SilentHubTest, ThePhoneClosesAfterEightSecondsOfFramesAndRaisesDisconnectedOnce) {
    Connect();
    PeerStartsSession();
    signaling->sceneProducts["k"] = nullptr;
    auto faults = hub.Faults();
    faults.silentPing = true;
    hub.SetFaults(faults);
    double start = engine::Time::time();
    // Either form of the event ends the wait, so one raised off the main thread fails the check
    // below instead of running into the limit.
    ASSERT_TRUE(s.RunUntilReal([&] { return Has("disconnected") || Has("disconnected off main"); }, 30));
    double waited = engine::Time::time() - start;
    EXPECT_GT(waited, 8.0);
    EXPECT_LT(waited, 11.0);
    EXPECT_TRUE(logs.Contains("Signaling: closing signalR connection because of clientside timeout detected ==="));
    // The event comes before the connection has finished closing. Waiting for Closed and then
    // stepping more frames gives a second event the chance to appear before the count.
    ASSERT_TRUE(
        s.RunUntilReal([&] { return signaling->Connection()->State() == platform::HubConnectionState::Closed; }));
    s.StepFrames(30);
    EXPECT_EQ(Count("disconnected"), 1u) << "the close that follows raises nothing more";
    EXPECT_FALSE(Has("disconnected off main"));
    EXPECT_TRUE(signaling->sceneProducts.empty());
    EXPECT_TRUE(signaling->RoomId().empty());
    EXPECT_FALSE(signaling->initialized);
    EXPECT_FALSE(signaling->doPingLoop);
}

}  // namespace
}  // namespace zelto::test
