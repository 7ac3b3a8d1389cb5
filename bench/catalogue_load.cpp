// The catalogue part of the start-up load, timed for synthetic catalogues of 1,000, 20,000 and 100,000
// products: the answer's Base64 decode, the gzip inflate and the JSON parse into the reader's document,
// with no records built (the floor under any record mapping); beside it, the app's own path from the
// same text into its records and rebuilt product store (the "records" column). Each size is measured in a child
// process of its own, so its peak memory is its own and not the generator's.
//
//     bench_catalogue_load [--sizes 1000,20000,100000] [--repeat N] [--write FILE PRODUCTS]

#include "bench/CatalogueGenerator.h"
#include "catalogue/ProductStore.h"
#include "platform/Archive.h"
#include "platform/Cipher.h"
#include "platform/Json.h"
#include "sim/BackendWire.h"

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}
double Mb(double bytes) {
    return bytes / 1e6;
}

// The app's own path from the catalogue text: read it into AllDataBase and rebuild the product store, as
// the load's worker thread does (the cached start is this plus reading the file).
bool BuildAppRecords(std::string_view catalogueJson) {
    auto catalogue = zelto::ParseCatalogue(catalogueJson);
    if (!catalogue) return false;
    auto store = zelto::BuildProductStore(std::move(*catalogue), false);
    return store.allData != nullptr;
}

// The app's records and store, in ms and per product: what the cached start adds to reading the file.
std::string RecordsColumn(double ms, size_t products) {
    if (ms < 0) return "-";
    char text[64];
    std::snprintf(text, sizeof text, "%.1f (%.2f us/prod)", ms, ms * 1000.0 / static_cast<double>(products));
    return text;
}

struct Timing {
    double decode = 0, inflate = 0, parse = 0, records = -1;
    double Floor() const { return decode + inflate + parse; }
};

// One pass over the answer exactly as the app receives it: quoted Base64 of gzip.
std::optional<Timing> LoadOnce(const std::string& answer, size_t& jsonBytes) {
    Timing t;
    auto start = Clock::now();
    std::string_view body(answer);
    while (!body.empty() && body.front() == '"') body.remove_prefix(1);
    while (!body.empty() && body.back() == '"') body.remove_suffix(1);
    auto gz = platform::Cipher::Base64Decode(body);
    if (!gz) return std::nullopt;
    auto decoded = Clock::now();
    auto json = platform::Archive::Gunzip(gz.value());
    if (!json) return std::nullopt;
    auto inflated = Clock::now();
    std::string_view text(reinterpret_cast<const char*>(json->data()), json->size());
    auto parsed = platform::ParseJson(text, [](platform::JsonValue, platform::JsonReadError&) { return true; });
    if (!parsed) return std::nullopt;
    auto done = Clock::now();
    t.decode = Ms(decoded - start);
    t.inflate = Ms(inflated - decoded);
    t.parse = Ms(done - inflated);
    if (BuildAppRecords(text)) t.records = Ms(Clock::now() - done);
    jsonBytes = json->size();
    return t;
}

// The child: measures one answer file and prints one row of the table.
int Measure(const fs::path& file, size_t products, int repeat) {
    std::ifstream in(file, std::ios::binary);
    std::string answer(std::istreambuf_iterator<char>(in), {});
    if (answer.empty()) return std::fprintf(stderr, "cannot read %s\n", file.c_str()), 1;
    std::vector<Timing> runs;
    size_t jsonBytes = 0;
    for (int i = 0; i < repeat; ++i) {
        auto t = LoadOnce(answer, jsonBytes);
        if (!t) return std::fprintf(stderr, "the answer did not decode\n"), 1;
        runs.push_back(*t);
    }
    Timing cold = runs.front();
    Timing best = *std::min_element(runs.begin(), runs.end(), [](auto& a, auto& b) { return a.Floor() < b.Floor(); });
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    double perProductUs = best.Floor() * 1000.0 / static_cast<double>(products);
    double mbPerS = Mb(static_cast<double>(jsonBytes)) / (best.Floor() / 1000.0);
    std::printf("%9zu %9.1f %8.1f %9.1f %9.1f %9.1f %9.1f %9.1f %9.2f %8.0f %9.0f %s\n", products,
                Mb(static_cast<double>(jsonBytes)), Mb(static_cast<double>(answer.size())), best.decode, best.inflate,
                best.parse, best.Floor(), cold.Floor(), perProductUs, mbPerS,
                Mb(static_cast<double>(usage.ru_maxrss) * 1024.0), RecordsColumn(best.records, products).c_str());
    return 0;
}

int RunChild(const char* self, const fs::path& file, size_t products, int repeat) {
    std::string n = std::to_string(products), r = std::to_string(repeat), f = file.string();
    std::vector<char*> argv = {
        const_cast<char*>(self), const_cast<char*>("--measure"), f.data(), n.data(), r.data(), nullptr};
    std::fflush(stdout);
    pid_t pid = 0;
    if (posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, argv.data(), environ) != 0) return 1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

std::vector<size_t> ParseSizes(std::string_view text) {
    std::vector<size_t> sizes;
    while (!text.empty()) {
        size_t comma = std::min(text.find(','), text.size());
        sizes.push_back(std::stoul(std::string(text.substr(0, comma))));
        text.remove_prefix(std::min(comma + 1, text.size()));
    }
    return sizes;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string_view> args(argv + 1, argv + argc);
    if (args.size() == 4 && args[0] == "--measure") {
        return Measure(args[1], std::stoul(std::string(args[2])), std::stoi(std::string(args[3])));
    }
    std::vector<size_t> sizes = {1000, 20000, 100000};
    int repeat = 5;
    for (size_t i = 0; i + 1 < args.size(); ++i) {
        if (args[i] == "--sizes")
            sizes = ParseSizes(args[++i]);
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
    std::printf("catalogue load floor: Base64 decode + gzip inflate + JSON parse into the document, no records\n");
    std::printf(
        "times in ms, best of %d runs (3 at 100,000); cold = the first run; MB = 10^6 bytes; us/prod and MB/s of JSON "
        "from the best\n",
        repeat);
    std::printf("%9s %9s %8s %9s %9s %9s %9s %9s %9s %8s %9s %s\n", "products", "json MB", "wire MB", "decode",
                "inflate", "parse", "floor", "cold", "us/prod", "MB/s", "peak MB", "records");
    int failures = 0;
    for (size_t n : sizes) {
        bench::CatalogueShape shape;
        shape.products = n;
        auto catalogue = bench::GenerateCatalogue(shape);
        fs::path file = folder / (std::to_string(n) + ".answer");
        std::ofstream(file, std::ios::binary) << sim::wire::EncodeCatalogueAnswer(catalogue.json);
        catalogue = {};
        failures += RunChild(argv[0], file, n, n >= 100000 ? std::min(repeat, 3) : repeat) != 0;
        fs::remove(file);
    }
    fs::remove_all(folder);
    return failures == 0 ? 0 : 1;
}
