#pragma once

// The one guarded call. Component callbacks, posted work, timed calls, tweens and handlers run through it,
// so that one that throws (a std::exception or anything else) stops only itself, as an engine does: the
// failure is logged as an error, "<what> failed: <message>", and the caller goes on. Any thread.

#include "engine/Log.h"

#include <exception>
#include <string>
#include <string_view>
#include <utility>

namespace engine {

class Object;

// True when `call` returned normally.
template <class F>
bool GuardedCall(std::string_view what, const Object* context, F&& call) {
    try {
        std::forward<F>(call)();
        return true;
    } catch (const std::exception& e) {
        PlatformLog::Error(std::string(what) + " failed: " + e.what(), context);
    } catch (...) {
        PlatformLog::Error(std::string(what) + " failed", context);
    }
    return false;
}

}  // namespace engine
