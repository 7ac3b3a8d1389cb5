#include "app/Program.h"

#include "app/ARSceneSetup.h"
#include "app/DemoBackend.h"
#include "app/SceneAR.h"
#include "app/SessionHooks.h"
#include "catalogue/RijndaelManagedEncryption.h"
#include "catalogue/WorkerThreads.h"
#include "core/SoundManager.h"
#include "engine/Audio.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "platform/HttpClient.h"
#include "sim/SessionScript.h"
#include "sim/Trace.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#ifndef ZELTO_SIM_DIR
#define ZELTO_SIM_DIR "sim"
#endif

namespace zelto::app {
namespace {

namespace fs = std::filesystem;

struct Options {
    std::string command;
    fs::path resources, data, script;
    bool pretty = false;
    bool verbose = false;
    bool localBackend = false;
};

void Usage() {
    std::cerr
        << "usage: zelto demo [--pretty] [--verbose]\n"
           "       zelto run --script FILE [--resources DIR [--local-backend]] [--data DIR] [--pretty] [--verbose]\n";
}

std::optional<Options> Parse(int argc, char** argv) {
    if (argc < 2) return std::nullopt;
    Options o;
    o.command = argv[1];
    for (int i = 2; i < argc; ++i) {
        std::string a = argv[i];
        auto next = [&]() -> std::optional<std::string> {
            if (i + 1 >= argc) return std::nullopt;
            return std::string(argv[++i]);
        };
        if (a == "--pretty") {
            o.pretty = true;
        } else if (a == "--verbose") {
            o.verbose = true;
        } else if (a == "--local-backend") {
            o.localBackend = true;
        } else if (a == "--resources" || a == "--data" || a == "--script") {
            auto v = next();
            if (!v) return std::nullopt;
            (a == "--resources" ? o.resources : a == "--data" ? o.data : o.script) = *v;
        } else {
            return std::nullopt;
        }
    }
    if (o.command == "run" && o.script.empty()) return std::nullopt;
    // The demo, and a run given no resources of its own, play against the built-in back end.
    if (o.command == "demo" || o.resources.empty()) o.localBackend = true;
    if (o.command != "run" && o.command != "demo") return std::nullopt;
    return o;
}

// A fresh folder for one demo run, removed when the run ends.
class ScratchDir {
public:
    explicit ScratchDir(const std::string& label) {
        std::random_device rd;
        path_ = fs::temp_directory_path() / ("zelto-" + label + "-" + std::to_string(rd()));
        fs::create_directories(path_);
    }
    ~ScratchDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// A short silent clip for every sound effect, so that fresh resources hold what the app plays.
void WriteDemoSounds(const fs::path& resources) {
    const std::string silence = engine::AudioClip::SilentWave(0.2);
    for (int i = 1; i < SoundManager::kSoundTypeCount; ++i) {
        auto resource = SoundManager::Resource(static_cast<SoundManager::SoundType>(i));
        fs::path file = resources / (std::string(resource) + ".wav");
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << silence;
    }
}

int Play(const Options& o, const fs::path& resources, const fs::path& data, const fs::path& script) {
    sim::Trace trace(std::cout, o.pretty);
    engine::EngineConfig config;
    config.dataPath = data;
    config.resourcesPath = resources;
    auto demo = DemoBackend::StartIf(o.localBackend, fs::path(ZELTO_SIM_DIR) / "data", resources);
    if (!demo) {
        std::cerr << "zelto: " << demo.error().message << "\n";
        return 1;
    }
    // Each run has its own deployment: the cipher's key pair is read again from this run's resources.
    Ruvo::Home::Domain::Encryption::RijndaelManagedEncryption::ResetKeyPair();
    engine::Engine engine(config);
    // Network requests and the load's workers take a moment, not a stretch of simulated time, and a
    // run does not depend on how fast the machine is.
    engine.HoldClockWhile([] { return platform::HttpClient::InFlight() > 0 || WorkerThreads::Running() > 0; });

    LogTrace logs(trace, o.verbose);
    BuildSceneAR(engine);
    LoadTrace loadTrace(engine, trace, demo->get());
    SessionHooks hooks(engine, trace);
    sim::SessionRunner runner(engine, trace);
    hooks.Register(runner);
    ARSessionHooks arHooks(engine, trace);
    arHooks.Register(runner);

    auto result = runner.RunFile(script);
    engine.Quit();
    if (!result) {
        std::cerr << "zelto: " << result.error().message << "\n";
        return 1;
    }
    return 0;
}

}  // namespace

int RunProgram(int argc, char** argv) {
    auto options = Parse(argc, argv);
    if (!options) {
        Usage();
        return 2;
    }
    // Folders not given are fresh ones for this run.
    ScratchDir resources("resources"), data("data");
    if (options->resources.empty()) WriteDemoSounds(resources.path());
    const fs::path& resourcesDir = options->resources.empty() ? resources.path() : options->resources;
    const fs::path& dataDir = options->data.empty() ? data.path() : options->data;
    fs::path script =
        options->command == "run" ? options->script : fs::path(ZELTO_SIM_DIR) / "scripts" / "demo.session";
    return Play(*options, resourcesDir, dataDir, script);
}

}  // namespace zelto::app
