#pragma once

// The platform log: every line the app writes, from any thread, reaches the sinks registered here.
// The app's Debug facade forwards to it in debug builds; a few lines go straight here in every build.
// Sinks run under the log's lock, so they must be quick and must not log themselves.

#include <functional>
#include <string>
#include <string_view>

namespace engine {

enum class LogType { Log, Warning, Error };

struct LogEntry {
    LogType type = LogType::Log;
    std::string message;
    std::string context;  // name of the scene object the entry points to, if any
};

class Object;

namespace PlatformLog {

using Sink = std::function<void(const LogEntry&)>;

void Write(LogType type, std::string_view message, const Object* context = nullptr);
inline void Log(std::string_view message, const Object* context = nullptr) {
    Write(LogType::Log, message, context);
}
inline void Warning(std::string_view message, const Object* context = nullptr) {
    Write(LogType::Warning, message, context);
}
inline void Error(std::string_view message, const Object* context = nullptr) {
    Write(LogType::Error, message, context);
}

// Returns an id for RemoveSink.
int AddSink(Sink sink);
void RemoveSink(int id);

const char* ToString(LogType type);

}  // namespace PlatformLog
}  // namespace engine
