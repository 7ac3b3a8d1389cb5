#pragma once

// The program's trace: one line per happening, with the simulated time `t` and a `kind` ("view", "event",
// "request", "popup", "alert", "sound", "analytics", "room", "log"), as JSON Lines or as aligned text.
// Main thread, except log lines, which may come from any thread and are written under the trace's lock.

#include <cstdint>
#include <functional>
#include <mutex>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace sim {

using TraceValue = std::variant<std::string, double, int64_t, bool>;
using TraceFields = std::vector<std::pair<std::string, TraceValue>>;

class Trace {
public:
    Trace(std::ostream& out, bool pretty) : out_(out), pretty_(pretty) {}

    void Emit(std::string_view kind, const TraceFields& fields);
    void Emit(double t, std::string_view kind, const TraceFields& fields);

    // Called once a line could not be written (the reader is gone), under the trace's lock.
    void OnWriteFailed(std::function<void()> handler) { onWriteFailed_ = std::move(handler); }
    // The text without its rich-text tags ("<color=orange>", "</b>", "<sup>").
    static std::string Plain(std::string_view text);
    // Also hands each printed line, as printed, to `listener` (under the trace's lock, so from the
    // emitting thread); an empty one stops it.
    void SetListener(std::function<void(const std::string& line)> listener);

    size_t count(std::string_view kind) const;
    size_t lines() const;

private:
    std::string JsonLine(double t, std::string_view kind, const TraceFields& fields) const;
    std::string PrettyLine(double t, std::string_view kind, const TraceFields& fields) const;

    std::ostream& out_;
    bool pretty_;
    mutable std::mutex mutex_;
    std::vector<std::pair<std::string, size_t>> counts_;
    size_t lines_ = 0;
    std::function<void()> onWriteFailed_;
    std::function<void(const std::string& line)> listener_;
};

}  // namespace sim
