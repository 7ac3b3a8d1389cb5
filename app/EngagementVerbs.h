#pragma once

// The session's view of the engagement pieces: trace lines for support requests, the push SDK, the
// stored height and refused feedback entries, and the verbs `feedback TAG` (the feedback form opened as
// the settings screen opens it, TAG naming where) and `network wifi|carrier|none`.

#include "engine/Engine.h"
#include "engine/Event.h"
#include "sim/SessionScript.h"
#include "sim/Trace.h"

namespace zelto::app {

void RegisterEngagementVerbs(sim::SessionRunner& runner, engine::Engine& engine, sim::Trace& trace,
                             engine::ConnectionSet& connections);

}  // namespace zelto::app
