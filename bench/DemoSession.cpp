/*
 * Builds a complete demo session in dependency order: scratch folder, trace, back end, engine,
 * scene, then the hooks and the runner that plays scripts. The caller gets the session only once
 * all of it stands, and then plays scripts through the runner, which work on the same engine and
 * trace.
 */
#include "bench/DemoSession.h"

#include "app/PromptVerbs.h"
#include "app/SceneAR.h"
#include "catalogue/RijndaelManagedEncryption.h"

#include <unistd.h>

#include <cstdio>

namespace bench {

namespace fs = std::filesystem;

// The error code overload keeps a failed removal from throwing out of the destructor.
DemoSession::Folder::~Folder() {
    std::error_code ec;
    if (!path.empty()) fs::remove_all(path, ec);
}

std::unique_ptr<DemoSession> DemoSession::Start(const std::string& label,
                                                const std::function<void(engine::Engine&, sim::Trace&)>& beforeScene) {
    std::unique_ptr<DemoSession> session(new DemoSession);
    // The process id keeps runs side by side apart: label "bag" in process 4321 gives
    // zelto-bag-4321.
    session->folder_.path = fs::temp_directory_path() / ("zelto-" + label + "-" + std::to_string(getpid()));
    const fs::path& folder = session->folder_.path;
    fs::create_directories(folder / "resources");
    fs::create_directories(folder / "data");
    session->trace_.emplace(session->traceText_, false);
    auto demo = zelto::app::DemoBackend::Start(fs::path(ZELTO_SIM_DIR) / "data", folder / "resources", folder / "data");
    if (!demo) {
        std::fprintf(stderr, "back end: %s\n", demo.error().message.c_str());
        return nullptr;
    }
    session->demo_ = std::move(demo.value());
    zelto::Ruvo::Home::Domain::Encryption::RijndaelManagedEncryption::ResetKeyPair();
    engine::EngineConfig config;
    // The same two folders the back end was started with, so both sides work on the same files.
    config.dataPath = folder / "data";
    config.resourcesPath = folder / "resources";
    session->engine_ = std::make_unique<engine::Engine>(config);
    auto& engine = *session->engine_;
    auto& trace = *session->trace_;
    // Engine and trace exist here, but the runner does not yet, so verbs of the caller's own can
    // be registered only after Start returns.
    if (beforeScene) beforeScene(engine, trace);
    zelto::app::BuildSceneAR(engine);
    session->loadTrace_ = std::make_unique<zelto::app::LoadTrace>(engine, trace, session->demo_.get());
    session->hooks_ = std::make_unique<zelto::app::SessionHooks>(engine, trace);
    session->runner_ = std::make_unique<sim::SessionRunner>(engine, trace);
    session->hooks_->Register(*session->runner_);
    session->arHooks_ = std::make_unique<zelto::app::ARSessionHooks>(engine, trace);
    session->arHooks_->Register(*session->runner_);
    zelto::app::RegisterPromptVerbs(*session->runner_);
    // Succeeds without doing anything, so a script line asking for a picture does not stop the
    // play.
    session->runner_->AddVerb("snapshot",
                              [](sim::SessionRunner&, const sim::ScriptLine&) -> engine::Result<void> { return {}; });
    return session;
}

// The engine is null when Start gave up on the back end. Trace, trace text and folder are left to
// member destruction, which runs in reverse order of declaration and so outlasts everything reset
// here.
DemoSession::~DemoSession() {
    if (engine_) engine_->Quit();
    // The engine before the back end it talks to, the folder last.
    arHooks_.reset();
    runner_.reset();
    hooks_.reset();
    loadTrace_.reset();
    engine_.reset();
    demo_.reset();
}

bool DemoSession::PlayFirstStart() {
    auto played = runner_->RunFile(fs::path(ZELTO_SIM_DIR) / "scripts" / "first-start.session");
    if (!played) std::fprintf(stderr, "first start: %s\n", played.error().message.c_str());
    return static_cast<bool>(played);
}

// `what` only labels the error message.
bool DemoSession::Play(const std::string& lines, const char* what) {
    auto played = runner_->RunText(lines);
    if (!played) std::fprintf(stderr, "%s: %s\n", what, played.error().message.c_str());
    return static_cast<bool>(played);
}

}  // namespace bench
