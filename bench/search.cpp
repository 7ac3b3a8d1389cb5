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

#include "bench/CatalogueGenerator.h"
#include "bench/DemoSession.h"
#include "browse/CategoryMenu.h"
#include "catalogue/ApiV2.h"
#include "catalogue/ProductStore.h"
#include "catalogue/WebAPI.h"
#include "engine/Engine.h"
#include "engine/FrameProfiler.h"
#include "sim/SessionScript.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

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
    auto session = bench::DemoSession::Start("search");
    if (!session) return 1;

    bench::CatalogueShape shape;
    shape.products = products;
    shape.cdn = session->backend().BaseUrl() + "/generated";
    shape.shop = session->backend().BaseUrl() + "/shop";
    auto generated = bench::GenerateCatalogue(shape);
    auto catalogue = zelto::ParseCatalogue(generated.json);
    if (!catalogue) return std::fprintf(stderr, "catalogue: %s\n", catalogue.error().message.c_str()), 1;
    generated.json = {};

    int code = 0;
    {
        engine::Engine& engine = session->engine();
        sim::SessionRunner& runner = session->runner();
        session->PlayFirstStart();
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
    }
    return code;
}
