/*
 * Ties one run of the program to a shared room. It chooses where the phone's radio and cloud
 * anchors come from, tells whether the hub connection is in use, logs where shared products come
 * to rest, and closes a run that had a second phone process. Hub state and room membership are
 * read from the Signaling singleton, so without one the connection counts as not open and no
 * product is logged. The product log is driven by the canvas render event, not by calls from
 * outside.
 */
#include "app/SharedSession.h"

#include "app/ARSceneSetup.h"
#include "multiuser/MultiZeltoTransformable.h"
#include "multiuser/Signaling.h"
#include "placement/ProductObjectContainer.h"
#include "platform/HubConnection.h"
#include "sim/Hub.h"
#include "sim/SharedWorld.h"
#include "sim/SimulatedRoom.h"

#include <cstdio>
#include <iostream>

namespace zelto::app {

bool HubConnectionOpen() {
    auto* signaling = Signaling::instance;
    auto* connection = signaling ? signaling->Connection() : nullptr;
    // Initial and Closed are the two states that count as not open; a connection still being set
    // up gives true.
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

SharedProductTrace::SharedProductTrace(engine::Engine& engine, sim::Trace& trace) : engine_(engine), trace_(trace) {
    frames_ = engine.willRenderCanvases.Subscribe([this] { Watch(); });
}

void SharedProductTrace::Watch() {
    // Half a second at 60 frames a second.
    constexpr int kStill = 30;
    if (!Signaling::instance || !Signaling::instance->InRoom()) return;
    for (auto* shared : engine_.scene().FindObjectsOfType<MultiZeltoTransformable>()) {
        auto* container = shared->gameObject().GetComponent<ProductObjectContainer>();
        const auto& record = container ? container->ProductObject() : nullptr;
        if (!record) continue;
        auto& w = watched_[record->_productID];
        glm::vec3 at = shared->transform().position();
        w.stillFrames = glm::distance(at, w.position) < 1e-4f ? w.stillFrames + 1 : 0;
        w.position = at;
        // The count must equal kStill, not just reach it, so one rest gives one line: frame 30
        // writes it, frame 31 does not. A product nudged and set down within 0.001 of its last
        // reported place stays silent.
        if (w.stillFrames != kStill || (w.reported && glm::distance(*w.reported, at) < 1e-3f)) continue;
        w.reported = at;
        char where[96];
        std::snprintf(where, sizeof where, "%.3f %.3f %.3f", at.x, at.y, at.z);
        trace_.Emit(
            "room",
            {{"event", std::string("product at")}, {"product", record->_productID}, {"at", std::string(where)}});
    }
}

int FinishWithSecondPhone(engine::Engine& engine, SecondPhone& second, double waitSeconds,
                          const std::string& firstPhone, bool pretty) {
    // This phone stays as its script left it, still on the hub, while the other plays on.
    (void)engine;
    // The other process has to be over before its trace can be merged, so Finish comes first.
    int code = second.Finish(waitSeconds);
    std::cout << second.Merge(firstPhone, pretty) << std::flush;
    return code;
}

}  // namespace zelto::app
