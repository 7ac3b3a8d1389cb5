/*
 * Sends an AR map from the phone and reads it back by two routes. A MapList travels through the
 * hub connection as numbered values in the room store, while a plain string goes to a REST
 * endpoint under currentRoomNumber. The overloads of AddARMap and GetARMap are told apart by
 * argument and callback types. The fixture has the phone connected and in a room with a peer
 * before a test begins.
 */
#include "multiuser/Signaling.h"

#include "engine/Time.h"
#include "sim/Hub.h"
#include "tests/multiuser/HubPeer.h"
#include "tests/support/SteppedScene.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace zelto::test {
namespace {

// Makes repeatable text in the base64 alphabet. As 7 and 64 share no factor, each full block of 64
// uses every character once, and i / 64 shifts the next block by one: index 0 gives A, index 1
// gives H and index 64 gives B.
std::string MapText(size_t length) {
    static const char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < length; ++i) out.push_back(kBase64[(i * 7 + i / 64) % 64]);
    return out;
}

// The hub client in a room of the simulated hub with a peer.
class WorldMapTest : public ::testing::Test {
protected:
    WorldMapTest() {
        s.CreateHub();
        signaling = s.Create("Signaling").AddComponent<Signaling>();
        signaling->WEBSOCKET_SERVER = hub.BaseUrl();
        s.Load();
        bool connected = false;
        signaling->Setup([&](bool ok) { connected = ok; });
        signaling->StartConnect();
        EXPECT_TRUE(s.RunUntilReal([&] { return connected; }));
        peer = std::make_unique<HubPeer>(hub);
        EXPECT_TRUE(s.RunUntilReal([&] { return peer->connected; }));
        peer->StartSessionWith(signaling->SignalRConnectionId());
        EXPECT_TRUE(s.RunUntilReal([&] { return signaling->InRoom() && peer->Idle(); }));
        room = signaling->RoomId();
    }

    sim::Hub hub;
    SteppedScene s;
    Signaling* signaling = nullptr;
    std::unique_ptr<HubPeer> peer;
    std::string room;
};

TEST_F(WorldMapTest, AMapGoesIntoTheRoomAsPiecesAndComesBackWhole) {
    const std::string map = MapText(40000);
    auto pieces = Signaling::MapList::Cut(map);
    // A piece holds at most 16384 characters, so 40000 makes two full pieces and one of 7232.
    // Their keys carry the index and the count, as in armap_0_3.
    ASSERT_EQ(pieces.list.size(), 3u);
    std::vector<bool> results;
    signaling->AddARMap(pieces, [&](bool ok) { results.push_back(ok); });
    ASSERT_TRUE(s.RunUntilReal([&] { return !results.empty(); }));
    // Three pieces are stored but one answer is due, so a few more frames are run to catch a
    // second.
    s.StepFrames(5);
    EXPECT_EQ(results, std::vector<bool>{true});
    auto stored = hub.Room(room)->Values;
    EXPECT_EQ(stored.at("armap_0_3").size(), 16384u);
    EXPECT_EQ(stored.at("armap_1_3").size(), 16384u);
    EXPECT_EQ(stored.at("armap_2_3").size(), 7232u);

    // Keys of other kinds, and pieces whose index or count cannot be right, are left out.
    for (auto [key, value] : std::vector<std::pair<std::string, std::string>>{
             {"sync_step", "3"}, {"armap_5_2", "x"}, {"armap_x_3", "x"}, {"armap_0_100000", "x"}, {"armap", "x"}})
        peer->Write(room, key, value);
    // The stray values must be in the room before the map is read, or leaving them out would prove
    // nothing.
    ASSERT_TRUE(s.RunUntilReal([&] { return peer->Idle(); }));

    std::optional<Signaling::MapList> back;
    signaling->GetARMap([&](std::optional<Signaling::MapList> list) { back = std::move(list); });
    ASSERT_TRUE(s.RunUntilReal([&] { return back.has_value(); }));
    ASSERT_EQ(back->list.size(), 3u);
    EXPECT_EQ(back->GetString(), map);
}

TEST_F(WorldMapTest, AFailedPieceGivesOneFalseAndNoPiecesGiveFalseAtOnce) {
    auto faults = hub.Faults();
    faults.errorMethods = {"InsertOrUpdate"};
    hub.SetFaults(faults);
    std::vector<bool> results;
    signaling->AddARMap(Signaling::MapList::Cut(MapText(40000)), [&](bool ok) { results.push_back(ok); });
    ASSERT_TRUE(s.RunUntilReal([&] { return hub.Received().size() >= 8; }));  // every piece was answered
    s.StepFrames(10);
    EXPECT_EQ(results, std::vector<bool>{false});

    results.clear();
    // With no pieces there is no hub answer to wait for, so the false has to come within the call.
    signaling->AddARMap(Signaling::MapList{}, [&](bool ok) { results.push_back(ok); });
    EXPECT_EQ(results, std::vector<bool>{false});
}

TEST_F(WorldMapTest, TheRestEndpointStoresTheMapAndAnEmptyRoomAnswersFalseAfterATenthOfASecond) {
    // The space, slash and question mark must be escaped in the URL; a bare slash would split the
    // path and a bare question mark would start the query.
    signaling->currentRoomNumber = "a room/1?";
    std::optional<bool> stored;
    signaling->AddARMap(MapText(1000), [&](bool ok) { stored = ok; });
    ASSERT_TRUE(s.RunUntilReal([&] { return stored.has_value(); }));
    EXPECT_TRUE(*stored);
    EXPECT_EQ(hub.WorldMap("a room/1?"), MapText(1000)) << "the room id is one path segment";

    struct Case {
        std::string room;
        bool ok;
        std::string body;
    };
    for (const auto& c : {Case{"a room/1?", true, MapText(1000)}, Case{"empty room", false, ""}}) {
        SCOPED_TRACE(c.room);
        signaling->currentRoomNumber = c.room;
        std::optional<std::pair<bool, std::string>> got;
        double asked = engine::Time::time();
        signaling->GetARMap([&](bool ok, const std::string& body) { got.emplace(ok, body); });
        ASSERT_TRUE(s.RunUntilReal([&] { return got.has_value(); }));
        // Both cases are held to the delay, measured in engine time. The small tolerance absorbs
        // floating-point rounding in the summed frame times.
        EXPECT_GE(engine::Time::time() - asked, 0.1 - 1e-9);
        EXPECT_EQ(got->first, c.ok);
        EXPECT_EQ(got->second, c.body);
    }
}

TEST_F(WorldMapTest, NotConnectedTheRoomTransportAnswersAtOnce) {
    // Only the flag is lowered and the connection is left alone, so the calls have to decide by
    // initialized.
    signaling->initialized = false;
    std::vector<bool> results;
    // The list is not empty, so the false comes from the missing connection and not from the rule
    // for empty lists.
    signaling->AddARMap(Signaling::MapList::Cut("abc"), [&](bool ok) { results.push_back(ok); });
    EXPECT_EQ(results, std::vector<bool>{false});
    bool nullAnswer = false;
    signaling->GetARMap([&](std::optional<Signaling::MapList> list) { nullAnswer = !list; });
    EXPECT_TRUE(nullAnswer);
}

}  // namespace
}  // namespace zelto::test
