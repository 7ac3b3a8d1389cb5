#pragma once

// The app's log facade. Debug::Log() and its siblings hand back a logger that the caller then calls with the
// message; outside debug builds they hand back a shared do-nothing logger, so nothing is written. Whether
// this is a debug build is decided once, when the class is first used. Any thread.

#include "engine/Object.h"

#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>

namespace zelto {

// Text form of a message of any type, as the loggers write it.
template <class T>
std::string MessageText(const T& message) {
    if constexpr (std::is_convertible_v<const T&, std::string_view>) {
        return std::string(std::string_view(message));
    } else if constexpr (std::is_same_v<T, bool>) {
        return message ? "True" : "False";
    } else {
        std::ostringstream out;
        out << message;
        return out.str();
    }
}

class Debug {
public:
    // A function taking one message.
    class DebugLogger {
    public:
        using Target = void (*)(const std::string& message);
        constexpr explicit DebugLogger(Target target) : target_(target) {}
        template <class T>
        void operator()(const T& message) const {
            target_(MessageText(message));
        }
        Target target() const { return target_; }
        bool operator==(const DebugLogger& other) const { return target_ == other.target_; }

    private:
        Target target_;
    };

    // A function taking a message and the scene object it points to.
    class DebugLoggerObject {
    public:
        using Target = void (*)(const std::string& message, const engine::Object* context);
        constexpr explicit DebugLoggerObject(Target target) : target_(target) {}
        template <class T>
        void operator()(const T& message, const engine::Object* context) const {
            target_(MessageText(message), context);
        }
        template <class T>
        void operator()(const T& message, const engine::Object& context) const {
            target_(MessageText(message), &context);
        }
        Target target() const { return target_; }
        bool operator==(const DebugLoggerObject& other) const { return target_ == other.target_; }

    private:
        Target target_;
    };

    static DebugLogger Log();
    static DebugLogger LogWarning();
    static DebugLogger LogError();
    static DebugLoggerObject LogObject();

    static void Nothing(const std::string& message);
    static void NothingObject(const std::string& message, const engine::Object* context);

    static bool ShowMessages();

    static const DebugLogger LogNothing;
    static const DebugLoggerObject LogNothingObject;
};

}  // namespace zelto
