#pragma once

// The studio's native popup plug-in, reached by static method name with text arguments; its answers come
// back later as messages to the receiver object that the caller names. No such plug-in exists on a
// desktop: the stand-in installed by default records every call, and a test or the simulation answers
// by calling the receiver's answer method itself. Main thread only.

#include "engine/Event.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class NativePopup {
public:
    virtual ~NativePopup() = default;
    // Calls a static method of the plug-in's class; a missing plug-in or method is reported in the result.
    virtual bool CallStatic(std::string_view method, const std::vector<std::string>& args) = 0;

    // The installed plug-in (a recording one unless another was installed).
    static NativePopup& Instance();
    static void Install(std::shared_ptr<NativePopup> popup);
};

class RecordingNativePopup : public NativePopup {
public:
    struct Call {
        std::string method;
        std::vector<std::string> args;
    };
    // Every call as it is made (the simulation's trace shows the dialogs).
    engine::Event<void(const Call&)> OnCall;

    bool CallStatic(std::string_view method, const std::vector<std::string>& args) override;
    const std::vector<Call>& calls() const { return calls_; }
    size_t Count(std::string_view method) const;
    void Clear() { calls_.clear(); }

private:
    std::vector<Call> calls_;
};

}  // namespace platform
