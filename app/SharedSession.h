#pragma once

// What the `zelto` program adds for shared sessions beyond the second phone itself (app/PeerPhone.h):
// the phone's radio and cloud anchors for this run, the pacing against an outside hub, and the end of a
// run with a second phone process (app/SecondPhone.h).

#include "app/DemoBackend.h"
#include "app/PeerPhone.h"
#include "app/SecondPhone.h"
#include "engine/Engine.h"
#include "sim/Trace.h"

#include <glm/vec3.hpp>

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace zelto::app {

// The phone's hub connection is open (connecting or connected): against an outside hub the clock then
// keeps to real time, so the hub sees the pings and the time-out as they are meant.
bool HubConnectionOpen();

// The radio, the anchors and the scripted second phone of this run: the built-in back end's shared
// world when there is one; with `sharedWith` (this is the second phone process) the radio and anchors
// that back end serves, and this phone stands elsewhere in the room; else ones of this run alone.
std::unique_ptr<PeerPhone> MakePeerPhone(engine::Engine& engine, sim::Trace& trace, DemoBackend* demo,
                                         const std::string& sharedWith);

// "room" lines ("product at") with where each product of a shared room has come to rest, in the room's
// frame (the simulated AR session's world), once it has stood still for half a second: the same chair
// stands at the same place on both phones. Subscribes to the engine's frames; main thread.
class SharedProductTrace {
public:
    SharedProductTrace(engine::Engine& engine, sim::Trace& trace);

private:
    struct Watched {
        glm::vec3 position{0.f};
        int stillFrames = 0;
        std::optional<glm::vec3> reported;
    };
    void Watch();

    engine::Engine& engine_;
    sim::Trace& trace_;
    std::map<std::string, Watched> watched_;
    engine::Connection frames_;
};

// After the first phone's script: waits for the second phone's process to end (at most `waitSeconds` of
// real time; then it is ended), this phone as its script left it and still on the hub, and writes the
// merged trace to standard output. The second phone's exit code.
int FinishWithSecondPhone(engine::Engine& engine, SecondPhone& second, double waitSeconds,
                          const std::string& firstPhone, bool pretty);

}  // namespace zelto::app
