/*
 * Checks that the products placed on a phone and the key-value store of its hub room mirror each
 * other. The fixture builds a scanned scene with a small catalogue, connects the phone and a peer
 * to a simulated hub and waits until both share a room. Tests then write or delete room values as
 * the peer, or place and drag products on the phone, and compare the scene with sceneProducts and
 * the hub's log. Hub traffic takes real time while the scene runs on stepped frames, so room state
 * is read after Settle or Drain. A derived fixture adds drags and the counter that decides which
 * poses are followed.
 */
#include "multiuser/Signaling.h"

#include "ar/RoomController.h"
#include "ar/ScanningController.h"
#include "engine/Input.h"
#include "catalogue/ApiV2.h"
#include "catalogue/ProductModel.h"
#include "catalogue/ProductStore.h"
#include "catalogue/WebAPI.h"
#include "multiuser/MultiZelto.h"
#include "multiuser/MultiZeltoTransformable.h"
#include "placement/ExternalAssetController.h"
#include "placement/ProductObject.h"
#include "placement/ProductObjectContainer.h"
#include "sim/Hub.h"
#include "tests/ar/ScanFixture.h"
#include "tests/multiuser/HubPeer.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <numeric>
#include <regex>
#include <string>
#include <vector>

namespace zelto::test {
namespace {

// Serves both as the room key and as the uid inside the record. The two have to agree: a record
// under this key that names another uid is dropped.
constexpr const char* kPeerKey = "5f0c2b1e-9a4d-4c3b-8e21-7d6f5a4b3c2d";

// Joins the JSON as plain text, so uid and gid are not escaped and a given pose must hold the
// whole "pra" and "rra" members without a comma at either end. Without a pose the product stands
// at (1, 0, 2), turned 90 degrees about y. The idx is -1, as in the first pose that the phone
// itself publishes.
std::string Record(const std::string& uid, const std::string& gid, const std::string& pose = "") {
    return R"({"uid":")" + uid + R"(","gid":")" + gid + R"(",)" +
           (pose.empty() ? R"("pra":{"x":1,"y":0,"z":2},"rra":{"x":0,"y":90,"z":0})" : pose) + R"(,"idx":-1})";
}

// The scan scene with placement and a store of "p1" (global id "g1") and "p2" ("g2"), the hub client in a
// room of the simulated hub with a peer, and the shared anchor at (0, 0, 1) turned a quarter about y.
class RoomStoreTest : public ::testing::Test {
protected:
    // Wires placement, anchor and signaling first, then loads the scene, publishes the catalogue
    // and finishes the scan before any connection is made, so the first room record already finds
    // a store and a place to stand.
    RoomStoreTest() : w(false) {
        auto* placement = w.s.scene().FindObjectOfType<ExternalAssetController>(true);
        placement->Models = &w.s.scene().Find("Models")->transform();
        placement->_hidden = &w.s.Create("Hidden", &placement->gameObject()).transform();
        anchor = &w.s.Create("MultiZeltoAnchor");
        MultiZelto::Instance().Anchor = anchor->AddComponent<MultiZeltoAnchor>();
        anchor->transform().SetPosition({0, 0, 1});
        anchor->transform().SetRotation(glm::angleAxis(glm::radians(90.f), glm::vec3(0, 1, 0)));
        signaling = w.s.Create("Signaling").AddComponent<Signaling>();
        signaling->WEBSOCKET_SERVER = hub.BaseUrl();
        w.Load();
        auto catalogue = ParseCatalogue(R"({"Products":[{"ProductId":"p1","GlobalProductId":"g1"},
                                                        {"ProductId":"p2","GlobalProductId":"g2"}]})");
        EXPECT_TRUE(catalogue);
        // Room records name products by global id, so the store has to be published before the
        // peer writes its first record.
        WebAPI::Instance().api->PublishStore(BuildProductStore(catalogue.value(), false));
        w.Scanned();

