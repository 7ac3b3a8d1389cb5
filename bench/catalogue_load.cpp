// What a start pays for the catalogue, for synthetic catalogues of 1,000, 20,000 and 100,000 products, on
// both courses of the load: the download (the answer's quoted Base64 of gzip decoded, the JSON parsed into
// the records and the product store rebuilt) and the cached start (the cache file read and the same parse
// and rebuild). Beside each, its floor measured the same way: the same bytes through Base64, the gzip
// inflate and the parser's padded document, with no records.
//
// "first" is the first load of a fresh process (a child of its own per figure: cold allocator, cold page
// tables, as at a start); "warm" is the best of several loads in one process. Every load runs on a new
// thread, as the app's load worker does. The store's teardown runs
// after the clock stops and is never counted. "peak/json" is the first load's growth of the process's peak
// resident memory over the size of the JSON text.
//
//     bench_catalogue_load [--sizes 1000,20000,100000] [--repeat N] [--write FILE PRODUCTS]
//
// The allocator is set up as the app's main sets it up; ZELTO_BENCH_DEFAULT_HEAP=1 in the environment
// keeps the C library's defaults instead, to see what the set-up is worth.

#include "bench/CatalogueGenerator.h"
#include "bench/ChildRun.h"
#include "catalogue/CatalogueCache.h"
#include "catalogue/ProductStore.h"
#include "platform/Archive.h"
#include "platform/Cipher.h"
#include "platform/HeapTuning.h"
#include "platform/Json.h"
#include "sim/BackendWire.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

enum class Course { Download, Cached };
enum class Kind { Floor, App };

// What one load leaves behind; dropped only after the clock has stopped.
struct Loaded {
    platform::PaddedBuffer text;
    std::optional<platform::JsonDocument> document;
    std::optional<zelto::ProductStoreBuild> store;
    size_t jsonBytes = 0;
};

std::optional<platform::PaddedBuffer> Decode(const std::string& answer) {
    std::string_view body(answer);
    while (!body.empty() && body.front() == '"') body.remove_prefix(1);
    while (!body.empty() && body.back() == '"') body.remove_suffix(1);
    auto gz = platform::Cipher::Base64Decode(body);
    if (!gz) return std::nullopt;
    auto json = platform::Archive::GunzipPadded(gz.value());
    if (!json) return std::nullopt;
    return std::move(json.value());
}

// The floor: the bytes into the parser's document and nothing more.
bool LoadFloor(Course course, const std::string& input, Loaded& out) {
    if (course == Course::Download) {
        auto json = Decode(input);
        if (!json) return false;
        out.text = std::move(*json);
    } else {
        auto read = zelto::CatalogueCache::ReadWholeFile(input);
        if (!read) return false;
        out.text = std::move(read.value());
    }
    out.jsonBytes = out.text.size();
    auto document = platform::JsonDocument::Parse(out.text);
    if (!document) return false;
    out.document = std::move(document.value());
    return true;
}

// With ZELTO_BENCH_PHASES=1 in the environment, each step's time goes to stderr, with the resident memory
// after it and the high-water mark so far.
struct Phases {
    bool on = std::getenv("ZELTO_BENCH_PHASES") != nullptr;
    Clock::time_point last = Clock::now();
    void Mark(const char* step) {
        if (!on) return;
        auto now = Clock::now();
        rusage usage{};
        getrusage(RUSAGE_THREAD, &usage);
        std::fprintf(stderr, "  %-10s %8.1f ms  rss %6ld MB  peak %6ld MB  page faults %7ld\n", step, Ms(now - last),
                     bench::StatusKb("VmRSS:") / 1024, bench::StatusKb("VmHWM:") / 1024, usage.ru_minflt - faults);
        faults = usage.ru_minflt;
        last = Clock::now();
    }
    long faults = [] {
        rusage usage{};
        getrusage(RUSAGE_THREAD, &usage);
        return usage.ru_minflt;
    }();
};

