#include "platform/Parallel.h"

#include <algorithm>
#include <system_error>
#include <thread>
#include <vector>

namespace platform {
namespace {
thread_local bool tParallelReads = false;
}  // namespace

ParallelReadScope::ParallelReadScope() : previous_(tParallelReads) {
    tParallelReads = true;
}

ParallelReadScope::~ParallelReadScope() {
    tParallelReads = previous_;
}

bool ParallelReadScope::Active() {
    return tParallelReads;
}

size_t PartsFor(size_t items, size_t perPart) {
    // More parts than eight gain little: the parts then wait on memory and the allocator, not on compute.
    constexpr size_t kMostParts = 8;
    size_t cores = std::max(1u, std::thread::hardware_concurrency());
    return std::clamp<size_t>(items / std::max<size_t>(perPart, 1), 1, std::min(cores, kMostParts));
}

void RunParts(size_t parts, FunctionRef<void(size_t part)> work) {
    std::vector<std::thread> threads;
    threads.reserve(parts > 0 ? parts - 1 : 0);
    size_t started = 1;
    try {
        for (; started < parts; ++started) threads.emplace_back([&work, part = started] { work(part); });
    } catch (const std::system_error&) {
        // No thread to be had: the parts not started run here, after the first.
    }
    if (parts > 0) work(0);
    for (size_t part = started; part < parts; ++part) work(part);
    for (auto& thread : threads) thread.join();
}

}  // namespace platform
