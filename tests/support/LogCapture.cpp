/*
 * Collects log entries through a sink that is registered for the object's lifetime. The sink
 * appends under mutex_, and the readers and Clear take the same lock, so they can run while other
 * threads log.
 */
#include "tests/support/LogCapture.h"

namespace zelto::test {

LogCapture::LogCapture() {
    sink_ = engine::PlatformLog::AddSink([this](const engine::LogEntry& e) {
        std::lock_guard lock(mutex_);
        entries_.push_back(e);
    });
}

// The sink points at this object, so it is removed before the entries and mutex are destroyed.
LogCapture::~LogCapture() {
    engine::PlatformLog::RemoveSink(sink_);
}

std::vector<engine::LogEntry> LogCapture::entries() const {
    std::lock_guard lock(mutex_);
    return entries_;
}

size_t LogCapture::Count(std::string_view text) const {
    std::lock_guard lock(mutex_);
    size_t n = 0;
    // Adds 1 per matching entry, however often the text occurs in it.
    for (auto& e : entries_) n += e.message.find(text) != std::string::npos;
    return n;
}

size_t LogCapture::Count(engine::LogType type, std::string_view text) const {
    std::lock_guard lock(mutex_);
    size_t n = 0;
    // An empty text is found in every message, so by default the type alone decides.
    for (auto& e : entries_) n += e.type == type && e.message.find(text) != std::string::npos;
    return n;
}

void LogCapture::Clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
}

std::string LogCapture::Dump() const {
    std::lock_guard lock(mutex_);
    std::string out;
    for (auto& e : entries_) out += std::string(engine::PlatformLog::ToString(e.type)) + ": " + e.message + "\n";
    return out;
}

}  // namespace zelto::test
