#pragma once

// The phone's nearby radio and the room's cloud-anchor service, in every run, and the second phone of a
// shared session. On the built-in back end the second phone is a bare member of its hub with its own
// nearby radio on a broker it shares with the app's phone, and it plays the other phone's part as the
// script tells it (`peer appear`, `peer step N`, `peer join`, `peer place GLOBALID X Z`, `peer move X Z`,
// `peer leave`). Against any hub, `peer appear CONNECTIONID [NAME]` announces nearby a phone whose hub
// connection is that id: another client of that hub, which plays its part itself. Writes "peer" trace
// lines. Tooling of the `zelto` program; main thread.

#include "engine/Engine.h"
#include "engine/Event.h"
#include "engine/MainThread.h"
#include "platform/HubConnection.h"
#include "sim/CloudAnchorService.h"
#include "sim/NearbyBroker.h"
#include "sim/SessionScript.h"
#include "sim/Trace.h"

#include <memory>
#include <string>

namespace zelto::app {

class PeerPhone {
public:
    // Installs the app phone's radio on the broker (the activity bridge of this run) and the room's
    // cloud anchors. `hubUrl` is the built-in hub's, empty when the hub is outside.
    // The broker and the cloud anchors are the back end's when it serves them to other processes (fresh
    // ones when null); `radio`, when given, is this phone's activity on a radio of another process.
    PeerPhone(engine::Engine& engine, sim::Trace& trace, std::string hubUrl,
              std::shared_ptr<sim::NearbyBroker> broker = nullptr,
              std::shared_ptr<sim::CloudAnchorService> cloud = nullptr,
              std::shared_ptr<platform::ActivityBridge> radio = nullptr);
    ~PeerPhone();
    PeerPhone(const PeerPhone&) = delete;
    PeerPhone& operator=(const PeerPhone&) = delete;

    void Register(sim::SessionRunner& runner);

private:
    engine::Result<void> Appear();
    // A phone of another hub client: only its presence on the radio.
    engine::Result<void> Announce(const std::string& connectionId, const std::string& name);
    engine::Result<void> Write(const std::string& key, const std::string& value);
    std::string RoomId() const;
    bool WaitFor(const std::function<bool()>& done);
    void Trace(const std::string& what);
    // Holds the clock until the app's phone has heard what this phone did, so the run is the same every
    // time however fast the hub's threads are.
    void HoldUntilHeard(std::string what);
    void Heard(const std::string& what);

    engine::Engine& engine_;
    sim::Trace& trace_;
    std::string hubUrl_;
    std::shared_ptr<sim::NearbyBroker> broker_;
    std::shared_ptr<sim::NearbyActivity> phone_, peer_;
    std::unique_ptr<platform::HubConnection> connection_;
    std::string id_;
    bool announced_ = false;
    std::string room_;
    std::string productId_, productGid_;
    int productIdx_ = 0;
    std::string awaited_;
    engine::SyncContext::Work hold_, appearing_;
    engine::ConnectionSet connections_;
};

}  // namespace zelto::app
