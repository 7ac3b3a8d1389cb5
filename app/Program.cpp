#include "app/Program.h"

#include "app/ARSceneSetup.h"
#include "app/CheckoutScene.h"
#include "app/PeerPhone.h"
#include "sim/Hub.h"
#include "app/DemoBackend.h"
#include "app/SceneAR.h"
#include "app/ScratchFolder.h"
#include "app/ScreenSnapshots.h"
#include "app/ScriptVerbs.h"
#include "app/LightingScene.h"
#include "app/OutsideServices.h"
#include "app/ShowroomScene.h"
#include "app/SessionHooks.h"
#include "app/SecondPhone.h"
#include "app/SharedSession.h"
#include "app/ShopScene.h"
#include "core/Debug.h"
#include "core/PermissionsController.h"
#include "core/SoundManager.h"
#include "core/SplashBehaviour.h"
#include "core/TilkController.h"
#include "engagement/ChatController.h"
#include "engine/Audio.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "platform/HttpClient.h"
#include "platform/NativePopup.h"
#include "platform/Permissions.h"
#include "platform/PushNotifications.h"
#include "platform/SupportService.h"
#include "sim/SessionScript.h"
#include "sim/Trace.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <variant>
#include <vector>

#include <pthread.h>
#include <signal.h>

#ifndef ZELTO_SIM_DIR
#define ZELTO_SIM_DIR "sim"
#endif

