#pragma once

// The phone's nearby radio and the room's cloud-anchor service, in every run, and the demo's second
// phone: a bare member of the simulated hub with its own nearby radio on a broker it shares with the app's
// phone. It plays the other phone's part of a shared session as the script tells it (`peer appear`, `peer
// ask`, `peer step N`, `peer host X Z`, `peer join`, `peer place GLOBALID X Z`, `peer move X Z`, `peer
// leave`) and writes "peer" trace lines, also of what it sees this phone do; `peer look` traces the poses
// the app's phone published for its products. Against any hub, `peer appear CONNECTIONID [NAME]`
// announces nearby a phone whose hub connection is that id: another client of that hub, which plays its
// part itself. Tooling of the `zelto` program; main thread.

#include "engine/Engine.h"
#include "engine/Event.h"
#include "engine/MainThread.h"
#include "platform/HubConnection.h"
#include "sim/CloudAnchorService.h"
#include "sim/NearbyBroker.h"
#include "sim/SessionScript.h"
#include "sim/Trace.h"

#include <glm/vec3.hpp>

#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace zelto::app {

class PeerPhone {
public:
    // Installs the app phone's radio on the broker (the activity bridge of this run) and the room's cloud
    // anchors. `hubUrl` is the built-in hub's, empty when the hub is outside. The broker and the anchors
    // are the back end's when it serves them to other processes (fresh ones when null); `radio`, when
    // given, is this phone's activity on a radio of another process.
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
    engine::Result<void> Ask();
    engine::Result<void> Host(float x, float z);
    void Saw(const std::string& key, const std::string& value);
    engine::Result<void> Write(const std::string& key, const std::string& value);
    engine::Result<void> Look();
    std::string RoomId() const;
    void Trace(const std::string& what);
    // Holds the clock until the app's phone has heard what this phone did, so the run is the same every
    // time however fast the hub's threads are. Call before the hub call that makes it heard.
    void HoldUntilHeard(std::string what);
    void Settle();
    void WatchTheAppsConnection();

    // Shared with the thread of the app's hub connection, which tells what it has handed to the main
    // thread (see HubConnection::SetDeliveryObserver).
    struct Link {
        std::mutex lock;
        std::string awaited;                      // what the app's phone is to hear
        engine::SyncContext::Work hold;           // open until it has been handed over
        platform::HubConnection* peer = nullptr;  // this phone's connection while it is there
    };
    static void Delivered(Link& link, const platform::HubConnection::Delivered& delivered);

    engine::Engine& engine_;
    sim::Trace& trace_;
    std::string hubUrl_;
    std::shared_ptr<sim::NearbyBroker> broker_;
    std::shared_ptr<sim::NearbyActivity> phone_, peer_;
    std::unique_ptr<platform::HubConnection> connection_;
    std::string id_;
    bool announced_ = false;
    std::string room_;
    bool hosting_ = false;
    std::string phoneId_;  // this phone's hub id, as its nearby message told
    std::shared_ptr<sim::CloudAnchorService> cloud_;
    struct Sighting {
        std::string gid;
        glm::vec3 at{0.f};  // where it was last told, relative to the shared anchor
    };
    std::map<std::string, Sighting> seen_;  // this phone's products, by room key
    std::string productId_, productGid_;
    int productIdx_ = 0;
    std::shared_ptr<Link> link_ = std::make_shared<Link>();
    platform::HubConnection* watched_ = nullptr;  // compared only, never used: it may be gone
    engine::ConnectionSet connections_;
};

}  // namespace zelto::app
