// What one frame of the live view costs with products placed: the whole scene "AR" on the demo back end,
// the floor scanned, N products placed, then frames timed while idle and while a finger drags a placed
// product across the floor (through the event system, as a touch arrives: the press picks the product
// under the screen centre by its colour id, and after half a second it follows the finger). Each
// behaviour's frame callbacks are timed through the engine's frame profiler and summed by class, split
// into the app's own components and the stand-ins' (engine, UI toolkit, platform, simulation); what the
// frame spends outside any behaviour (routines, timed calls, tweens, layout, the event system's dispatch)
// is shown on its own, phase by phase of the player loop (each phase's time less the behaviour calls
// within it), with the session script's own work between frames apart.
// Work a stand-in does inside an app component's call (the AR service answering the wrapper) counts for
// that component, so the wrapper's line is shown in the top list too. The timing's own cost (its clock
// reads and its recording of each call) is measured and taken off. The drag's first frame, the press, is
// shown on its own beside the costliest.
//
//     bench_frame_cost [--products 50] [--frames 300]

#include "app/ARSceneSetup.h"
#include "app/SceneAR.h"
#include "bench/DemoSession.h"
#include "engine/Engine.h"
#include "engine/FrameProfiler.h"
#include "engine/Object.h"
#include "engine/Time.h"
#include "platform/ARService.h"
#include "platform/HttpClient.h"
#include "ar/Travlox.h"
#include "sim/SessionScript.h"
#include "sim/Trace.h"

#include <cxxabi.h>
#include <linux/perf_event.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct ClassCost {
    double seconds = 0;
    int64_t calls = 0;
    bool standIn = false;
};

// What timing one call adds to its own figure: the time between two clock reads with nothing between
// them, taken off every timed call's figure.
double TimerOverhead() {
    // The quickest of many short batches: a batch the machine interrupted says nothing about the clock.
    double best = 1;
    for (int batch = 0; batch < 50; ++batch) {
        constexpr int kPairs = 1000;
        double sum = 0;
        for (int i = 0; i < kPairs; ++i) {
            auto a = Clock::now();
            auto b = Clock::now();
            sum += std::chrono::duration<double>(b - a).count();
        }
        best = std::min(best, sum / kPairs);
    }
    return best;
}

std::map<std::string, ClassCost>* costs = nullptr;

bool IsStandIn(const std::string& name) {
    for (const char* prefix : {"engine::", "ui::", "platform::", "sim::", "zelto::app::"}) {
        if (name.rfind(prefix, 0) == 0) return true;
    }
    return false;
}

// Per class while a phase runs, keyed by type so that a call costs a hash of a pointer (the time between
// the clock reads counts as frame time); named once the phase is over.
std::unordered_map<const std::type_info*, ClassCost>* typedCosts = nullptr;

// Behaviour time and calls so far, and where the last timed phase left them: a phase's own time is its
// whole time less the behaviour calls made within it.
double behaviourSeconds = 0;
int64_t behaviourCalls = 0;
double phaseMarkSeconds = 0;
int64_t phaseMarkCalls = 0;

// What timing one behaviour call costs the frame in all: its clock reads and the recording of its figure,
// measured on calls to nothing before the phases run. The frames' figures leave it out for every call timed
// in them; at 400 products a frame times about 1,600 calls.
double callTimingOverhead = 0;

struct PhaseCost {
    double seconds = 0;  // less the behaviour calls within it
    double whole = 0;    // the calls included
    int64_t calls = 0;   // behaviour frame calls made within it
};
std::array<PhaseCost, static_cast<size_t>(engine::FramePhase::Count)>* phaseCosts = nullptr;
double phasesTimed = 0;
// The frame under way, phase by phase, the costliest frame so far and the first one (a drag's press).
using FramePhases = std::array<double, static_cast<size_t>(engine::FramePhase::Count)>;
FramePhases thisFrame{}, worstFrame{}, firstFramePhases{};
double worstFrameSeconds = 0;
double firstFrameSeconds = -1;

void Record(const engine::Behaviour& b, double seconds) {
    auto& cost = (*typedCosts)[&typeid(b)];
    cost.seconds += seconds;
    ++cost.calls;
    behaviourSeconds += seconds;
    ++behaviourCalls;
}