namespace zelto::app {
namespace {

namespace fs = std::filesystem;

// Longest real time one piece of outside work may hold the clock of a run on the built-in back end: far
// beyond what any of its answers or workers takes on a loaded machine under sanitizers.
constexpr double kBuiltInHoldLimitSeconds = 120;

struct Options {
    std::string command;
    fs::path resources, data, script, snapshots, phone2;
    std::string sharedWith;  // the second phone of a shared session: the first phone's back end
    bool pretty = false;
    bool verbose = false;
    bool localBackend = false;
    bool help = false;
    std::string now, tz;  // the wall clock's start, a local time of the zone
};

constexpr const char* kUsage =
    "usage: zelto demo [--data DIR] [--snapshots DIR] [--pretty] [--verbose]\n"
    "       zelto run --script FILE [--resources DIR [--local-backend]] [--data DIR] [--snapshots DIR]\n"
    "                 [--phone2 FILE2] [--pretty] [--verbose]\n"
    "       both also: [--now \"YYYY-MM-DD HH:MM\"] [--tz ZONE]\n"
    "       zelto --help | zelto run --help\n"
    "\n"
    "  demo             plays the demo session against the built-in back end\n"
    "  run              plays FILE against the back end named in DIR (\"backendurls\", \"kp\"), or the\n"
    "                   built-in one without --resources or with --local-backend (DIR is then copied,\n"
    "                   never changed)\n"
    "  --data DIR       the app's data folder, kept across runs (a fresh one when not given)\n"
    "  --snapshots DIR  writes the phone's screen as PNG at every view change and each snapshot line\n"
    "  --now TIME       starts the app's wall clock at that local time (\"YYYY-MM-DD HH:MM\")\n"
    "  --tz ZONE        the IANA time zone of the wall clock (else the machine's)\n"
    "  --pretty         the trace as aligned text instead of JSON Lines\n"
    "  --verbose        also the log's information lines\n"
    "  --phone2 FILE2   a second app process plays FILE2 as the second phone of a shared session, on the\n"
    "                   same built-in back end, hub, nearby radio and cloud anchors, standing elsewhere in\n"
    "                   the room; its trace lines carry \"phone\":2, merged with this phone's by time, and\n"
    "                   both phones keep to real time\n"
    "\n"
    "shared sessions: the hub is the one the back end's settings name (\"MultizeltoSignalingServer\"). To\n"
    "  play against an outside hub, give --resources of a back end whose settings name it; the clock then\n"
    "  keeps to real time while the hub is connected, and `peer appear CONNECTIONID` announces another\n"
    "  client of that hub as the phone nearby (see docs/shared-rooms.md)\n"
    "\n"
    "script verbs, one a line (\"#\" starts a comment outside quotes; durations such as 2s, 500ms, 1m;\n"
    "NAME is an item's name, quoted when it has blanks; every line is checked before the script plays):\n";

// The usage with the verb table, which is the one list of what a script may say.
std::string Usage() {
    return std::string(kUsage) + ScriptVerbsHelp();
}

// What is wrong with the command line, for a message and exit code 2.
struct UsageError {
    std::string message;
};

std::variant<Options, UsageError> Parse(int argc, char** argv) {
    Options o;
    if (argc < 2) return UsageError{"no command given"};
    o.command = argv[1];
    if (o.command == "--help" || o.command == "-h" || o.command == "help") {
        o.help = true;
        return o;
    }
    if (o.command != "run" && o.command != "demo") return UsageError{"unknown command " + o.command};
    for (int i = 2; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--pretty") {
            o.pretty = true;
        } else if (a == "--verbose") {
            o.verbose = true;
        } else if (a == "--local-backend" && o.command == "run") {
            o.localBackend = true;
        } else if (a == "--data" || a == "--snapshots" || a == "--now" || a == "--tz" ||
                   ((a == "--resources" || a == "--script" || a == "--phone2" || a == "--shared-with") &&
                    o.command == "run")) {
            if (i + 1 >= argc || std::string_view(argv[i + 1]).empty()) return UsageError{a + " needs a value"};
            if (a == "--now" || a == "--tz" || a == "--shared-with")
                (a == "--now" ? o.now : a == "--tz" ? o.tz : o.sharedWith) = argv[++i];
            else if (a == "--phone2")
                o.phone2 = argv[++i];
            else
                (a == "--resources"   ? o.resources
                 : a == "--data"      ? o.data
                 : a == "--snapshots" ? o.snapshots
                                      : o.script) = argv[++i];
        } else if (a.starts_with("-")) {
            return UsageError{"unknown option " + a + " for zelto " + o.command};
        } else {
            return UsageError{"unexpected argument " + a + " for zelto " + o.command};
        }
    }
    if (o.help) return o;
    if (o.command == "run" && o.script.empty()) return UsageError{"zelto run needs --script FILE"};
    // Every path as an absolute one: the app builds addresses from its folders (the policy page's
    // file address from the data folder), and those need the whole path.
    for (fs::path* path : {&o.resources, &o.data, &o.script, &o.snapshots, &o.phone2}) {
        std::error_code ec;
        if (!path->empty()) *path = fs::absolute(*path, ec).lexically_normal();
    }
    // The demo, and a run given no resources of its own, play against the built-in back end.
    if (o.command == "demo" || o.resources.empty()) o.localBackend = true;
    if (!o.phone2.empty() && !o.localBackend) return UsageError{"--phone2 needs the built-in back end"};
    if (!o.sharedWith.empty() && (o.resources.empty() || !o.phone2.empty()))
        return UsageError{"--shared-with is the second phone's own option"};
    // The demo's dates (saved rooms, delivery windows) repeat from run to run and day to day.
    if (o.command == "demo") {
        if (o.now.empty()) o.now = "2026-03-11 10:00";
        if (o.tz.empty()) o.tz = "UTC";
    }
    return o;
}

// Folders the program makes for one run. They are removed when the run ends, and also when it is
// interrupted: SIGINT and SIGTERM are taken by a thread of their own, which removes them and ends the
// process (the signals are blocked everywhere else, so no other thread sees them).
class ScratchFolders {
public:
    static ScratchFolders& Instance() {
        static ScratchFolders folders;
        return folders;
    }

    // Call before any other thread starts, so every thread inherits the blocked signals. Once a process.
    void CatchInterrupts() {
        std::call_once(catching_, [] { Catch(); });
    }

    fs::path Make(const std::string& label) {
        fs::path path = MakeScratchFolder(label);
        std::lock_guard lock(mutex_);
        paths_.push_back(path);
        return path;
    }