        bool connected = false;
        signaling->Setup([&](bool ok) { connected = ok; });
        signaling->StartConnect();
        // ASSERT macros need a function that returns void, which a constructor is not. A wait that
        // runs out is therefore recorded as a failure and the set-up carries on.
        EXPECT_TRUE(w.s.RunUntilReal([&] { return connected; }));
        peer = std::make_unique<HubPeer>(hub);
        EXPECT_TRUE(w.s.RunUntilReal([&] { return peer->connected; }));
        // The peer asks for the phone by its connection id, so the phone's own connection must be
        // up before this call.
        peer->StartSessionWith(signaling->SignalRConnectionId());
        EXPECT_TRUE(w.s.RunUntilReal([&] { return signaling->InRoom() && peer->Idle(); }));
        room = signaling->RoomId();
        // Set by hand, as no session flow runs here. While it is off, the peer's records stay in
        // the room and place nothing.
        signaling->canSyncProducts = true;
    }

    std::vector<MultiZeltoTransformable*> Products() {
        std::vector<MultiZeltoTransformable*> out;
        for (auto* t : w.s.scene().FindObjectsOfType<MultiZeltoTransformable>(true))
            if (t->gameObject().activeSelf()) out.push_back(t);  // not the template
        return out;
    }
    // Lets the peer's writes and the queued mirror steps run.
    void Settle() {
        // The order follows a value on its way: the peer's calls are finished, then the phone's
        // connection has caught up, then frames run the queued steps. A failed ASSERT here leaves
        // this helper only; the calling test runs on.
        ASSERT_TRUE(w.s.RunUntilReal([&] { return peer->Idle(); }));
        ASSERT_TRUE(w.s.RunUntilReal(PhoneCaughtUp(*signaling->Connection())));
        w.s.StepFrames(10);
    }
    // A peer's update is followed for 0.2 s, eased toward its pose and kept on the floor; one update alone
    // closes most of the gap.
    void ExpectFollowedTo(MultiZeltoTransformable* product, glm::vec3 target, float jump) {
        // These frames outlast the 0.2 s of following, hence the last check. jump is the distance
        // the update had to cover, and a tenth of it may remain. Height is compared on its own, in
        // world space against the floor, because it does not come from the record.
        w.s.StepFrames(15);
        glm::vec3 p = product->transform().localPosition();
        EXPECT_LT(glm::distance(glm::vec2(p.x, p.z), glm::vec2(target.x, target.z)), 0.1f * jump);
        EXPECT_NEAR(product->transform().position().y, ScanningController::instance->GetLowestY(), 1e-4f);
        EXPECT_FALSE(product->following());
    }
    // The hub's log holds the writes of both sides, so the phone's share is what is left after the
    // peer's are taken off. Call it after Settle: with a peer write counted but not yet received,
    // 0 - 1 would wrap around in size_t.
    size_t PhoneWrites() const {
        size_t n = 0;
        for (const auto& r : hub.Received())
            if (r.find("\"target\":\"InsertOrUpdate\"") != std::string::npos) ++n;
        return n - static_cast<size_t>(peerWrites);
    }
    // Peer writes have to go through here while PhoneWrites is in use. One made directly on the
    // peer would be counted as the phone's.
    void PeerWrites(const std::string& key, const std::string& value) {
        ++peerWrites;
        peer->Write(room, key, value);
    }

    // Declared before the scene and the peer, so it is destroyed after them and their connections
    // still have a hub while they close.
    sim::Hub hub;
    ScanScene w;
    LogCapture logs;
    Signaling* signaling = nullptr;
    engine::GameObject* anchor = nullptr;
    std::unique_ptr<HubPeer> peer;
    // A copy of the room id that PeerWrites sends to. A test that starts another session has to
    // refresh it.
    std::string room;
    int peerWrites = 0;
};

