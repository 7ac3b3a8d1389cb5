#pragma once

// The one guarded call. Component callbacks, posted work, timed calls, tweens and handlers run through it,
// so that one that throws (a std::exception or anything else) stops only itself, as an engine does: the
// failure is logged as an error, "<what> failed: <message>", and the caller goes on. Any thread.

#include "engine/Log.h"

#include <exception>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace engine {

class Object;

// True when `call` returned normally. `what` is a text, or a callable giving one, asked only when the
// call failed: frame callbacks pass here for every behaviour on every frame.
template <class What, class F>
bool GuardedCall(What&& what, const Object* context, F&& call) {
    auto describe = [&]() -> std::string {
        if constexpr (std::is_invocable_v<What&>)
            return std::string(what());
        else
            return std::string(std::string_view(what));
    };
    try {
        std::forward<F>(call)();
        return true;
    } catch (const std::exception& e) {
        PlatformLog::Error(describe() + " failed: " + e.what(), context);
    } catch (...) {
        PlatformLog::Error(describe() + " failed", context);
    }
    return false;
}

}  // namespace engine