// The app's own steps, as the load's worker thread takes them on each course.
bool LoadApp(Course course, const std::string& input, Loaded& out) {
    Phases phases;
    if (course == Course::Download) {
        auto json = zelto::CatalogueCache::DecodeAnswer(input);
        if (!json) return false;
        out.text = std::move(json.value());  // kept: the download path writes it to the cache file afterwards
    } else {
        auto read = zelto::CatalogueCache::ReadWholeFile(input);
        if (!read) return false;
        out.text = std::move(read.value());
    }
    phases.Mark(course == Course::Download ? "decode" : "read");
    out.jsonBytes = out.text.size();
    bool partial = false;
    auto data = zelto::ReadCatalogueText(out.text, course == Course::Cached ? &partial : nullptr);
    if (!data || partial || data.value()->Products.empty()) return false;
    if (course == Course::Cached) out.text.Release();
    phases.Mark("records");
    out.store = zelto::BuildProductStore(std::move(data.value()), false);
    phases.Mark("store");
    return true;
}

bool LoadOnce(Kind kind, Course course, const std::string& input, Loaded& out) {
    return kind == Kind::Floor ? LoadFloor(course, input, out) : LoadApp(course, input, out);
}

// The high-water mark of this process image's memory. Not getrusage's, which keeps across exec the mark of
// the parent that spawned it.
long PeakKb() {
    return bench::StatusKb("VmHWM:");
}

// The child: one figure. Prints "ms peak-growth-bytes json-bytes".
int Measure(Kind kind, Course course, const fs::path& file, int repeat) {
    std::string input = file.string();
    if (course == Course::Download) {
        std::ifstream in(file, std::ios::binary);
        input.assign(std::istreambuf_iterator<char>(in), {});
        if (input.empty()) return std::fprintf(stderr, "cannot read %s\n", file.c_str()), 1;
    }
    double best = 1e300;
    long peakBefore = PeakKb();
    double peakGrowth = 0;
    size_t jsonBytes = 0;
    for (int i = 0; i < repeat; ++i) {
        auto* loaded = new Loaded;
        auto start = Clock::now();
        bool ok = false;
        // On a thread of its own, as the app's load worker: a fresh thread starts with an allocator arena of
        // its own, which a start pays for.
        std::thread([&] { ok = LoadOnce(kind, course, input, *loaded); }).join();
        double ms = Ms(Clock::now() - start);
        if (!ok) return std::fprintf(stderr, "the catalogue did not load\n"), 1;
        best = std::min(best, ms);
        jsonBytes = loaded->jsonBytes;
        if (i == 0) peakGrowth = static_cast<double>(PeakKb() - peakBefore) * 1024.0;
        // A single load leaves its store to the process's end, as a start does; later loads drop theirs
        // after the clock has stopped.
        if (repeat > 1) delete loaded;
    }
    std::printf("%.3f %.0f %zu\n", best, peakGrowth, jsonBytes);
    std::fflush(stdout);
    _exit(0);  // no teardown: a start never pays it either
}

struct Figure {
    double ms = -1;
    double peakGrowth = 0;
    size_t jsonBytes = 0;
};

Figure RunChild(const char* self, Kind kind, Course course, const fs::path& file, int repeat) {
    std::string k = kind == Kind::Floor ? "floor" : "app", c = course == Course::Download ? "download" : "cached",
                f = file.string(), r = std::to_string(repeat);
    bench::ChildRun run = bench::RunSelf({self, "--measure", k, c, f, r}, 1);
    Figure figure;
    if (!run.ok ||
        std::sscanf(run.text.c_str(), "%lf %lf %zu", &figure.ms, &figure.peakGrowth, &figure.jsonBytes) != 3) {
        return {};
    }
    return figure;
}

// The first load is the median of three fresh processes, so one slow spawn does not make the figure.
Figure FirstLoad(const char* self, Kind kind, Course course, const fs::path& file) {
    std::vector<Figure> runs;
    for (int i = 0; i < 3; ++i) runs.push_back(RunChild(self, kind, course, file, 1));
    std::sort(runs.begin(), runs.end(), [](const Figure& a, const Figure& b) { return a.ms < b.ms; });
    return runs[1];
}