TEST_F(RoomStoreTest, APeersProductIsPlacedUnderTheAnchorAndDoesNotPublishItself) {
    PeerWrites(kPeerKey, Record(kPeerKey, "g1"));
    Settle();
    auto products = Products();
    ASSERT_EQ(products.size(), 1u);
    auto* product = products[0];
    EXPECT_EQ(product->ExternUniqueId, kPeerKey);
    EXPECT_EQ(signaling->sceneProducts.at(kPeerKey).get(), product);
    EXPECT_EQ(product->transform().parent(), &anchor->transform());
    // The record's pose is relative to the anchor, so its numbers come back unchanged as the local
    // position, although the anchor stands at (0, 0, 1) and is turned.
    EXPECT_EQ(product->transform().localPosition(), glm::vec3(1, 0, 2));
    EXPECT_NEAR(product->transform().localEulerAngles().y, 90.f, 1e-3f);
    EXPECT_EQ(product->GetComponent<ProductObjectContainer>()->ProductObject()->_productID, "p1");
    EXPECT_EQ(PhoneWrites(), 0u) << "the new product does not publish itself back";

    // A later record under the same key moves it and places nothing.
    PeerWrites(kPeerKey, Record(kPeerKey, "g1", R"("pra":{"x":-1,"y":0,"z":0.5},"rra":{"x":0,"y":0,"z":0})"));
    Settle();
    EXPECT_EQ(Products().size(), 1u);
    // From (1, 2) to (-1, 0.5) on the floor the distance is sqrt(4 + 2.25) = 2.5, so the product
    // may end up to 0.25 short of its target.
    ExpectFollowedTo(product, glm::vec3(-1, 0, 0.5f), 2.5f);

    // The peer's delete removes it; a delete of an unknown key does nothing.
    peer->Call("Delete", {platform::hub::Quote(room), platform::hub::Quote("0c9d8e7f-6a5b-4c3d-2e1f-0a9b8c7d6e5f")});
    peer->Call("Delete", {platform::hub::Quote(room), platform::hub::Quote(kPeerKey)});
    Settle();
    EXPECT_TRUE(Products().empty());
    EXPECT_TRUE(signaling->sceneProducts.empty());
}

TEST_F(RoomStoreTest, TheRoomsEchoOfAnOwnProductMapsItWithoutASecondPlacement) {
    auto* go = ExternalAssetController::instance->PlaceProductAt("p2", CATEGORYTYPE::NONE, {0.5f, 0, 0.25f},
                                                                 glm::quat(1, 0, 0, 0), "", "", 0, 0, std::nullopt);
    // Without a key as its last argument PlaceProductAt makes a product of this phone, which
    // publishes under its own UniqueId.
    ASSERT_NE(go, nullptr);
    auto* own = go->GetComponent<MultiZeltoTransformable>();
    Settle();
    ASSERT_EQ(PhoneWrites(), 1u) << "a product placed in a room publishes its first pose";
    // It moved under the anchor keeping its world pose, so its pose is published in the anchor's frame.
    auto value = hub.Room(room)->Values.at(own->UniqueId);
    // The offset from the anchor is (0.5, 0, -0.75). Undoing the quarter turn gives (0.75, 0,
    // 0.5), and a rotation of 0 becomes -90, written as 270. The 0.7499998 is single-precision
    // rounding, so this comparison also fixes the arithmetic and the number format.
    EXPECT_EQ(value, R"({"uid":")" + own->UniqueId + R"(","gid":"g2","pra":{"x":0.7499998,"y":0.0,"z":0.5},)" +
                         R"("rra":{"x":0.0,"y":270.0,"z":0.0},"idx":-1})");
    EXPECT_EQ(Products().size(), 1u);
    // The echo comes back under the product's own UniqueId, which links the object already in the
    // scene: ExternUniqueId is filled in and the map points at it.
    EXPECT_EQ(own->ExternUniqueId, own->UniqueId);
    EXPECT_EQ(signaling->sceneProducts.at(own->UniqueId).get(), own);
}

