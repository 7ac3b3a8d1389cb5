#include "app/SharedSession.h"

#include "app/ARSceneSetup.h"
#include "multiuser/Signaling.h"
#include "platform/HubConnection.h"
#include "sim/Hub.h"
#include "sim/SharedWorld.h"
#include "sim/SimulatedRoom.h"

#include <iostream>

namespace zelto::app {

bool HubConnectionOpen() {
    auto* signaling = Signaling::instance;
    auto* connection = signaling ? signaling->Connection() : nullptr;
    return connection && connection->State() != platform::HubConnectionState::Closed &&
           connection->State() != platform::HubConnectionState::Initial;
}

std::unique_ptr<PeerPhone> MakePeerPhone(engine::Engine& engine, sim::Trace& trace, DemoBackend* demo,
                                         const std::string& sharedWith) {
    if (demo) {
        auto& backend = demo->backend();
        return std::make_unique<PeerPhone>(engine, trace, backend.hub().BaseUrl(), backend.sharedWorld().broker(),
                                           backend.sharedWorld().cloudAnchors());
    }
    if (sharedWith.empty()) return std::make_unique<PeerPhone>(engine, trace, std::string());
    auto phone = std::make_unique<PeerPhone>(
        engine, trace, std::string(), nullptr, sim::CloudAnchorService::Remote(sharedWith),
        std::make_shared<sim::RemoteNearbyActivity>(sharedWith, "second-phone", "Second phone"));
    // The second phone's own view of the room, from the other side of it.
    if (auto* host = engine.scene().FindObjectOfType<SimulatedRoomHost>(true); host && host->room)
        host->room->PlaceCamera({1.5f, 0, 0.5f}, -40, 0);
    return phone;
}

int FinishWithSecondPhone(engine::Engine& engine, SecondPhone& second, double waitSeconds,
                          const std::string& firstPhone, bool pretty) {
    const double frame = engine.config().frameTime > 0 ? engine.config().frameTime : 1.0 / 60.0;
    for (int i = 0; !second.Ended() && i < static_cast<int>(waitSeconds / frame); ++i) engine.Step();
    int code = second.Finish(waitSeconds > 0 ? 10 : 0);
    std::cout << second.Merge(firstPhone, pretty) << std::flush;
    return code;
}

}  // namespace zelto::app
