// What the catalogue costs the whole program in memory: `zelto run` as a first start (a fresh data folder)
// against a back end outside its process, which serves a synthetic catalogue of N products
// (bench/CatalogueGenerator, its pictures and shop addresses on that back end). The program plays the first
// start's conversation up to the live view, opening the browse view on its way, with the catalogue
// downloaded and loaded; the figure is the high-water mark of its resident memory (VmHWM).
//
// Each run is a process of its own, so peaks do not mix; the back ends stay in this one. The sizes take
// turns round by round and each size's figure is the median of its rounds. The last line gives the growth
// of the peak from the smallest size to the largest over the growth of the catalogue's JSON.
//
//     bench_program_memory [--sizes 1000,20000] [--rounds 3]
//
// The conversation keeps its own pace: a load that takes longer than its first wait (a catalogue of
// 100,000 products on a slow or busy machine) fails the run with the script's message.

#include "app/DemoBackend.h"
#include "app/Program.h"
#include "bench/CatalogueGenerator.h"
#include "bench/ChildRun.h"
#include "platform/HeapTuning.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The child writes its figure here; its standard output is the trace.
constexpr int kFigureFd = 3;

// The child: the program's own main, then this process image's peak in kB on the figure's descriptor.
int RunMeasured(int argc, char** argv) {
    platform::TuneHeapForLargeLoads();  // as the program's main does
    int code = zelto::app::RunProgram(argc, argv);
    std::string figure = std::to_string(bench::StatusKb("VmHWM:")) + "\n";
    if (write(kFigureFd, figure.data(), figure.size()) < 0) code = 1;
    std::fflush(stdout);
    _exit(code);  // no teardown of what the program left for the process's end
}

struct Size {
    size_t products = 0;
    size_t jsonBytes = 0;
    fs::path folder;
    std::unique_ptr<zelto::app::DemoBackend> backend;
    std::vector<long> peaksKb;
};

// One first start of the program on a fresh data folder: its peak in kB, or -1 when it fails or never
// loaded the catalogue.
long RunOnce(const Size& size, const fs::path& script, int round) {
    fs::path data = size.folder / ("data-" + std::to_string(round));
    fs::path trace = size.folder / ("trace-" + std::to_string(round) + ".jsonl");
    bench::ChildRun run =
        bench::RunSelf({"bench_program_memory", "--program", "run", "--resources", (size.folder / "resources").string(),
                        "--data", data.string(), "--script", script.string()},
                       kFigureFd, trace.string());
    std::ifstream in(trace);
    std::string lines((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::error_code ec;
    fs::remove_all(data, ec);
    fs::remove(trace, ec);
    if (!run.ok) {
        std::fprintf(stderr, "the program at %zu products ended with status %d\n", size.products, run.status);
        return -1;
    }
    if (lines.find("\"OnDownloadFinished\",\"value\":true") == std::string::npos) {
        std::fprintf(stderr, "the program at %zu products did not load the catalogue\n", size.products);
        return -1;
    }
    return std::atol(run.text.c_str());
}

long Median(std::vector<long> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::string_view(argv[1]) == "--program") return RunMeasured(argc - 1, argv + 1);
    std::vector<size_t> sizes = {1000, 20000};
    int rounds = 3;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::string_view(argv[i]) == "--sizes")
            sizes = bench::ParseSizes(argv[++i]);
        else if (std::string_view(argv[i]) == "--rounds")
            rounds = std::max(1, std::atoi(argv[++i]));
    }
    if (sizes.size() < 2) return std::fprintf(stderr, "--sizes wants at least two sizes\n"), 2;
    std::sort(sizes.begin(), sizes.end());

    fs::path folder = fs::temp_directory_path() / ("zelto-bench-memory-" + std::to_string(getpid()));
    // The first start's conversation, then a moment in the live view.
    fs::path script = folder / "first-start.session";
    fs::create_directories(folder);
    {
        std::ifstream in(fs::path(ZELTO_SIM_DIR) / "scripts" / "first-start.session");
        std::ofstream out(script);
        out << in.rdbuf() << "\nwait 2s\n";
    }

    int code = 0;
    std::vector<Size> runs(sizes.size());
    for (size_t i = 0; i < sizes.size() && code == 0; ++i) {
        Size& size = runs[i];
        size.products = sizes[i];
        size.folder = folder / std::to_string(size.products);
        fs::create_directories(size.folder / "resources");
        fs::create_directories(size.folder / "backend");
        // The catalogue's pictures are tiles, as the demo's are.
        auto serve = [&size](sim::BackendOptions& options) {
            options.catalogue = [&size](const std::string& baseUrl) {
                bench::CatalogueShape shape;
                shape.products = size.products;
                shape.cdn = baseUrl + "/generated";
                shape.shop = baseUrl + "/shop";
                std::string json = bench::GenerateCatalogue(shape).json;
                size.jsonBytes = json.size();
                return json;
            };
            options.cataloguePictures = "/generated/";
        };
        auto started = zelto::app::DemoBackend::Start(fs::path(ZELTO_SIM_DIR) / "data", size.folder / "resources",
                                                      size.folder / "backend", serve);
        if (!started) {
            std::fprintf(stderr, "back end: %s\n", started.error().message.c_str());
            code = 1;
            break;
        }
        size.backend = std::move(started.value());
    }

    std::printf("program memory: zelto run's first start against a back end of N products; peak = VmHWM\n");
    std::printf("%9s %9s %11s %9s\n", "products", "json MB", "peak MiB", "rounds");
    for (int round = 0; round < rounds && code == 0; ++round) {
        for (Size& size : runs) {
            long peak = RunOnce(size, script, round);
            if (peak < 0) {
                code = 1;
                break;
            }
            size.peaksKb.push_back(peak);
        }
    }
    if (code == 0) {
        for (const Size& size : runs) {
            std::string each;
            for (long kb : size.peaksKb) each += (each.empty() ? "" : " ") + std::to_string(kb / 1024);
            std::printf("%9zu %9.1f %11.1f   [%s]\n", size.products, static_cast<double>(size.jsonBytes) / 1e6,
                        static_cast<double>(Median(size.peaksKb)) / 1024.0, each.c_str());
        }
        const Size& small = runs.front();
        const Size& large = runs.back();
        double growth = static_cast<double>(Median(large.peaksKb) - Median(small.peaksKb)) * 1024.0;
        double json = static_cast<double>(large.jsonBytes) - static_cast<double>(small.jsonBytes);
        std::printf("program memory: %zu -> %zu products, +%.0f MiB peak for +%.1f MB JSON: %.2f x\n", small.products,
                    large.products, growth / (1024.0 * 1024.0), json / 1e6, growth / json);
    }
    runs.clear();  // the back ends before their folders
    std::error_code ec;
    fs::remove_all(folder, ec);
    return code;
}