TEST_F(RoomStoreTest, RecordsThatCannotBeMirroredPlaceNothing) {
    // Takes a product id of the store, not a global id. It names the product shown for a record
    // whose global id the catalogue lacks.
    Signaling::NOT_FOUND_GLOBAL_PRODUCT_ID = "p2";
    const std::string unknown = "11111111-2222-4333-8444-555555555555";
    const std::string other = "{66666666-7777-4888-9999-aaaaaaaaaaaa}";
    // Three keys that belong to no product come first, the third with a readable record. Then a
    // product key gets a text that is no JSON, an empty uid, an empty gid and another product's
    // uid. The last record is sound except for its unknown global id.
    PeerWrites("sync_step", "3");
    PeerWrites("flatpack_position", R"({"x":0,"y":0,"z":0})");
    PeerWrites("armap_0_1", Record(kPeerKey, "g1"));
    PeerWrites(kPeerKey, "not json");
    PeerWrites(kPeerKey, Record("", "g1"));
    PeerWrites(kPeerKey, Record(kPeerKey, ""));
    PeerWrites(kPeerKey, Record(other, "g1"));
    PeerWrites(unknown, Record(unknown, "no-such-global-id"));
    Settle();
    auto products = Products();
    ASSERT_EQ(products.size(), 1u) << "only the record whose global id the catalogue lacks, as the fallback";
    EXPECT_EQ(products[0]->ExternUniqueId, unknown);
    EXPECT_EQ(products[0]->GetComponent<ProductObjectContainer>()->ProductObject()->_productID, "p2");
    EXPECT_EQ(logs.Count(std::string("Signaling: dropped the room value under ") + kPeerKey + ", which names " + other),
              1u);

    // Switched off before the write, so this otherwise valid record reaches the room but not the
    // scene.
    signaling->canSyncProducts = false;
    const std::string later = "0a0b0c0d0e0f40118213141516171819";
    PeerWrites(later, Record(later, "g1"));
    Settle();
    EXPECT_EQ(Products().size(), 1u) << "with mirroring off, records wait for a resync";
}

TEST_F(RoomStoreTest, AResyncMakesThePhoneMatchTheRoom) {
    signaling->canSyncProducts = false;
    PeerWrites(kPeerKey, Record(kPeerKey, "g1"));
    Settle();
    ASSERT_TRUE(Products().empty());

    // Reads the whole room instead of waiting for news of single keys, which is how the record
    // written while mirroring was off gets its product.
    signaling->ResyncRoom();
    Settle();
    ASSERT_EQ(Products().size(), 1u) << "a resync applies with mirroring off";
    EXPECT_EQ(signaling->sceneProducts.count(kPeerKey), 1u);

    // A key that the room no longer has goes at once when the room is read.
    const std::string stale = "99999999-8888-4777-8666-555555555555";
    auto* kept = ExternalAssetController::instance->PlaceProductAt("p2", CATEGORYTYPE::NONE, {}, glm::quat(1, 0, 0, 0),
                                                                   "", "", 0, 0, stale);
    // Entered by hand to stand for a mapping left from earlier: the key is in the map but was
    // never written to this room.
    signaling->sceneProducts[stale] = kept->GetComponent<MultiZeltoTransformable>();
    peer->Call("Delete", {platform::hub::Quote(room), platform::hub::Quote(kPeerKey)});
    Settle();
    // The peer's delete took one of the two products. The stale one stays, since no message names
    // its key; reading the whole room is what shows that the key is missing.
    ASSERT_EQ(Products().size(), 1u);
    signaling->ResyncRoom();
    Settle();
    EXPECT_TRUE(Products().empty()) << "a resync with an empty room removes every mirrored product";
    EXPECT_TRUE(signaling->sceneProducts.empty());
}

