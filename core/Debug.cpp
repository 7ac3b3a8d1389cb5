/*
 * Hands out small loggers that each wrap a plain function pointer. Hand picks between the shared
 * LogNothing and the writer it was given, depending on ShowMessages; LogObject makes the same
 * choice for loggers with a context object. The caller's message is turned into text before the
 * target runs, so a silent logger still pays for that conversion.
 */
#include "core/Debug.h"

#include "engine/Log.h"

#include <atomic>

#ifndef ZELTO_DEBUG_BUILD
// A build that doesn't define the macro gets the silent loggers.
#define ZELTO_DEBUG_BUILD 0
#endif

namespace zelto {
namespace {

void WriteInfo(const std::string& message) {
    engine::PlatformLog::Log(message);
}
void WriteWarning(const std::string& message) {
    engine::PlatformLog::Warning(message);
}
void WriteError(const std::string& message) {
    engine::PlatformLog::Error(message);
}
void WriteInfoObject(const std::string& message, const engine::Object* context) {
    engine::PlatformLog::Log(message, context);
}

// The logger handed out last; kept as the facade always did, though nothing reads it.
std::atomic<Debug::DebugLogger::Target> LogDelegate{nullptr};
// Atomic because loggers may be requested from several threads at once.
std::atomic<Debug::DebugLoggerObject::Target> LogDelegateObject{nullptr};

Debug::DebugLogger Hand(Debug::DebugLogger::Target target) {
    if (!Debug::ShowMessages()) return Debug::LogNothing;
    LogDelegate = target;
    return Debug::DebugLogger(target);
}

}  // namespace

// Constant-initialised through the constexpr constructor, so static initialisers in other source
// files can already use it.
const Debug::DebugLogger Debug::LogNothing{&Debug::Nothing};
const Debug::DebugLoggerObject Debug::LogNothingObject{&Debug::NothingObject};

bool Debug::ShowMessages() {
    static const bool showMessages = ZELTO_DEBUG_BUILD != 0;
    return showMessages;
}

Debug::DebugLogger Debug::Log() {
    return Hand(&WriteInfo);
}
Debug::DebugLogger Debug::LogWarning() {
    return Hand(&WriteWarning);
}
Debug::DebugLogger Debug::LogError() {
    return Hand(&WriteError);
}

Debug::DebugLoggerObject Debug::LogObject() {
    if (!ShowMessages()) return LogNothingObject;
    LogDelegateObject = &WriteInfoObject;
    return DebugLoggerObject(&WriteInfoObject);
}

void Debug::Nothing(const std::string&) {}
void Debug::NothingObject(const std::string&, const engine::Object*) {}

}  // namespace zelto
