#pragma once

// The whole scene "AR" on the demo back end, in a scratch folder of its own, with the session runner and
// the verbs the program gives it: what a benchmark plays its session through. The back end, the engine
// and the folder go with it, in that order. Main thread.

#include "app/ARSceneSetup.h"
#include "app/DemoBackend.h"
#include "app/SessionHooks.h"
#include "engine/Engine.h"
#include "sim/SessionScript.h"
#include "sim/Trace.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

namespace bench {

class DemoSession {
public:
    // Null, with the reason on standard error, when the back end does not start. `label` names the folder;
    // `beforeScene` may add what must see the scene being built (a trace of its own).
    static std::unique_ptr<DemoSession> Start(
        const std::string& label, const std::function<void(engine::Engine&, sim::Trace&)>& beforeScene = {});
    ~DemoSession();
    DemoSession(const DemoSession&) = delete;
    DemoSession& operator=(const DemoSession&) = delete;

    engine::Engine& engine() { return *engine_; }
    sim::SessionRunner& runner() { return *runner_; }
    sim::Backend& backend() { return demo_->backend(); }
    // The trace so far, as JSON Lines.
    std::string TraceText() const { return traceText_.str(); }

    // The first start's conversation, as `zelto demo` plays it on a fresh data folder; its pictures are not
    // taken. False, with the reason on standard error, when it fails.
    bool PlayFirstStart();
    // The lines, one a line; false, with the reason on standard error, when one fails.
    bool Play(const std::string& lines, const char* what);

private:
    struct Folder {
        std::filesystem::path path;
        ~Folder();
    };
    DemoSession() = default;

    Folder folder_;
    std::ostringstream traceText_;
    std::optional<sim::Trace> trace_;
    std::unique_ptr<zelto::app::DemoBackend> demo_;
    std::unique_ptr<engine::Engine> engine_;
    std::unique_ptr<zelto::app::LoadTrace> loadTrace_;
    std::unique_ptr<zelto::app::SessionHooks> hooks_;
    std::unique_ptr<sim::SessionRunner> runner_;
    std::unique_ptr<zelto::app::ARSessionHooks> arHooks_;
};

}  // namespace bench