TEST_F(RoomStoreTest, AfterLeavingAndComingBackAProductWithItsKeyIsMappedAgain) {
    PeerWrites(kPeerKey, Record(kPeerKey, "g1"));
    Settle();
    ASSERT_EQ(Products().size(), 1u);
    signaling->LeaveRoom();
    // Leaving empties the map at once, but the hub connection stays up, so the peer can ask for
    // the phone again without a new handshake.
    EXPECT_TRUE(signaling->sceneProducts.empty());
    peer->StartSessionWith(signaling->SignalRConnectionId());
    ASSERT_TRUE(w.s.RunUntilReal([&] { return signaling->InRoom() && peer->Idle(); }));
    // The next session has its own room, and PeerWrites must address that one.
    room = signaling->RoomId();
    PeerWrites(kPeerKey, Record(kPeerKey, "g1", R"("pra":{"x":3,"y":0,"z":3},"rra":{"x":0,"y":0,"z":0})"));
    Settle();
    ASSERT_EQ(Products().size(), 1u);
    EXPECT_EQ(signaling->sceneProducts.count(kPeerKey), 1u);
    PeerWrites(kPeerKey, Record(kPeerKey, "g1", R"("pra":{"x":4,"y":0,"z":4},"rra":{"x":0,"y":0,"z":0})"));
    Settle();
    // The first record in the new room linked the old object without moving it to (3, 0, 3). The
    // distance therefore runs from (1, 2) to (4, 4), sqrt(9 + 4) or about 3.6, and 0.36 of it may
    // remain.
    ExpectFollowedTo(Products()[0], glm::vec3(4, 0, 4), 3.6f);  // from where it was first placed
}

// Publishing a drag and following the peer's: the room's product publishers on the same fixture.
class PosePublishingTest : public RoomStoreTest {
protected:
    // Returns null when nothing was placed, so callers assert on the result before they use it.
    MultiZeltoTransformable* PeersProduct() {
        PeerWrites(kPeerKey, Record(kPeerKey, "g1"));
        Settle();
        return Products().empty() ? nullptr : Products()[0];
    }
    // The finger holds the product and moves it a centimetre a frame until the counter reaches `idx`;
    // then the finger lifts and the room's echoes drain and are followed to their end.
    void DragUntil(MultiZeltoTransformable* product, int idx) {
        // Set published before calling, because the Drain at the end waits for that many counters.
        // The bound of 600 frames turns a counter that never rises into a failed check instead of
        // an endless loop.
        engine::Input::BeginTouch(0, {540, 960});
        for (int i = 0; i < 600 && product->currIdx() < idx; ++i) {
            product->transform().SetLocalPosition(product->transform().localPosition() + glm::vec3(0.01f, 0, 0));
            w.s.StepFrames(1);
        }
        engine::Input::EndTouch(0);
        w.s.StepFrames(2);
        ASSERT_FALSE(product->isPressed());
        Drain();
    }
    // The hub passes each value on to both phones at once: once the peer has heard the last one, so has
    // this phone, give or take the socket.
    void Drain() {
        ASSERT_TRUE(w.s.RunUntilReal([&] { return peer->Idle() && PublishedCounters().size() >= published; }));
        // Waits for the peer to hear the newest counter. The match is on the end of the value,
        // with the closing brace, so that "idx":1} is not found in a value ending in "idx":12}.
        // With nothing published there is nothing to wait for.
        auto counters = PublishedCounters();
        std::string last = counters.empty() ? "" : "\"idx\":" + std::to_string(counters.back()) + "}";
        ASSERT_TRUE(w.s.RunUntilReal([&] {
            auto heard = peer->values;
            return last.empty() || std::any_of(heard.begin(), heard.end(), [&](const std::string& v) {
                       return v.size() >= last.size() && v.compare(v.size() - last.size(), last.size(), last) == 0;
                   });
        }));
        w.s.StepFrames(20);
    }
    // The counters the phone published for its products, in order, from the hub's side.
    std::vector<int> PublishedCounters() {
        std::vector<int> out;
        // The value travels as a JSON string inside a JSON message, so a backslash stands before
        // the quote after idx. The minus sign is allowed for the -1 of a first pose. Static, since
        // Drain calls this repeatedly while it polls.
        static const std::regex idx(R"re(InsertOrUpdate.*idx\\":(-?\d+))re");
        std::smatch m;
        auto received = hub.Received();
        for (size_t k = 0; k < received.size(); ++k)
            if (std::regex_search(received[k], m, idx)) out.push_back(std::stoi(m[1]));
        return out;
    }
    // The total of counters that Drain waits for, counted from the start of the test and not from
    // the drag. Tests therefore add the expected number to the count taken beforehand.
    size_t published = 0;
};