void RecordPhase(engine::FramePhase phase, double seconds) {
    auto& cost = (*phaseCosts)[static_cast<size_t>(phase)];
    const int64_t calls = behaviourCalls - phaseMarkCalls;
    cost.seconds += seconds - (behaviourSeconds - phaseMarkSeconds);
    cost.whole += seconds;
    cost.calls += calls;
    phaseMarkSeconds = behaviourSeconds;
    phaseMarkCalls = behaviourCalls;
    ++phasesTimed;
    thisFrame[static_cast<size_t>(phase)] += std::max(0.0, seconds - callTimingOverhead * static_cast<double>(calls));
    if (phase == engine::FramePhase::Prefs) {
        double total = 0;
        for (double t : thisFrame) total += t;
        if (total > worstFrameSeconds) worstFrameSeconds = total, worstFrame = thisFrame;
        if (firstFrameSeconds < 0) firstFrameSeconds = total, firstFramePhases = thisFrame;
        thisFrame = {};
    }
}

void NameCosts() {
    static std::map<const std::type_info*, std::string> names;
    for (auto& [type, cost] : *typedCosts) {
        auto [it, added] = names.try_emplace(type);
        if (added) {
            int status = 0;
            std::unique_ptr<char, decltype(&std::free)> plain(
                abi::__cxa_demangle(type->name(), nullptr, nullptr, &status), &std::free);
            it->second = status == 0 && plain ? plain.get() : type->name();
        }
        auto& named = (*costs)[it->second];
        named.seconds += cost.seconds;
        named.calls += cost.calls;
        named.standIn = IsStandIn(it->second);
    }
}

// Instructions retired by this thread, where the system lets a process count them.
class InstructionCounter {
public:
    InstructionCounter() {
        perf_event_attr attr{};
        attr.type = PERF_TYPE_HARDWARE;
        attr.size = sizeof attr;
        attr.config = PERF_COUNT_HW_INSTRUCTIONS;
        attr.disabled = 1;
        attr.exclude_kernel = 1;
        attr.exclude_hv = 1;
        fd_ = static_cast<int>(syscall(SYS_perf_event_open, &attr, 0, -1, -1, 0));
    }
    ~InstructionCounter() {
        if (fd_ >= 0) close(fd_);
    }
    void Start() {
        if (fd_ < 0) return;
        ioctl(fd_, PERF_EVENT_IOC_RESET, 0);
        ioctl(fd_, PERF_EVENT_IOC_ENABLE, 0);
    }
    double Stop() {
        if (fd_ < 0) return -1;
        ioctl(fd_, PERF_EVENT_IOC_DISABLE, 0);
        long long count = 0;
        if (read(fd_, &count, sizeof count) != sizeof count) return -1;
        return static_cast<double>(count);
    }

private:
    int fd_ = -1;
};

// The AR service as the wrapper and the app see it, timing each call: the simulated room's work is the
// stand-in's, left out of the class whose callback called it.
class TimedARService : public platform::ARService {
public:
    explicit TimedARService(platform::ARService& inner) : inner_(inner) {}
    static inline double seconds = 0;
    static inline int64_t calls = 0;

    template <class F>
    static auto Timed(F&& f) {
        // Counted with the behaviour calls once timed, so that the phases leave it out as well.
        struct Count {
            double before = seconds;
            ~Count() {
                ++calls;
                behaviourSeconds += seconds - before;
            }
        } count;
        engine::NestedCallTiming timing(seconds);
        return f();
    }

