#pragma once

// What the `zelto` program adds for shared sessions beyond the second phone itself (app/PeerPhone.h):
// the phone's radio and cloud anchors for this run, the pacing against an outside hub, and the end of a
// run with a second phone process (app/SecondPhone.h).

#include "app/DemoBackend.h"
#include "app/PeerPhone.h"
#include "app/SecondPhone.h"
#include "engine/Engine.h"
#include "sim/Trace.h"

#include <memory>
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

// After the first phone's script: its frames go on until the second phone's process has ended (at most
// `waitSeconds` of simulated time; then it is ended), and the merged trace goes to standard output.
// The second phone's exit code.
int FinishWithSecondPhone(engine::Engine& engine, SecondPhone& second, double waitSeconds,
                          const std::string& firstPhone, bool pretty);

}  // namespace zelto::app