TEST_F(PosePublishingTest, ADragPublishesEveryFixedStepWithRisingCountersAndWinsOverThePeer) {
    auto* product = PeersProduct();
    ASSERT_NE(product, nullptr);
    auto before = PublishedCounters();
    engine::Input::BeginTouch(0, {540, 960});
    glm::vec3 held;
    for (int i = 0; i < 12; ++i) {
        product->transform().SetLocalPosition(glm::vec3(1, 0, 2) + glm::vec3(0.01f * i, 0, 0));
        held = product->transform().localPosition();
        w.s.StepFrames(1);
    }
    ASSERT_TRUE(product->isPressed());
    // The peer moves it at the same time: dropped while this phone holds it.
    product->MultiZeltoUpdateTransform(40, kPeerKey, {5, 0, 5}, glm::quat(1, 0, 0, 0));
    EXPECT_FALSE(product->following());
    // Puts the product back where the finger held it and runs a frame. Had the peer's update been
    // accepted, the easing toward (5, 0, 5) would show as a changed position.
    product->transform().SetLocalPosition(held);
    w.s.StepFrames(1);
    EXPECT_EQ(product->transform().localPosition(), held);
    engine::Input::EndTouch(0);
    w.s.StepFrames(2);
    int last = product->currIdx();
    // Publishing follows fixed steps, which need not match the twelve frames one to one. The test
    // asks for at least 8 and takes the exact number from the counter.
    ASSERT_GE(last, 8);
    // Counters start at 1 and rise by one, so the last counter is also the number of publications.
    // With 1 counter before and a last one of 12, Drain waits for 13 and the drag is everything
    // after the first.
    published = before.size() + static_cast<size_t>(last);
    Drain();
    auto after = PublishedCounters();
    std::vector<int> drag(after.begin() + static_cast<long>(before.size()), after.end());
    std::vector<int> expected(static_cast<size_t>(last));
    std::iota(expected.begin(), expected.end(), 1);
    EXPECT_EQ(drag, expected) << "one publication a fixed step, counters 1, 2, 3 and on";
}

TEST_F(PosePublishingTest, StaleEchoesAreDroppedByTheirCounterAndTheEqualOneIsFollowed) {
    auto* go = ExternalAssetController::instance->PlaceProductAt("p2", CATEGORYTYPE::NONE, {0.5f, 0, 0.25f},
                                                                 glm::quat(1, 0, 0, 0), "", "", 0, 0, std::nullopt);
    auto* own = go->GetComponent<MultiZeltoTransformable>();
    Settle();
    ASSERT_EQ(own->ExternUniqueId, own->UniqueId) << "echoed";
    published = PublishedCounters().size() + 10;
    DragUntil(own, 10);
    int n = own->currIdx();
    ASSERT_GE(n, 10);
    size_t old = logs.Count("MultiZeltoUpdateTransform: Not transforming because sync is old");
    // With n = 10, the counters 8 and 9 are older than the phone's own and are dropped, while 10
    // is accepted as the echo of its latest pose. That last call passes the current pose, so
    // following it changes nothing.
    own->MultiZeltoUpdateTransform(n - 2, own->UniqueId, {3, 0, 3}, glm::quat(1, 0, 0, 0));
    EXPECT_FALSE(own->following());
    own->MultiZeltoUpdateTransform(n - 1, own->UniqueId, {3, 0, 3}, glm::quat(1, 0, 0, 0));
    EXPECT_FALSE(own->following());
    EXPECT_EQ(logs.Count("MultiZeltoUpdateTransform: Not transforming because sync is old"), old + 2);
    own->MultiZeltoUpdateTransform(n, own->UniqueId, own->transform().localPosition(),
                                   own->transform().localRotation());
    EXPECT_TRUE(own->following());

    // A counter past 99,999,999 still compares as a number.
    own->MultiZeltoUpdateTransform(100'000'000, own->UniqueId, {0, 0, 0}, glm::quat(1, 0, 0, 0));
    EXPECT_TRUE(own->following());
}