    void Update(double dt) override {
        Timed([&] { inner_.Update(dt); });
    }
    void SetConfig(const platform::ARSessionConfig& config) override {
        Timed([&] { inner_.SetConfig(config); });
    }
    void Enable() override {
        Timed([&] { inner_.Enable(); });
    }
    void Disable() override {
        Timed([&] { inner_.Disable(); });
    }
    // The plain getters are passed through untimed: the app asks for the status hundreds of times a
    // frame, and a clock read costs more than the answer, which would count against the caller.
    bool enabled() const override { return inner_.enabled(); }
    platform::ARSessionStatus status() const override { return inner_.status(); }
    void CheckAvailability(std::function<void(platform::ARAvailability)> done) override {
        Timed([&] { inner_.CheckAvailability(std::move(done)); });
    }
    void RequestInstall(bool userRequested, std::function<void(platform::ARInstallStatus)> done) override {
        Timed([&] { inner_.RequestInstall(userRequested, std::move(done)); });
    }
    platform::ARCameraFrame camera() const override {
        return Timed([&] { return inner_.camera(); });
    }
    std::vector<platform::ARPlane> planes() const override {
        return Timed([&] { return inner_.planes(); });
    }
    std::vector<platform::ARPlane> newPlanes() const override {
        return Timed([&] { return inner_.newPlanes(); });
    }
    std::vector<platform::ARHit> Raycast(glm::vec2 screenPoint, platform::ARHitFlags flags) const override {
        return Timed([&] { return inner_.Raycast(screenPoint, flags); });
    }
    std::vector<platform::ARHit> Raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                         platform::ARHitFlags flags) const override {
        return Timed([&] { return inner_.Raycast(origin, direction, maxDistance, flags); });
    }
    engine::Result<platform::ARAnchorId> CreateAnchor(platform::ARTrackableId trackable,
                                                      const platform::ARPose& pose) override {
        return Timed([&] { return inner_.CreateAnchor(trackable, pose); });
    }
    bool RemoveAnchor(platform::ARAnchorId anchor) override {
        return Timed([&] { return inner_.RemoveAnchor(anchor); });
    }
    std::optional<platform::ARAnchor> GetAnchor(platform::ARAnchorId anchor) const override {
        return Timed([&] { return inner_.GetAnchor(anchor); });
    }
    std::vector<glm::vec4> pointCloud() const override {
        return Timed([&] { return inner_.pointCloud(); });
    }
    platform::ARLightEstimate lightEstimate() const override {
        return Timed([&] { return inner_.lightEstimate(); });
    }
    platform::ARCameraImage CameraImage() const override {
        return Timed([&] { return inner_.CameraImage(); });
    }
    void HostCloudAnchor(platform::ARAnchorId anchor,
                         std::function<void(platform::ARCloudAnchorState, std::string)> done) override {
        Timed([&] { inner_.HostCloudAnchor(anchor, std::move(done)); });
    }
    void ResolveCloudAnchor(
        const std::string& cloudId,
        std::function<void(platform::ARCloudAnchorState, std::optional<platform::ARAnchor>)> done) override {
        Timed([&] { inner_.ResolveCloudAnchor(cloudId, std::move(done)); });
    }

private:
    platform::ARService& inner_;
};

struct Phase {
    std::string name;
    int64_t frames = 0;
    double seconds = 0;
    double instructions = -1;
    double arService = 0;
    std::map<std::string, ClassCost> classes;
    std::array<PhaseCost, static_cast<size_t>(engine::FramePhase::Count)> phases{};
    double betweenFrames = 0;  // the session script's own work, outside any frame
    double worstFrame = 0;     // the costliest frame, and its costliest phase
    engine::FramePhase worstPhase = engine::FramePhase::Count;
    const char* firstFrameIs = nullptr;  // what the first frame does, when it is shown apart
    double firstFrame = 0;
    engine::FramePhase firstPhase = engine::FramePhase::Count;
};

engine::FramePhase CostliestPhase(const FramePhases& phases) {
    return static_cast<engine::FramePhase>(std::max_element(phases.begin(), phases.end()) - phases.begin());
}

// Times calls to nothing as a frame times a behaviour's call, with the same recording, and keeps the quickest
// of many short batches.
double CallTimingOverhead(const engine::Behaviour& behaviour) {
    std::unordered_map<const std::type_info*, ClassCost> scratch;
    typedCosts = &scratch;
    engine::SetFrameCallTimer(&Record);
    double best = 1;
    for (int batch = 0; batch < 50; ++batch) {
        constexpr int kCalls = 1000;
        auto start = Clock::now();
        for (int i = 0; i < kCalls; ++i) engine::NestedCallTiming timing(&behaviour);
        best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count() / kCalls);
    }
    engine::SetFrameCallTimer(nullptr);
    typedCosts = nullptr;
    return best;
}