    void RemoveAll() {
        std::lock_guard lock(mutex_);
        // On an interrupt other threads may still be writing: a removal fails on a folder that fills again,
        // and a settings save makes the data folder anew while the resources are being removed. So every
        // folder is removed, pass after pass, until a pass finds none of them left.
        for (int pass = 0; pass < 50; ++pass) {
            bool left = false;
            std::error_code ec;
            for (const auto& path : paths_)
                if (fs::exists(path, ec)) left = true, fs::remove_all(path, ec);
            if (!left) break;
        }
        for (const auto& path : paths_) ReleaseScratchFolder(path);
        paths_.clear();
    }

private:
    static void Catch() {
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, SIGINT);
        sigaddset(&set, SIGTERM);
        pthread_sigmask(SIG_BLOCK, &set, nullptr);
        std::thread([set] {
            int signal = 0;
            if (sigwait(&set, &signal) != 0) return;
            Instance().RemoveAll();
            std::_Exit(128 + signal);
        }).detach();
    }

    std::once_flag catching_;
    std::mutex mutex_;
    std::vector<fs::path> paths_;
};

// Removes the run's scratch folders when the run ends normally.
struct ScratchCleanup {
    ~ScratchCleanup() { ScratchFolders::Instance().RemoveAll(); }
};

// An error for a resources folder that is missing or not a folder, or empty when it must name the back
// end itself; the app needs its files.
std::optional<std::string> CheckResources(const fs::path& dir, bool localBackend) {
    std::error_code ec;
    if (!fs::exists(dir, ec)) return "the resources folder " + dir.string() + " does not exist";
    if (!fs::is_directory(dir, ec)) return "the resources folder " + dir.string() + " is not a folder";
    if (!localBackend && fs::is_empty(dir, ec))
        return "the resources folder " + dir.string() + " is empty: it names no back end";
    return std::nullopt;
}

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

// The zone first, since the start is a local time of it.
bool StartWallClock(const Options& o, engine::EngineConfig& config) {
    if (!o.tz.empty() && !engine::WallClock::SetTimeZone(o.tz)) {
        std::cerr << "zelto: unknown time zone \"" << o.tz << "\"\n";
        return false;
    }
    if (o.now.empty()) return true;
    config.wallClockStart = engine::WallClock::ParseLocal(o.now);
    if (!config.wallClockStart) std::cerr << "zelto: --now wants \"YYYY-MM-DD HH:MM\", not \"" << o.now << "\"\n";
    return config.wallClockStart.has_value();
}

