/*
 * Hands each log entry to the registered sinks on the thread that calls Write. One mutex guards
 * both the list and the id counter and stays held while the sinks run, so entries arrive whole,
 * one after another, with sinks called in the order they were added.
 */
#include "engine/Log.h"

#include "engine/Object.h"

#include <mutex>
#include <vector>

namespace engine::PlatformLog {
namespace {

struct Sinks {
    std::mutex mutex;
    std::vector<std::pair<int, Sink>> list;
    int nextId = 1;
};

Sinks& sinks() {
    // Built on first use, so logging works even from another file's static initialiser.
    static Sinks s;
    return s;
}

}  // namespace

void Write(LogType type, std::string_view message, const Object* context) {
    LogEntry entry{type, std::string(message), context ? context->name() : std::string()};
    auto& s = sinks();
    std::lock_guard lock(s.mutex);
    for (auto& [id, sink] : s.list) sink(entry);
}

int AddSink(Sink sink) {
    auto& s = sinks();
    std::lock_guard lock(s.mutex);
    int id = s.nextId++;
    s.list.emplace_back(id, std::move(sink));
    return id;
}

void RemoveSink(int id) {
    auto& s = sinks();
    std::lock_guard lock(s.mutex);
    // Ids are not reused, so an old or unknown one removes nothing.
    std::erase_if(s.list, [id](const auto& p) { return p.first == id; });
}

const char* ToString(LogType type) {
    switch (type) {
        case LogType::Log:
            return "info";
        case LogType::Warning:
            return "warning";
        case LogType::Error:
            return "error";
    }
    return "info";
}

}  // namespace engine::PlatformLog