TEST_F(PosePublishingTest, TakingOverThePeersMoveContinuesAboveItsCounter) {
    auto* product = PeersProduct();
    ASSERT_NE(product, nullptr);
    published = PublishedCounters().size() + 4;
    DragUntil(product, 4);
    // The peer's update below carries counter 25, which would count as old if the first drag had
    // already gone past it.
    ASSERT_LT(product->currIdx(), 25);
    product->MultiZeltoUpdateTransform(25, kPeerKey, {1.5f, 0, 2}, glm::quat(1, 0, 0, 0));
    w.s.StepFrames(20);
    // The next publication must be 26, one above the peer's 25. With N counters so far, published
    // becomes N + 1, and index published - 1 is the first one after the takeover.
    published = PublishedCounters().size() + 1;
    DragUntil(product, 26);
    EXPECT_EQ(PublishedCounters()[published - 1], 26);
}

TEST_F(PosePublishingTest, WithoutTrackingADragWaitsAndAGoneProductIsDeletedFromTheRoom) {
    auto* product = PeersProduct();
    ASSERT_NE(product, nullptr);
    w.service.SetStatus(platform::ARSessionStatus::LostTracking);
    w.s.StepFrames(5);
    ASSERT_TRUE(product->waitingForTracking());
    // The finger goes down while tracking is lost and stays down through its return, so one and
    // the same drag first waits and then publishes.
    engine::Input::BeginTouch(0, {540, 960});
    for (int i = 0; i < 10; ++i) {
        product->transform().SetLocalPosition(glm::vec3(1, 0, 2) + glm::vec3(0.01f * i, 0, 0));
        w.s.StepFrames(1);
    }
    EXPECT_TRUE(product->waitingForTracking());
    EXPECT_EQ(product->currIdx(), 0) << "nothing published while tracking is lost";
    w.service.SetStatus(platform::ARSessionStatus::Tracking);
    for (int i = 0; i < 10; ++i) {
        product->transform().SetLocalPosition(glm::vec3(1, 0, 2) - glm::vec3(0.01f * i, 0, 0));
        w.s.StepFrames(1);
    }
    EXPECT_FALSE(product->waitingForTracking());
    EXPECT_GT(product->currIdx(), 0);
    engine::Input::EndTouch(0);
    w.s.StepFrames(2);

    // Unlinked products publish only forced poses; the room's delete goes out under the product's key.
    MultiZelto::Instance().ClearAllExternReferences(w.s.scene());
    EXPECT_TRUE(product->ExternUniqueId.empty());
    RoomController::instance->DeleteProductFromCurrentRoom(product->GetComponent<ProductObjectContainer>());
    // The call reaches the hub some real time after the request, so its log is polled for the
    // message.
    ASSERT_TRUE(w.s.RunUntilReal([&] {
        for (const auto& r : hub.Received())
            if (r.find("\"target\":\"Delete\"") != std::string::npos) return true;
        return false;
    }));
}

TEST_F(PosePublishingTest, AnchoringWithoutAnAnchorMovesNothing) {
    auto* go = ExternalAssetController::instance->PlaceProductAt("p2", CATEGORYTYPE::NONE, {0.5f, 0, 0.25f},
                                                                 glm::quat(1, 0, 0, 0), "", "", 0, 0, std::nullopt);
    ASSERT_NE(go, nullptr);
    w.s.StepFrames(1);
    // The anchor pointer must not be used after this. MultiZelto's reference notices that the
    // object is gone, which a raw pointer cannot.
    anchor->scene().Destroy(*anchor);
    w.s.StepFrames(1);
    EXPECT_FALSE(MultiZelto::Instance().Anchor) << "the weak reference reads as absent";
    MultiZelto::Instance().AnchorMultiZeltoTransformables(w.s.scene(), nullptr);
    EXPECT_EQ(logs.Count("Num of CurrentRoom objects: 0"), 1u);
}

}  // namespace
}  // namespace zelto::test
