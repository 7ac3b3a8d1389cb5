// What reloading the shopping bag costs: the whole scene "AR" on the demo back end, N lines of distinct
// products added to the cart, then the bag screen opened and entered again several times (every entry
// reloads the order and rebuilds the rows). Each frame is timed phase by phase through the engine's frame
// profiler, leaving out the simulated clock's wait for outside work (the back end answering), so the
// figure is the app's own work in the frame; the worst frame of the bag's entries is reported. The
// pictures requested are the product thumbnail requests the back end saw from the first entry on.
//
//     bench_bag [--lines 50] [--reloads 5]

#include "app/ShopScene.h"
#include "bench/DemoSession.h"
#include "catalogue/ApiV2.h"
#include "catalogue/WebAPI.h"
#include "engine/Engine.h"
#include "engine/FrameProfiler.h"
#include "shop/ShoppingBag.h"
#include "sim/SessionScript.h"
#include "sim/Trace.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::array<double, static_cast<size_t>(engine::FramePhase::Count)> thisFrame{};
std::vector<double> frameSeconds;
// The costliest frame so far, phase by phase.
std::array<double, static_cast<size_t>(engine::FramePhase::Count)> worstFrame{};

void RecordPhase(engine::FramePhase phase, double seconds) {
    thisFrame[static_cast<size_t>(phase)] += seconds;
    if (phase != engine::FramePhase::Prefs) return;
    double total = 0;
    for (size_t i = 0; i < thisFrame.size(); ++i) {
        if (static_cast<engine::FramePhase>(i) != engine::FramePhase::WaitForWork) total += thisFrame[i];
    }
    if (frameSeconds.empty() || total > *std::max_element(frameSeconds.begin(), frameSeconds.end()))
        worstFrame = thisFrame;
    frameSeconds.push_back(total);
    thisFrame = {};
}

// Product thumbnail requests in the trace text from `from` on.
size_t PictureRequests(const std::string& trace, size_t from) {
    size_t count = 0;
    std::string line;
    for (std::istringstream lines(trace.substr(std::min(from, trace.size()))); std::getline(lines, line);) {
        count += line.find("\"kind\":\"request\"") != std::string::npos &&
                 line.find("/images/products/") != std::string::npos;
    }
    return count;
}

// Products of the catalogue with a global id, one per global id, in catalogue order.
std::vector<std::string> DistinctProducts() {
    std::vector<std::string> ids;
    std::set<std::string> globals;
    const auto& api = zelto::WebAPI::Instance().api;
    if (!api) return ids;
    for (const auto& p : api->ProductDictionary().Values()) {
        if (p && !p->GlobalProductId.empty() && !p->ThumbnailUrl().empty() && globals.insert(p->GlobalProductId).second)
            ids.push_back(p->ProductId);
    }
    return ids;
}

}  // namespace

int main(int argc, char** argv) {
    int lines = 50, reloads = 5;
    for (int i = 1; i + 1 < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--lines") lines = std::max(1, std::atoi(argv[++i]));
        if (arg == "--reloads") reloads = std::max(1, std::atoi(argv[++i]));
    }
    std::unique_ptr<zelto::app::ShopTrace> shopTrace;
    auto session = bench::DemoSession::Start("bag", [&](engine::Engine& engine, sim::Trace& trace) {
        shopTrace = std::make_unique<zelto::app::ShopTrace>(engine, trace);
    });
    if (!session) return 1;
    int code = 0;
    {
        sim::SessionRunner& runner = session->runner();
        shopTrace->Register(runner);
        session->PlayFirstStart();
        std::string setup = "until view LiveView 30s\nwait 2s\n";
        auto products = DistinctProducts();
        if (products.empty()) {
            std::fprintf(stderr, "no products in the catalogue\n");
            code = 1;
        }
        int distinct = std::min<int>(lines, static_cast<int>(products.size()));
        for (int i = 0; i < distinct; ++i) setup += "bag add " + products[static_cast<size_t>(i)] + "\n";
        setup += "wait 2s\n";
        if (code == 0) {
            if (auto ran = runner.RunText(setup); !ran) {
                std::fprintf(stderr, "setting up: %s\n", ran.error().message.c_str());
                code = 1;
            }
        }
        if (code == 0) {
            size_t from = session->TraceText().size();
            frameSeconds.clear();
            thisFrame = {};
            engine::SetFramePhaseTimer(&RecordPhase);
            std::string visits = "tap \"Shopping Bag Open Button\"\nuntil view ShoppingBagView 5s\nwait 2s\n";
            for (int r = 1; r < reloads; ++r) visits += "view LiveView\nwait 1s\nview ShoppingBagView\nwait 2s\n";
            auto ran = runner.RunText(visits);
            engine::SetFramePhaseTimer(nullptr);
            if (!ran) {
                std::fprintf(stderr, "visiting the bag: %s\n", ran.error().message.c_str());
                code = 1;
            }
            int rows = zelto::ShoppingBag::instance ? static_cast<int>(zelto::ShoppingBag::instance->Rows().size()) : 0;
            double worst = frameSeconds.empty() ? 0 : *std::max_element(frameSeconds.begin(), frameSeconds.end());
            std::printf("bag: %d entries of the bag screen, %d rows shown, %zu frames timed\n", reloads, rows,
                        frameSeconds.size());
            std::printf("bag: the worst frame by phase (ms):");
            for (size_t i = 0; i < worstFrame.size(); ++i) {
                auto phase = static_cast<engine::FramePhase>(i);
                if (phase != engine::FramePhase::WaitForWork && worstFrame[i] >= 0.00005)
                    std::printf(" %s %.1f", engine::FramePhaseName(phase), worstFrame[i] * 1000);
            }
            std::printf("\n");
            std::printf("bag: %d lines, reload worst frame %.1f ms, pictures requested %zu\n", distinct, worst * 1000,
                        PictureRequests(session->TraceText(), from));
        }
        shopTrace.reset();  // before the scene it watches goes
    }
    return code;
}
