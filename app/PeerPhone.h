#pragma once

// The demo's second phone: a bare member of the simulated hub with its own nearby radio on a broker it
// shares with the app's phone. It plays the other phone's part of a shared session as the script tells it
// (`peer appear`, `peer step N`, `peer join`, `peer place GLOBALID X Z`, `peer move X Z`, `peer leave`) and
// writes "peer" trace lines; `peer look` traces the poses the app's phone published for its products. Tooling of the
// `zelto` program; main thread.

#include "engine/Engine.h"
#include "engine/Event.h"
#include "engine/MainThread.h"
#include "platform/HubConnection.h"
#include "sim/NearbyBroker.h"
#include "sim/SessionScript.h"
#include "sim/Trace.h"

#include <memory>
#include <string>

namespace zelto::app {

class PeerPhone {
public:
    // Installs the app phone's radio on the broker (the activity bridge of this run).
    PeerPhone(engine::Engine& engine, sim::Trace& trace, std::string hubUrl);
    ~PeerPhone();
    PeerPhone(const PeerPhone&) = delete;
    PeerPhone& operator=(const PeerPhone&) = delete;

    void Register(sim::SessionRunner& runner);

private:
    engine::Result<void> Appear();
    engine::Result<void> Write(const std::string& key, const std::string& value);
    engine::Result<void> Look();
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
    std::shared_ptr<sim::NearbyBroker> broker_ = std::make_shared<sim::NearbyBroker>();
    std::shared_ptr<sim::NearbyActivity> phone_, peer_;
    std::unique_ptr<platform::HubConnection> connection_;
    std::string id_;
    std::string room_;
    std::string productId_, productGid_;
    int productIdx_ = 0;
    std::string awaited_;
    engine::SyncContext::Work hold_, appearing_, looking_;
    engine::ConnectionSet connections_;
};

}  // namespace zelto::app