// `firstStart` plays before `script` when the data folder has not had the app's first start yet.
int Play(const Options& o, const fs::path& resources, const fs::path& data, std::string script,
         const std::string& firstStart) {
    // With a second phone this phone's trace waits to be merged with that one's.
    std::ostringstream firstPhone;
    sim::Trace trace(o.phone2.empty() ? static_cast<std::ostream&>(std::cout) : firstPhone, o.pretty);
    trace.OnWriteFailed([] {
        std::cerr << "zelto: the trace could not be written (standard output is closed); the run stops\n";
        ScratchFolders::Instance().RemoveAll();
        std::_Exit(128 + SIGPIPE);
    });
    engine::EngineConfig config;
    config.dataPath = data;
    config.resourcesPath = resources;
    // Against the built-in back end everything outside the main thread is ours and is waited for, so a
    // run is the same on a busy machine; work that stays open this long is a fault that ends the run.
    sim::SessionRunner* failing = nullptr;
    if (o.localBackend) {
        config.holdMaxRealSeconds = kBuiltInHoldLimitSeconds;
        config.onHoldLimit = [&failing](const std::string& what) {
            if (failing) failing->Fail("outside work stayed open: " + what);
        };
    }
    if (!StartWallClock(o, config)) return 2;
    auto demo = DemoBackend::StartIf(o.localBackend, fs::path(ZELTO_SIM_DIR) / "data", resources, data);
    if (!demo) {
        std::cerr << "zelto: " << demo.error().message << "\n";
        return 1;
    }
    std::unique_ptr<SecondPhone> second;
    if (!o.phone2.empty()) {
        std::vector<std::string> extra;
        if (o.pretty) extra.push_back("--pretty");
        if (o.verbose) extra.push_back("--verbose");
        if (!o.now.empty()) extra.insert(extra.end(), {"--now", o.now});
        if (!o.tz.empty()) extra.insert(extra.end(), {"--tz", o.tz});
        auto launched = SecondPhone::Launch(o.phone2, resources, demo->get()->backend().BaseUrl(), extra);
        if (!launched) {
            std::cerr << "zelto: " << launched.error().message << "\n";
            return 1;
        }
        second = std::move(*launched);
    }
    // Each run has its own deployment: the engine's reset point makes the cipher read its key pair again
    // from this run's resources. And a phone of its own, with no dialog open.
    auto phone = std::make_shared<platform::ScriptedPermissions>();
    platform::Permissions::SetInstance(phone);
    platform::NativePopup::Install(nullptr);
    // And its own support and push SDKs, and the chat's hints drawn the same way on every run.
    platform::SupportService::Install(nullptr);
    platform::PushNotifications::Install(nullptr);
    ChatController::SeedRandom(1);
    engine::Engine engine(config);
    // The phone still has the camera permission the app was granted on an earlier run of this data folder.
    if (engine::PlayerPrefs::GetInt("FIRSTTIMECHAT", 0) == 1)
        phone->states[Dravlo::PermissionsController::AndroidPermissionString(Dravlo::Permissions::CAMERA)] =
            platform::ScriptedPermissions::State::Granted;
    else
        script = firstStart + script;
    // An outside back end is no simulation: while it is asked, or the app waits to ask it again, the
    // clock keeps to real time, so the server sees the app's pauses as they are.
    if (!o.localBackend) {
        engine.PaceToRealTimeWhile([&engine] {
            auto* splash = TilkController::instance ? TilkController::instance->splash.get() : nullptr;
            return engine.syncContext()->Busy() > 0 || engine.timers().Pending() > 0 ||
                   (splash && splash->IsInvoking("DownloadProducts")) || HubConnectionOpen();
        });
    }
    // Two phone processes meet on the wire: both keep to real time, and each one's own work still holds
    // its clock, as in any run on the built-in back end.
    if (second || !o.sharedWith.empty())
        engine.PaceToRealTimeWhile([&engine] { return engine.syncContext()->Busy() == 0; });

    LogTrace logs(trace, o.verbose, data.string());
    // A folder of the user's own says at start what it cannot reach.
    if (!o.localBackend) {
        auto missing = FindMissingResources();
        if (!missing.required.empty()) {
            std::cerr << "zelto: the resources folder " << o.resources.string() << " has no \""
                      << missing.required.front() << "\": see docs/outside-services.md\n";
            return 2;
        }
        for (const auto& line : missing.optional) Debug::LogWarning()(line);
    }
    // Before the scene wakes: the bag reads its stored session as it does.
    ShopTrace shopTrace(engine, trace);
    BuildSceneAR(engine);
    LoadTrace loadTrace(engine, trace, demo->get());
    SessionHooks hooks(engine, trace);
    LightingTrace lightingTrace(engine, trace);
    ShowroomTrace showroomTrace(engine, trace);
    sim::SessionRunner runner(engine, trace);
    failing = &runner;
    hooks.Register(runner);
    ARSessionHooks arHooks(engine, trace);
    arHooks.Register(runner);
    shopTrace.Register(runner);
    // Pictures of the screen only when asked for: without them nothing is drawn.
    ScreenSnapshots snapshots(engine, trace, o.snapshots);
    snapshots.Register(runner);
    // The nearby radio and the cloud anchors in every run; the second phone of a shared session on the
    // built-in back end's hub, or another client's phone announced on an outside one.
    auto peerPhone = MakePeerPhone(engine, trace, demo->get(), o.sharedWith);
    peerPhone->Register(runner);
    SharedProductTrace sharedProducts(engine, trace);

    // The phone's payment screen, in front of its activity.
    CheckoutTrace checkoutTrace(engine, trace);
    checkoutTrace.Register(runner);

    runner.SetForms(ScriptVerbForms());
    if (auto missing = runner.VerbsWithoutForms(); !missing.empty()) {
        std::cerr << "zelto: the verb " << missing.front() << " is not in the verb table (app/ScriptVerbs.cpp)\n";
        return 70;
    }
    if (auto checked = runner.Check(script); !checked) {
        std::cerr << "zelto: " << checked.error().message << "\n";
        return 2;
    }
    auto result = runner.RunText(script);
    if (!o.snapshots.empty()) {
        snapshots.Flush();
        std::cerr << "zelto: " << snapshots.written() << " snapshots in " << fs::absolute(o.snapshots).string() << "\n";
    }
    if (second) {
        if (int code = FinishWithSecondPhone(engine, *second, result ? 120 : 0, firstPhone.str(), o.pretty);
            code != 0 && result)
            result = engine::MakeError(engine::ErrorKind::Invalid,
                                       "the second phone ended with exit code " + std::to_string(code));
    }
    engine.Quit();
    if (!result) {
        std::cerr << "zelto: " << result.error().message << "\n";
        return 1;
    }
    return 0;
}

}  // namespace

