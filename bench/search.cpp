// The text search over a large catalogue: the whole scene "AR" on the demo back end after its first start,
// its product store then replaced by a synthetic catalogue of N products (bench/CatalogueGenerator, its
// picture addresses on the local back end), and then
// - a query's cost: the search the list view runs (CategoryMenu::Search), timed for a few queries of one
//   to three words, many times each, the median of all;
// - the worst frame while typing: the search field opened and "sofa" typed a key at a time, as a user
//   does, through the event system; the search runs 0.35 s after the last key and fills the list's first
//   page. A frame's time is its player-loop phases but the wait for outside work.
//
//     bench_search [--products 100000]

#include "app/ARSceneSetup.h"
#include "app/DemoBackend.h"
#include "app/PromptVerbs.h"
#include "app/SceneAR.h"
#include "app/SessionHooks.h"
#include "bench/CatalogueGenerator.h"
#include "browse/CategoryMenu.h"
#include "catalogue/ApiV2.h"
#include "catalogue/ProductStore.h"
#include "catalogue/RijndaelManagedEncryption.h"
#include "catalogue/WebAPI.h"
#include "engine/Engine.h"
#include "engine/FrameProfiler.h"
#include "sim/SessionScript.h"
#include "sim/Trace.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::array<double, static_cast<size_t>(engine::FramePhase::Count)> thisFrame{};
double worstFrame = 0;

void RecordPhase(engine::FramePhase phase, double seconds) {
    thisFrame[static_cast<size_t>(phase)] += seconds;
    if (phase != engine::FramePhase::Prefs) return;
    double total = 0;
    for (size_t i = 0; i < thisFrame.size(); ++i) {
        if (i != static_cast<size_t>(engine::FramePhase::WaitForWork)) total += thisFrame[i];
    }
    worstFrame = std::max(worstFrame, total);
    thisFrame = {};
}

double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    size_t products = 100000;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::string(argv[i]) == "--products") products = static_cast<size_t>(std::max(1, std::atoi(argv[++i])));
    }
    fs::path folder = fs::temp_directory_path() / ("zelto-search-" + std::to_string(getpid()));
    fs::create_directories(folder / "resources");
    fs::create_directories(folder / "data");

    std::ostringstream traceText;
    sim::Trace trace(traceText, false);
    auto demo = zelto::app::DemoBackend::Start(fs::path(ZELTO_SIM_DIR) / "data", folder / "resources", folder / "data");
    if (!demo) return std::fprintf(stderr, "back end: %s\n", demo.error().message.c_str()), 1;
    zelto::Ruvo::Home::Domain::Encryption::RijndaelManagedEncryption::ResetKeyPair();

    bench::CatalogueShape shape;
    shape.products = products;
    shape.cdn = demo.value()->backend().BaseUrl() + "/generated";
    shape.shop = demo.value()->backend().BaseUrl() + "/shop";
    auto generated = bench::GenerateCatalogue(shape);
    auto catalogue = zelto::ParseCatalogue(generated.json);
    if (!catalogue) return std::fprintf(stderr, "catalogue: %s\n", catalogue.error().message.c_str()), 1;
    generated.json = {};

    engine::EngineConfig config;
    config.dataPath = folder / "data";
    config.resourcesPath = folder / "resources";
    int code = 0;
    {
        engine::Engine engine(config);
        zelto::app::BuildSceneAR(engine);
        zelto::app::LoadTrace loadTrace(engine, trace, demo.value().get());
        zelto::app::SessionHooks hooks(engine, trace);
        sim::SessionRunner runner(engine, trace);
        hooks.Register(runner);
        zelto::app::ARSessionHooks arHooks(engine, trace);
        arHooks.Register(runner);
        zelto::app::RegisterPromptVerbs(runner);
        runner.AddVerb("snapshot",
                       [](sim::SessionRunner&, const sim::ScriptLine&) -> engine::Result<void> { return {}; });
        if (auto start = runner.RunFile(fs::path(ZELTO_SIM_DIR) / "scripts" / "first-start.session"); !start)
            std::fprintf(stderr, "first start: %s\n", start.error().message.c_str());
        auto& api = zelto::WebAPI::Instance().api;
        auto* menu = engine.scene().FindObjectOfType<zelto::CategoryMenu>();
        if (auto ran = runner.RunText("until view LiveView 30s\nwait 1s\n"); !ran || !api || !menu) {
            std::fprintf(stderr, "setting up: %s\n", ran ? "no catalogue or list" : ran.error().message.c_str());
            code = 1;
        } else {
            api->PublishStore(zelto::BuildProductStore(std::move(catalogue.value()), false));

            const char* const queries[] = {"sofa", "oak veneer", "TABLE lamp led", "grey", "chair with", "xyz"};
            std::vector<double> times;
            for (const char* query : queries) {
                std::vector<double> own;
                size_t found = 0;
                for (int round = 0; round < 15; ++round) {
                    auto start = Clock::now();
                    found = menu->Search(query, -1, -1).size();
                    own.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
                }
                std::printf("  \"%s\": %zu products, %.2f ms (median)\n", query, found, Median(own));
                times.insert(times.end(), own.begin(), own.end());
            }

            auto typed = runner.RunText(
                "tap \"Add Button\"\nuntil view BrowseView 5s\nwait 2s\n"
                "tap \"Search Button\"\nuntil view FsmSearchEnter 5s\nwait 2s\n");
            if (typed) {
                engine::SetFramePhaseTimer(&RecordPhase);
                typed = runner.RunText("type \"Search Field\" \"sofa\" open\nwait 2s\n");
                engine::SetFramePhaseTimer(nullptr);
            }
            if (!typed) {
                std::fprintf(stderr, "typing: %s\n", typed.error().message.c_str());
                code = 1;
            }
            std::printf("search: %zu products, %.2f ms a query (median), worst frame %.2f ms while typing\n",
                        api->ProductDictionary().size(), Median(times), worstFrame * 1000);
        }
        engine.Quit();
    }
    std::error_code ec;
    fs::remove_all(folder, ec);
    return code;
}