void PrintRow(size_t products, const char* course, const Figure& appFirst, const Figure& floorFirst,
              const Figure& appWarm, const Figure& floorWarm) {
    double json = static_cast<double>(appFirst.jsonBytes);
    auto perProduct = [&](const Figure& f) { return f.ms * 1000.0 / static_cast<double>(products); };
    std::printf("%9zu %8.1f %-9s %9.1f %9.1f %6.2f %9.1f %9.1f %6.2f %8.2f %8.2f %9.2f\n", products, json / 1e6, course,
                appFirst.ms, floorFirst.ms, appFirst.ms / floorFirst.ms, appWarm.ms, floorWarm.ms,
                appWarm.ms / floorWarm.ms, perProduct(appFirst), perProduct(appWarm), appFirst.peakGrowth / json);
}

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("ZELTO_BENCH_DEFAULT_HEAP")) platform::TuneHeapForLargeLoads();  // as the app's main does
    std::vector<std::string_view> args(argv + 1, argv + argc);
    if (args.size() == 5 && args[0] == "--measure") {
        Kind kind = args[1] == "floor" ? Kind::Floor : Kind::App;
        Course course = args[2] == "download" ? Course::Download : Course::Cached;
        return Measure(kind, course, std::string(args[3]), std::stoi(std::string(args[4])));
    }
    std::vector<size_t> sizes = {1000, 20000, 100000};
    int repeat = 5;
    for (size_t i = 0; i + 1 < args.size(); ++i) {
        if (args[i] == "--sizes")
            sizes = bench::ParseSizes(args[++i]);
        else if (args[i] == "--repeat")
            repeat = std::max(1, std::stoi(std::string(args[++i])));
        else if (args[i] == "--write" && i + 2 < args.size()) {
            bench::CatalogueShape shape;
            shape.products = std::stoul(std::string(args[i + 2]));
            std::ofstream(std::string(args[i + 1]), std::ios::binary) << bench::GenerateCatalogue(shape).json;
            return 0;
        }
    }

    fs::path folder = fs::temp_directory_path() / ("zelto-bench-" + std::to_string(getpid()));
    fs::create_directories(folder);
    std::printf(
        "catalogue load: the app's path (records and store) beside its floor (Base64, inflate, padded parse)\n");
    std::printf("ms; first = median of 3 fresh processes, warm = best of %d in one; x = app / floor; MB = 10^6 bytes\n",
                repeat);
    std::printf("%9s %8s %-9s %9s %9s %6s %9s %9s %6s %8s %8s %9s\n", "products", "json MB", "course", "first", "floor",
                "x", "warm", "floor", "x", "us/prod", "us/prod", "peak/json");
    std::printf("%9s %8s %-9s %9s %9s %6s %9s %9s %6s %8s %8s %9s\n", "", "", "", "", "first", "", "", "warm", "",
                "first", "warm", "first");
    int failures = 0;
    std::vector<std::pair<size_t, double>> cachedShare;
    for (size_t n : sizes) {
        bench::CatalogueShape shape;
        shape.products = n;
        auto catalogue = bench::GenerateCatalogue(shape);
        fs::path answer = folder / (std::to_string(n) + ".answer");
        fs::path cache = folder / (std::to_string(n) + "_alldata.dat");
        std::ofstream(answer, std::ios::binary) << sim::wire::EncodeCatalogueAnswer(catalogue.json);
        std::ofstream(cache, std::ios::binary) << catalogue.json;
        catalogue = {};
        int warmRepeat = n >= 100000 ? std::min(repeat, 3) : repeat;
        double firstMs[2] = {0, 0};
        for (Course course : {Course::Download, Course::Cached}) {
            Figure appFirst = FirstLoad(argv[0], Kind::App, course, course == Course::Download ? answer : cache);
            Figure floorFirst = FirstLoad(argv[0], Kind::Floor, course, course == Course::Download ? answer : cache);
            Figure appWarm =
                RunChild(argv[0], Kind::App, course, course == Course::Download ? answer : cache, warmRepeat);
            Figure floorWarm =
                RunChild(argv[0], Kind::Floor, course, course == Course::Download ? answer : cache, warmRepeat);
            if (appFirst.ms < 0 || floorFirst.ms < 0 || appWarm.ms < 0 || floorWarm.ms < 0) {
                ++failures;
                continue;
            }
            firstMs[course == Course::Cached] = appFirst.ms;
            PrintRow(n, course == Course::Download ? "download" : "cached", appFirst, floorFirst, appWarm, floorWarm);
        }
        if (firstMs[0] > 0) cachedShare.emplace_back(n, firstMs[1] / firstMs[0]);
        fs::remove(answer);
        fs::remove(cache);
    }
    for (auto [n, share] : cachedShare) {
        std::printf("cached start at %zu products: %.0f%% of the download path (first loads)\n", n, share * 100);
    }
    fs::remove_all(folder);
    return failures == 0 ? 0 : 1;
}