int RunProgram(int argc, char** argv) {
    auto parsed = Parse(argc, argv);
    if (auto* error = std::get_if<UsageError>(&parsed)) {
        std::cerr << "zelto: " << error->message << "\n" << Usage();
        return 2;
    }
    const auto& options = std::get<Options>(parsed);
    if (options.help) {
        std::cout << Usage();
        return 0;
    }
    fs::path scriptPath =
        options.command == "run" ? options.script : fs::path(ZELTO_SIM_DIR) / "scripts" / "demo.session";
    auto script = sim::SessionRunner::ReadScript(scriptPath);
    if (!script) {
        std::cerr << "zelto: " << script.error().message << "\n";
        return 2;
    }
    std::string firstStart;
    if (options.command == "demo") {
        auto conversation = sim::SessionRunner::ReadScript(fs::path(ZELTO_SIM_DIR) / "scripts" / "first-start.session");
        if (!conversation) {
            std::cerr << "zelto: " << conversation.error().message << "\n";
            return 2;
        }
        firstStart = *conversation;
    }
    if (!options.resources.empty()) {
        if (auto problem = CheckResources(options.resources, options.localBackend)) {
            std::cerr << "zelto: " << *problem << "\n";
            return 2;
        }
    }
    // Every line checked before anything starts.
    if (auto checked = sim::SessionRunner::CheckAgainst(*script, ScriptVerbForms()); !checked) {
        std::cerr << "zelto: " << checked.error().message << "\n";
        return 2;
    }

    auto& scratch = ScratchFolders::Instance();
    scratch.CatchInterrupts();
    // A run killed outright leaves its folders behind, keys and all.
    RemoveStaleScratchFolders();
    ScratchCleanup cleanup;
    // Folders not given are fresh ones for this run. The built-in back end writes its resources, so it
    // gets a copy of a folder the user gave, never the folder itself.
    fs::path resourcesDir = options.resources;
    if (options.resources.empty()) {
        resourcesDir = scratch.Make("resources");
        WriteDemoSounds(resourcesDir);
    } else if (options.localBackend) {
        resourcesDir = scratch.Make("resources");
        std::error_code ec;
        fs::copy(options.resources, resourcesDir, fs::copy_options::recursive | fs::copy_options::overwrite_existing,
                 ec);
        if (ec) {
            std::cerr << "zelto: the resources folder " << options.resources.string()
                      << " could not be copied: " << ec.message() << "\n";
            return 1;
        }
    }
    fs::path dataDir = options.data.empty() ? scratch.Make("data") : options.data;
    if (!options.data.empty()) {
        std::error_code ec;
        fs::create_directories(dataDir, ec);
        if (!fs::is_directory(dataDir, ec)) {
            std::cerr << "zelto: the data folder " << dataDir.string() << " is not a folder\n";
            return 2;
        }
    }
    return Play(options, resourcesDir, dataDir, *script, firstStart);
}

}  // namespace zelto::app
