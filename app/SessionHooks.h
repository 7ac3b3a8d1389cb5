#pragma once

// What joins the running scene to the trace and to the session script: the trace lines the scene's
// happenings make ("view", "sound", "url"), and the verbs and `until` conditions a script can use on this scene
// (`tap NAME`, `hold NAME SECONDS`: a finger on the named item's screen rectangle, through the event
// system; `deeplink TEXT`: a deep link's command arriving from the platform; `type NAME "text"`: the text
// entered into the named input field, then editing ends). Saved rooms add "room" lines (app/RoomsScene.h).

#include "engine/Engine.h"
#include "engine/Event.h"
#include "sim/SessionScript.h"
#include "sim/Trace.h"

#include <string>

namespace zelto::app {

// Writes warnings and errors of the platform log to the trace (every line with `verbose`). The run's data
// folder, a new temporary one for each run unless given, shows as "<data>" so that two runs read alike.
class LogTrace {
public:
    LogTrace(sim::Trace& trace, bool verbose, std::string dataFolder = {});
    ~LogTrace();
    LogTrace(const LogTrace&) = delete;
    LogTrace& operator=(const LogTrace&) = delete;

private:
    int sink_;
};

class SessionHooks {
public:
    // Subscribes to the scene as it is now (build the scene first).
    SessionHooks(engine::Engine& engine, sim::Trace& trace);

    void Register(sim::SessionRunner& runner);

private:
    // "url" lines for the addresses the system browser stand-in opens.
    void TraceOpenedURLs();
    void TraceDialogs();
    engine::Result<void> Answer(const std::string& answer);
    std::string CurrentViews() const;
    // Puts a finger on the named item for `seconds`, then lifts it.
    engine::Result<void> Touch(const std::string& name, double seconds);

    engine::Engine& engine_;
    sim::Trace& trace_;
    engine::ConnectionSet connections_;
    std::string openDialog_;  // "dialog" or "message" while a native one waits for its answer
};

}  // namespace zelto::app
