/*
 * Plays a second phone beside the app, steered by the script's "peer" verb, which Register turns
 * into calls. Appear gives it its own hub connection and a place on the simulated radio; Ask,
 * Host, Write, join and leave act through that connection. Before such a call HoldUntilHeard waits
 * for pending work and holds the clock; Delivered, on the thread of the app's connection, ends the
 * hold when the awaited event has reached the app. The two threads share Link, under its lock.
 * Announce instead publishes the id of another client's connection and opens none.
 */
#include "app/PeerPhone.h"

#include "app/ARSceneSetup.h"
#include "catalogue/WebAPI.h"
#include "multiuser/NearbyDevices.h"
#include "multiuser/Signaling.h"
#include "platform/ActivityBridge.h"
#include "platform/HubProtocol.h"
#include "sim/CloudAnchorService.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

namespace zelto::app {

namespace {

constexpr const char* kRadioObject = "PeerPhone";
// Moves of this phone's product closer than this to the last one told are not worth a trace line.
constexpr float kSightingStep = 0.25f;

// The height is left out: {1.234, 0, -2} gives "1.23 -2.00".
std::string Metres(glm::vec3 at) {
    char text[48];
    std::snprintf(text, sizeof text, "%.2f %.2f", static_cast<double>(at.x), static_cast<double>(at.z));
    return text;
}

engine::Result<float> Number(const std::string& text) {
    float out = 0;
    // from_chars does not depend on the locale, and it has to stop at the end of the text: "1.5"
    // passes, while "1.5m" and an empty word are errors.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    if (ec != std::errc() || end != text.data() + text.size())
        return engine::MakeError(engine::ErrorKind::Invalid, "not a number: " + text);
    return out;
}

}  // namespace

PeerPhone::PeerPhone(engine::Engine& engine, sim::Trace& trace, std::string hubUrl,
                     std::shared_ptr<sim::NearbyBroker> broker, std::shared_ptr<sim::CloudAnchorService> cloud,
                     std::shared_ptr<platform::ActivityBridge> radio)
    : engine_(engine), trace_(trace), hubUrl_(std::move(hubUrl)), broker_(std::move(broker)) {
    if (!broker_) broker_ = std::make_shared<sim::NearbyBroker>();
    peer_ = broker_->Join("peer-phone", "Anna");
    // When the caller brings no radio, the app's phone joins the same broker as the second phone,
    // so that the two can find each other, and phone_ keeps it.
    if (!radio) radio = phone_ = broker_->Join("demo-phone", "Demo phone");
    platform::ActivityBridge::SetCurrent(std::move(radio));
    // The room's cloud anchors, which both phones reach.
    cloud_ = cloud ? std::move(cloud) : std::make_shared<sim::CloudAnchorService>();
    // A scene without a simulated room is allowed. With one, the room and Host have to use the
    // same service, or the app could not find the anchor that Host puts there.
    if (auto* host = engine_.scene().FindObjectOfType<SimulatedRoomHost>(true); host && host->room)
        host->room->SetCloudAnchors(cloud_);
    connections_ += Signaling::OnConnected.Subscribe([this] { WatchTheAppsConnection(); });
}

// Called when Signaling connects and again from Settle, so it must stand being repeated: without a
// connection, or with the one already watched, it does nothing. A new connection gets the observer
// too.
void PeerPhone::WatchTheAppsConnection() {
    auto* app = Signaling::instance ? Signaling::instance->Connection() : nullptr;
    if (!app || app == watched_) return;
    watched_ = app;
    // The callback keeps link_ and not this, because it runs on the connection's thread; Delivered
    // works on the Link alone.
    app->SetDeliveryObserver(
        [link = link_](const platform::HubConnection::Delivered& delivered) { Delivered(*link, delivered); });
}

// On the thread of the app's hub connection.
void PeerPhone::Delivered(Link& link, const platform::HubConnection::Delivered& delivered) {
    // The lock stays held during the ping below. Appear and the destructor clear peer under the
    // same lock before the connection goes, so the pointer cannot die between the test and the
    // call.
    std::lock_guard hold(link.lock);
    if (!delivered.event) {
        // A call of the app's phone is answered: what the call made the hub tell this phone is on its way,
        // and a ping of this phone's own, answered after it, holds the clock until it is here.
        if (link.peer) link.peer->Invoke("Ping", {}, [](engine::Result<std::string>) {});
        return;
    }
    // An empty awaited means that nobody waits. That is why an event unknown to the chain below,
    // which leaves heard empty, cannot match by chance.
    if (link.awaited.empty()) return;
    const auto& args = *delivered.arguments;
    // The words here have to match those given to HoldUntilHeard. A value event with key
    // "sync_step" and value "2", decoded from its JSON, becomes "sync_step=2", the form that Write
    // awaits.
    std::string heard;
    if (delivered.name == "OnValueChanged" && args.size() >= 2)
        heard = platform::FromJson<std::string>(args[0]).value_or("") + "=" +
                platform::FromJson<std::string>(args[1]).value_or("");
    else if (delivered.name == "OnClientJoined")
        heard = "joined";
    else if (delivered.name == "OnRoomMemberDisconnected")
        heard = "left";
    else if (delivered.name == "OnStartNewSession")
        heard = "session";
    else if (delivered.name == "OnSessionAvailable")
        heard = "available";
    if (heard != link.awaited) return;
    link.awaited.clear();
    link.hold.End();
}

void PeerPhone::Settle() {
    WatchTheAppsConnection();
    // What is under way reaches the hub first (the app's phone's calls, what this phone did on the line
    // before), so the two phones' calls meet the hub in the same order on every run.
    using namespace std::chrono;
    engine_.syncContext()->WaitIdle(
        duration_cast<steady_clock::duration>(duration<double>(engine_.config().holdMaxRealSeconds)));
}

// Call this before the hub call whose echo is awaited: an event that came before awaited was set
// would be missed, and the hold would stay.
void PeerPhone::HoldUntilHeard(std::string what) {
    // Comes before the lock is taken: Delivered needs that lock, so waiting for idle while holding
    // it would stop the very events being waited for.
    Settle();
    std::lock_guard hold(link_->lock);
    link_->awaited = std::move(what);
    link_->hold = engine_.syncContext()->BeginWork("the second phone, until this phone hears " + link_->awaited);
}

PeerPhone::~PeerPhone() {
    // The old pointer in watched_ is compared and not used, since the connection it points to may
    // be gone. The observer is taken off the app's present connection if that is the one watched.
    if (auto* app = Signaling::instance ? Signaling::instance->Connection() : nullptr; app && app == watched_)
        app->SetDeliveryObserver(nullptr);
    {
        std::lock_guard hold(link_->lock);
        link_->peer = nullptr;
        // Lets the clock go on if the awaited event did not come.
        link_->hold.End();
    }
    if (connection_) connection_->Stop();
    platform::ActivityBridge::SetCurrent(nullptr);
}

void PeerPhone::Trace(const std::string& what) {
    trace_.Emit("peer", {{"did", what}});
}

std::string PeerPhone::RoomId() const {
    return room_;
}

engine::Result<void> PeerPhone::Announce(const std::string& connectionId, const std::string& name) {
    // The same test as in Appear, so the two ways of being there exclude each other. A closed
    // connection does not count, which lets the phone appear again after it has left.
    if (announced_ || (connection_ && connection_->State() != platform::HubConnectionState::Closed))
        return engine::MakeError(engine::ErrorKind::Invalid, "the second phone is already there");
    auto* api = WebAPI::Instance().api.get();
    NearbyDevices::Message presence(Travlox::ARAPI::ARCore, name, connectionId, api ? api->ApiLocale() : "");
    presence.uuid = "peer-phone";
    peer_->Call("StartPublishing", {platform::ToJson(presence)});
    announced_ = true;
    Trace("appeared nearby as " + connectionId);
    return {};
}

engine::Result<void> PeerPhone::Appear() {
    if (announced_ || (connection_ && connection_->State() != platform::HubConnectionState::Closed))
        return engine::MakeError(engine::ErrorKind::Invalid, "the second phone is already there");
    if (hubUrl_.empty())
        return engine::MakeError(engine::ErrorKind::Invalid,
                                 "the hub is outside: peer appear CONNECTIONID names the phone of another client");
    {
        // The pointer goes first, under the lock, and the connection after it; the other way round
        // Delivered could ping a connection that no longer exists.
        std::lock_guard hold(link_->lock);
        link_->peer = nullptr;
    }
    connection_.reset();  // the one it left with
    // Starts from nothing, as a new phone would: without productId_ a move has to follow a new
    // place, and with seen_ empty the app's products are told as placed again.
    id_.clear(), room_.clear(), phoneId_.clear(), productId_.clear();
    hosting_ = false;
    seen_.clear();
    // The path is simply appended, so hubUrl_ has to end with a slash.
    auto created = platform::HubConnection::Create(hubUrl_ + "roomHub/");
    if (!created) return created.error();
    connection_ = std::move(*created);
    // The handlers go on before Start, so that no early event is missed.
    connection_->On("OnStartNewSession", [this](const std::vector<std::string>& args) {
        if (args.empty()) return;
        auto room = Signaling::HubJsonEncoder::Read<Signaling::Room>(args[0]);
        if (!room) return;
        room_ = room->RoomId;
        // Compares with id_, which the answer to GetMyConnectionId fills, so a session has to
        // start after that answer.
        hosting_ = room->HostId == id_;
    });
    connection_->On("OnValueChanged", [this](const std::vector<std::string>& args) {
        if (args.size() < 2) return;
        Saw(platform::FromJson<std::string>(args[0]).value_or(""),
            platform::FromJson<std::string>(args[1]).value_or(""));
    });
    connection_->On("OnDelete", [this](const std::vector<std::string>& args) {
        auto key = args.empty() ? std::string() : platform::FromJson<std::string>(args[0]).value_or("");
        if (auto it = seen_.find(key); it != seen_.end()) {
            Trace("saw " + it->second.gid + " removed");
            seen_.erase(it);
        }
    });
    connection_->On("OnClientJoined", [this](const std::vector<std::string>&) {
        if (hosting_) Trace("saw this phone resolve the anchor and join");
    });
    connection_->On("OnRoomMemberDisconnected", [this](const std::vector<std::string>&) {
        if (room_.empty()) return;
        Trace("saw this phone leave");
        room_.clear();
        hosting_ = false;
    });
    // Listening too: it finds this phone nearby when it is the one to ask for the session.
    peer_->Call("StartListening", {kRadioObject, "OnFoundDevice", "OnLostDevice"});
    connection_->OnConnected([this] {
        // The presence carries the connection id, by which a phone is asked for a session, so
        // publishing has to wait for this answer.
        connection_->Invoke("GetMyConnectionId", {}, [this](engine::Result<std::string> answer) {
            if (!answer) return;
            id_ = platform::FromJson<std::string>(*answer).value_or("");
            auto* api = WebAPI::Instance().api.get();
            NearbyDevices::Message presence(Travlox::ARAPI::ARCore, "Anna", id_, api ? api->ApiLocale() : "");
            presence.uuid = "peer-phone";
            peer_->Call("StartPublishing", {platform::ToJson(presence)});
        });
    });
    {
        std::lock_guard hold(link_->lock);
        link_->peer = connection_.get();
    }
    // The connection's own tickets hold the clock until it is up and its id is known.
    connection_->Start(engine_.syncContext());
    Trace("appeared nearby");
    return {};
}

// What this phone's products do, as the second phone hears it: each one the first time, then moves of
// some length.
void PeerPhone::Saw(const std::string& key, const std::string& value) {
    if (key.empty() || key == "sync_step" || key == productId_) return;
    auto product = Signaling::HubJsonEncoder::Read<Signaling::MultiZeltoProduct>(value);
    if (!product || product->gid.empty()) return;
    auto it = seen_.find(key);
    if (it == seen_.end()) {
        seen_[key] = Sighting{product->gid, product->pra};
        Trace("saw " + product->gid + " placed at " + Metres(product->pra));
    } else if (glm::distance(it->second.at, product->pra) >= kSightingStep) {
        // The position is stored together with a line and not at smaller moves, so these add up:
        // three steps of 0.1 in one direction give 0.1, 0.2 and then 0.3, and the third is told.
        it->second.at = product->pra;
        Trace("saw " + product->gid + " moved to " + Metres(product->pra));
    }
}

engine::Result<void> PeerPhone::Ask() {
    if (!connection_ || id_.empty())
        return engine::MakeError(engine::ErrorKind::Invalid, "the second phone is not on the hub");
    if (!room_.empty()) return engine::MakeError(engine::ErrorKind::Invalid, "the second phone is in a room");
    // Taken in their order, so the last word counts: found A, found B, lost A leaves B, while
    // found A, lost A leaves none. The result stays in phoneId_ for a later call.
    for (const auto& message : peer_->TakeMessages(kRadioObject)) {
        auto found = NearbyDevices::ReadMessage(message.argument);
        std::string id = found ? found->SignalRConnectionId.value_or("") : "";
        if (id.empty()) continue;
        if (message.method == "OnFoundDevice")
            phoneId_ = id;
        else if (id == phoneId_)
            phoneId_.clear();
    }
    if (phoneId_.empty())
        return engine::MakeError(engine::ErrorKind::Invalid, "the second phone finds no phone nearby");
    // The one that asks is the host.
    HoldUntilHeard("session");
    // Strings go as quoted JSON and the enums as numbers in text. The answer is ignored, because
    // the hold waits for the app to hear of the session instead.
    connection_->Invoke(
        "StartNewSessionWith",
        {platform::hub::Quote(phoneId_), std::to_string(static_cast<int>(Signaling::HostingType::ARCORE_CLOUD_ANCHOR)),
         std::to_string(static_cast<int>(Travlox::ARAPI::ARCore))},
        [](engine::Result<std::string>) {});
    Trace("found this phone nearby and asked for a session");
    return {};
}

// The second phone's floor scan and hosted anchor: the anchor lies on the room's floor at X Z, facing as
// the room does.
engine::Result<void> PeerPhone::Host(float x, float z) {
    if (!connection_ || room_.empty() || !hosting_)
        return engine::MakeError(engine::ErrorKind::Invalid, "the second phone hosts no room");
    auto* host = engine_.scene().FindObjectOfType<SimulatedRoomHost>(true);
    if (!host || !host->room) return engine::MakeError(engine::ErrorKind::Invalid, "there is no simulated room");
    constexpr float kAbove = 5;
    // The ray starts at height 5 and is 2 * 5 + 10 = 20 long, so it finds a floor between 5 and
    // -15. A hit after 6.2 puts the anchor at 5 - 6.2 = -1.2.
    auto floor = host->room->geometry().Raycast({x, kAbove, z}, {0, -1, 0}, 2 * kAbove + 10);
    if (!floor) return engine::MakeError(engine::ErrorKind::Invalid, "no floor under " + Metres({x, 0, z}));
    platform::ARPose pose;
    pose.position = {x, kAbove - floor->distance, z};
    auto [state, cloudId] = cloud_->Host(pose);
    if (state != platform::ARCloudAnchorState::Success)
        return engine::MakeError(engine::ErrorKind::Invalid, "the room's cloud anchors refused the anchor");
    // Comes after the last check that can fail: an early return with the hold taken would leave
    // the clock standing.
    HoldUntilHeard("available");
    connection_->Invoke("SetSessionAvailable", {platform::hub::Quote(room_), platform::hub::Quote(cloudId)},
                        [](engine::Result<std::string>) {});
    Trace("scanned the floor and hosted the shared anchor at " + Metres(pose.position));
    return {};
}

engine::Result<void> PeerPhone::Write(const std::string& key, const std::string& value) {
    if (!connection_ || room_.empty())
        return engine::MakeError(engine::ErrorKind::Invalid, "the second phone is in no room");
    Signaling::KeyValuePair pair{key, value};
    HoldUntilHeard(key + "=" + value);
    connection_->Invoke("InsertOrUpdate", {platform::hub::Quote(room_), platform::ToJson(pair)},
                        [](engine::Result<std::string>) {});
    return {};
}

engine::Result<void> PeerPhone::Look() {
    if (!connection_ || room_.empty())
        return engine::MakeError(engine::ErrorKind::Invalid, "the second phone is in no room");
    // The call's own ticket holds the clock until the answer is here, so the lines come at the same moment
    // every run.
    Settle();
    connection_->Invoke("GetValuesInRoom", {platform::hub::Quote(room_)}, [this](engine::Result<std::string> answer) {
        // An error of the call becomes an error of the map, so the one test of values covers a
        // failed call and an unreadable answer.
        auto values = answer ? Signaling::HubJsonEncoder::Read<Signaling::ValueMap>(*answer)
                             : engine::Result<Signaling::ValueMap>(answer.error());
        std::vector<Signaling::MultiZeltoProduct> seen;
        if (values)
            for (const auto& [key, value] : *values)
                if (key != productId_ && Signaling::IsGuid(key))
                    if (auto record = Signaling::HubJsonEncoder::Read<Signaling::MultiZeltoProduct>(value))
                        seen.push_back(std::move(*record));
        // Sorted by gid because the keys are GUIDs made for the products, so their order could
        // differ from run to run and change the trace.
        std::ranges::sort(seen, [](const auto& a, const auto& b) { return a.gid < b.gid; });
        // Rounds to two decimals: 1.2345 becomes 123.45, then 123, then 1.23.
        auto cm = [](float v) { return std::round(static_cast<double>(v) * 100) / 100; };
        for (const auto& p : seen)
            trace_.Emit("peer", {{"sees", p.gid},
                                 {"x", cm(p.pra.x)},
                                 {"y", cm(p.pra.y)},
                                 {"z", cm(p.pra.z)},
                                 {"idx", static_cast<int64_t>(p.idx)}});
        if (!values) Trace("could not read the room");
    });
    return {};
}

void PeerPhone::Register(sim::SessionRunner& runner) {
    // The verb keeps this, so the phone has to outlive the runner's use of it. A known verb with
    // the wrong number of words passes the tests below and ends at the usage error.
    runner.AddVerb("peer", [this](sim::SessionRunner&, const sim::ScriptLine& line) -> engine::Result<void> {
        const auto& w = line.words;
        if (w.size() < 2)
            return engine::MakeError(engine::ErrorKind::Invalid,
                                     "usage: peer appear|ask|step|host|join|look|place|move|leave");
        const std::string& what = w[1];
        if (what == "appear" && w.size() == 2) return Appear();
        if (what == "appear" && (w.size() == 3 || w.size() == 4)) return Announce(w[2], w.size() == 4 ? w[3] : "Anna");
        if (what == "ask" && w.size() == 2) return Ask();
        if (what == "host" && w.size() == 4) {
            auto x = Number(w[2]);
            auto z = Number(w[3]);
            if (!x || !z) return engine::MakeError(engine::ErrorKind::Invalid, "usage: peer host X Z");
            return Host(*x, *z);
        }
        if (what == "look" && w.size() == 2) return Look();
        if (what == "step" && w.size() == 3) {
            Trace("tapped Next");
            return Write("sync_step", w[2]);
        }
        if (what == "join" && w.size() == 2) {
            if (!connection_ || room_.empty())
                return engine::MakeError(engine::ErrorKind::Invalid, "the second phone is in no room");
            HoldUntilHeard("joined");
            connection_->Invoke("ClientJoin", {platform::hub::Quote(room_)}, [](engine::Result<std::string>) {});
            Trace("resolved the anchor and joined");
            return {};
        }
        if ((what == "place" && w.size() == 5) || (what == "move" && w.size() == 4)) {
            // The numbers start after the global id in "peer place GLOBALID X Z", at word 3, and
            // right after the verb in "peer move X Z", at word 2.
            size_t at = what == "place" ? 3 : 2;
            auto x = Number(w[at]);
            auto z = Number(w[at + 1]);
            if (!x || !z)
                return engine::MakeError(engine::ErrorKind::Invalid, "usage: peer place GLOBALID X Z | peer move X Z");
            if (what == "place") {
                // A new key for each placing: later moves go to this product, and the one placed
                // before stays in the room.
                productId_ = Signaling::NewGuid();
                productGid_ = w[2];
                productIdx_ = 0;
            } else if (productId_.empty()) {
                return engine::MakeError(engine::ErrorKind::Invalid, "the second phone placed nothing");
            }
            Signaling::MultiZeltoProduct product;
            product.uid = productId_;
            product.gid = productGid_;
            product.pra = {*x, 0.f, *z};
            // Counts up before sending: place sends 1, the first move 2, the next 3.
            product.idx = ++productIdx_;
            Trace(what == "place" ? "placed " + productGid_ : "moved " + productGid_);
            return Write(productId_, Signaling::HubJsonEncoder::Write(product));
        }
        // Stands before the other leave, because an announced phone may have no connection here to
        // stop.
        if (what == "leave" && w.size() == 2 && announced_) {
            // Another client's phone: it leaves the hub itself; here it only goes off the radio.
            peer_->Call("StopPublishing", {});
            announced_ = false;
            Trace("left nearby");
            return {};
        }
        if (what == "leave" && w.size() == 2) {
            if (!connection_) return engine::MakeError(engine::ErrorKind::Invalid, "the second phone is not there");
            peer_->Call("StopPublishing", {});
            HoldUntilHeard("left");
            connection_->Stop();
            Trace("left");
            return {};
        }
        return engine::MakeError(
            engine::ErrorKind::Invalid,
            "usage: peer appear [CONNECTIONID [NAME]]|ask|step N|host X Z|join|look|place GLOBALID X Z|"
            "move X Z|leave");
    });
}

}  // namespace zelto::app