template <class F>
Phase Measure(const std::string& name, F&& run, const char* firstFrameIs = nullptr) {
    Phase phase;
    phase.name = name;
    phase.firstFrameIs = firstFrameIs;
    costs = &phase.classes;
    std::unordered_map<const std::type_info*, ClassCost> byType;
    typedCosts = &byType;
    engine::SetFrameCallTimer(&Record);
    phaseCosts = &phase.phases;
    behaviourSeconds = phaseMarkSeconds = 0;
    behaviourCalls = phaseMarkCalls = 0;
    phasesTimed = 0;
    thisFrame = worstFrame = firstFramePhases = {};
    worstFrameSeconds = 0;
    firstFrameSeconds = -1;
    engine::SetFramePhaseTimer(&RecordPhase);
    InstructionCounter counter;
    int64_t firstFrame = engine::Time::frameCount();
    TimedARService::seconds = 0;
    TimedARService::calls = 0;
    counter.Start();
    auto start = Clock::now();
    run();
    phase.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    phase.instructions = counter.Stop();
    phase.arService = TimedARService::seconds;
    engine::SetFrameCallTimer(nullptr);
    engine::SetFramePhaseTimer(nullptr);
    phaseCosts = nullptr;
    phase.worstFrame = worstFrameSeconds;
    phase.worstPhase = CostliestPhase(worstFrame);
    phase.firstFrame = std::max(0.0, firstFrameSeconds);
    phase.firstPhase = CostliestPhase(firstFramePhases);
    NameCosts();
    typedCosts = nullptr;
    // The profiler's own clock reads are nobody's cost: taken off each class, and off the frame.
    static const double overhead = TimerOverhead();
    for (auto& [name, cost] : phase.classes) {
        double own = overhead * static_cast<double>(cost.calls);
        cost.seconds = std::max(0.0, cost.seconds - own);
        phase.seconds -= own;
    }
    phase.seconds -= overhead * phasesTimed;
    double inPhases = 0;
    for (const auto& cost : phase.phases) inPhases += cost.whole;
    phase.betweenFrames = std::max(0.0, phase.seconds + overhead * static_cast<double>(behaviourCalls) - inPhases);
    phase.arService = std::max(0.0, phase.arService - overhead * static_cast<double>(TimedARService::calls));
    phase.seconds -= overhead * static_cast<double>(TimedARService::calls);
    // What each timed call costs beyond the clock read inside its own figure falls outside the behaviours.
    const double beyond = std::max(0.0, callTimingOverhead - overhead);
    phase.seconds -= beyond * static_cast<double>(behaviourCalls);
    for (auto& cost : phase.phases) cost.seconds -= beyond * static_cast<double>(cost.calls);
    phase.classes["platform::ARService (simulated room, called by the wrapper)"] = {phase.arService, 0, true};
    phase.frames = std::max<int64_t>(1, engine::Time::frameCount() - firstFrame);
    engine::SetFrameCallTimer(nullptr);
    costs = nullptr;
    return phase;
}

void Print(const Phase& p) {
    double frames = static_cast<double>(p.frames);
    double app = 0, standIns = 0;
    for (const auto& [name, cost] : p.classes) (cost.standIn ? standIns : app) += cost.seconds;
    double outside = p.seconds - app - standIns;
    std::printf("\n%s: %lld frames, %.3f ms a frame", p.name.c_str(), static_cast<long long>(p.frames),
                p.seconds * 1000 / frames);
    if (p.instructions >= 0) std::printf(", %.0f thousand instructions a frame", p.instructions / frames / 1000);
    std::printf("\n  app components      %8.3f ms a frame\n", app * 1000 / frames);
    std::printf("  stand-in components %8.3f ms a frame\n", standIns * 1000 / frames);
    std::printf("  outside behaviours  %8.3f ms a frame (routines, timed calls, tweens, layout, input)\n",
                outside * 1000 / frames);
    std::printf("  outside behaviours by phase (ms a frame, behaviour calls a frame):\n");
    for (size_t i = 0; i < p.phases.size(); ++i) {
        const auto& cost = p.phases[i];
        if (cost.whole <= 0) continue;
        std::printf("    %8.4f  %6.0f  %s\n", cost.seconds * 1000 / frames, static_cast<double>(cost.calls) / frames,
                    engine::FramePhaseName(static_cast<engine::FramePhase>(i)));
    }
    std::printf("    %8.4f          the session script, between frames\n", p.betweenFrames * 1000 / frames);
    if (p.worstPhase != engine::FramePhase::Count)
        std::printf("  costliest frame %.3f ms, most of it in %s\n", p.worstFrame * 1000,
                    engine::FramePhaseName(p.worstPhase));
    if (p.firstFrameIs && p.firstPhase != engine::FramePhase::Count)
        std::printf("  first frame (%s) %.3f ms, most of it in %s\n", p.firstFrameIs, p.firstFrame * 1000,
                    engine::FramePhaseName(p.firstPhase));
    std::vector<std::pair<std::string, ClassCost>> top(p.classes.begin(), p.classes.end());
    std::sort(top.begin(), top.end(), [](const auto& a, const auto& b) { return a.second.seconds > b.second.seconds; });
    std::printf("  costliest classes (ms a frame):\n");
    for (size_t i = 0; i < top.size() && i < 10; ++i) {
        std::printf("    %8.4f  %-9s %s\n", top[i].second.seconds * 1000 / frames,
                    top[i].second.standIn ? "stand-in" : "app", top[i].first.c_str());
    }
}

