/*
 * Keeps the one installed popup plug-in in a function-local static that starts out as a recorder,
 * which stores calls in order before raising its event.
 */
#include "platform/NativePopup.h"

#include <algorithm>

namespace platform {
namespace {
std::shared_ptr<NativePopup>& Installed() {
    static std::shared_ptr<NativePopup> popup = std::make_shared<RecordingNativePopup>();
    return popup;
}
}  // namespace

NativePopup& NativePopup::Instance() {
    return *Installed();
}

void NativePopup::Install(std::shared_ptr<NativePopup> popup) {
    // Null installs a fresh recorder with an empty call list, so Instance() has an object to
    // dereference.
    Installed() = popup ? std::move(popup) : std::make_shared<RecordingNativePopup>();
}

bool RecordingNativePopup::CallStatic(std::string_view method, const std::vector<std::string>& args) {
    calls_.push_back(Call{std::string(method), args});
    // Taken as a copy because a nested call can make calls_ reallocate.
    Call made = calls_.back();  // a listener may make further calls
    OnCall.Raise(made);
    return true;
}

size_t RecordingNativePopup::Count(std::string_view method) const {
    return std::count_if(calls_.begin(), calls_.end(), [&](const Call& c) { return c.method == method; });
}

}  // namespace platform
