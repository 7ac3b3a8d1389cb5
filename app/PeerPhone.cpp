#include "app/PeerPhone.h"

#include "app/ARSceneSetup.h"
#include "catalogue/WebAPI.h"
#include "multiuser/NearbyDevices.h"
#include "multiuser/Signaling.h"
#include "platform/ActivityBridge.h"
#include "platform/HubProtocol.h"

#include <charconv>

namespace zelto::app {

namespace {

engine::Result<float> Number(const std::string& text) {
    float out = 0;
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
    if (!radio) radio = phone_ = broker_->Join("demo-phone", "Demo phone");
    platform::ActivityBridge::SetCurrent(std::move(radio));
    // The room's cloud anchors, which both phones reach.
    if (!cloud) cloud = std::make_shared<sim::CloudAnchorService>();
    if (auto* host = engine_.scene().FindObjectOfType<SimulatedRoomHost>(true); host && host->room)
        host->room->SetCloudAnchors(std::move(cloud));
    connections_ += Signaling::OnRawValueChanged.Subscribe(
        [this](const std::string& key, const std::string& value) { Heard(key + "=" + value); });
    connections_ += Signaling::OnClientJoined.Subscribe([this](const Signaling::Room&) { Heard("joined"); });
    connections_ += Signaling::OnRoomMemberDisconnected.Subscribe(
        [this](const std::string&, const Signaling::Room&) { Heard("left"); });
    connections_ += Signaling::OnStartNewSession.Subscribe([this](const Signaling::Room&) { Heard("session"); });
}

void PeerPhone::HoldUntilHeard(std::string what) {
    awaited_ = std::move(what);
    hold_ = engine_.syncContext()->BeginWork();
}

void PeerPhone::Heard(const std::string& what) {
    if (awaited_.empty() || what != awaited_) return;
    awaited_.clear();
    hold_.End();
}

PeerPhone::~PeerPhone() {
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
    if (connection_ || announced_)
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
    if (connection_ || announced_)
        return engine::MakeError(engine::ErrorKind::Invalid, "the second phone is already there");
    if (hubUrl_.empty())
        return engine::MakeError(engine::ErrorKind::Invalid,
                                 "the hub is outside: peer appear CONNECTIONID names the phone of another client");
    auto created = platform::HubConnection::Create(hubUrl_ + "roomHub/");
    if (!created) return created.error();
    connection_ = std::move(*created);
    connection_->On("OnStartNewSession", [this](const std::vector<std::string>& args) {
        if (args.empty()) return;
        auto room = Signaling::HubJsonEncoder::Read<Signaling::Room>(args[0]);
        if (!room) return;
        room_ = room->RoomId;
    });
    connection_->OnConnected([this] {
        connection_->Invoke("GetMyConnectionId", {}, [this](engine::Result<std::string> answer) {
            if (!answer) return;
            id_ = platform::FromJson<std::string>(*answer).value_or("");
            auto* api = WebAPI::Instance().api.get();
            NearbyDevices::Message presence(Travlox::ARAPI::ARCore, "Anna", id_, api ? api->ApiLocale() : "");
            presence.uuid = "peer-phone";
            peer_->Call("StartPublishing", {platform::ToJson(presence)});
            appearing_.End();
        });
    });
    // Held until the phone is on the hub and published nearby.
    appearing_ = engine_.syncContext()->BeginWork();
    connection_->Start(engine_.syncContext());
    Trace("appeared nearby");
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

void PeerPhone::Register(sim::SessionRunner& runner) {
    runner.AddVerb("peer", [this](sim::SessionRunner&, const sim::ScriptLine& line) -> engine::Result<void> {
        const auto& w = line.words;
        if (w.size() < 2)
            return engine::MakeError(engine::ErrorKind::Invalid, "usage: peer appear|step|join|place|move|leave");
        const std::string& what = w[1];
        if (what == "appear" && w.size() == 2) return Appear();
        if (what == "appear" && (w.size() == 3 || w.size() == 4)) return Announce(w[2], w.size() == 4 ? w[3] : "Anna");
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
            size_t at = what == "place" ? 3 : 2;
            auto x = Number(w[at]);
            auto z = Number(w[at + 1]);
            if (!x || !z)
                return engine::MakeError(engine::ErrorKind::Invalid, "usage: peer place GLOBALID X Z | peer move X Z");
            if (what == "place") {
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
            product.idx = ++productIdx_;
            Trace(what == "place" ? "placed " + productGid_ : "moved " + productGid_);
            return Write(productId_, Signaling::HubJsonEncoder::Write(product));
        }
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
            "usage: peer appear [CONNECTIONID [NAME]]|step N|join|place GLOBALID X Z|move X Z|leave");
    });
}

}  // namespace zelto::app