// Products of the demo catalogue, taken in turn.
const char* const kProducts[] = {"100101", "100102", "100103", "100104", "100111", "100112", "100113",
                                 "100121", "100122", "100131", "100132", "100133", "100134", "100135"};

}  // namespace

int main(int argc, char** argv) {
    int products = 50, frames = 300;
    for (int i = 1; i + 1 < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--products") products = std::max(0, std::atoi(argv[++i]));
        if (arg == "--frames") frames = std::max(1, std::atoi(argv[++i]));
    }
    auto session = bench::DemoSession::Start("frame");
    if (!session) return 1;
    int code = 0;
    {
        engine::Engine& engine = session->engine();
        sim::SessionRunner& runner = session->runner();
        auto ar = zelto::app::FindARScene(engine.scene());
        std::unique_ptr<TimedARService> timedService;
        platform::ARService* service = nullptr;
        if (ar.travlox && ar.travlox->Service) {
            service = ar.travlox->Service;
            timedService = std::make_unique<TimedARService>(*service);
            ar.travlox->Service = timedService.get();
        }

        // A fresh data folder starts with the first start's conversation, as `zelto demo` plays it.
        session->PlayFirstStart();
        std::string setup =
            "until view LiveView 30s\ncamera look 0 50 1s\ncamera move 0 0 1.5 3s\nuntil scan SCANNED 20s\nwait 2s\n";
        for (int i = 0; i < products; ++i) {
            setup += std::string("place ") + kProducts[i % std::size(kProducts)] + "\nwait 0.5s\nback\n";
            setup += "until view LiveView 5s\n";
        }
        setup += "wait 5s\n";
        if (auto ran = runner.RunText(setup); !ran) {
            std::fprintf(stderr, "setting up: %s\n", ran.error().message.c_str());
            code = 1;
        } else {
            size_t arrived = 0;
            std::string line;
            for (std::istringstream lines(session->TraceText()); std::getline(lines, line);) {
                arrived += line.find("\"kind\":\"room\"") != std::string::npos;
            }
            std::printf("frame cost: the live view after the scan, %d products placed (%zu room lines in the trace)\n",
                        products, arrived);
            for (const auto& [ref, object] : engine.scene().BehavioursOfType<engine::Behaviour>()) {
                if (!ref) continue;
                callTimingOverhead = CallTimingOverhead(*ref);
                break;
            }
            Print(Measure("idle", [&] { engine.StepFrames(frames); }));
            // The products stand under the screen centre: the finger lands on one and drags it sideways.
            std::string drag = "drag 540 960 840 960 " + std::to_string(frames / 60.0) + "s\n";
            Print(Measure(
                "finger dragging a placed product",
                [&] {
                    if (auto dragged = runner.RunText(drag); !dragged)
                        std::fprintf(stderr, "%s\n", dragged.error().message.c_str());
                },
                "the press: the finger lands and the product under it is picked"));
        }
        // The wrapper goes before the session ends, which still talks to the service.
        if (service) ar.travlox->Service = service;
    }
    return code;
}
