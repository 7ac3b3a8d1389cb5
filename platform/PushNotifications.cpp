/*
 * Holds the installed push service, a recorder by default, which keeps the latest start, the value
 * of each tag and the opened handler for a later Open().
 */
#include "platform/PushNotifications.h"

namespace platform {
namespace {

std::shared_ptr<PushNotifications>& Installed() {
    static std::shared_ptr<PushNotifications> push = std::make_shared<RecordingPushNotifications>();
    return push;
}

}  // namespace

PushNotifications& PushNotifications::Instance() {
    return *Installed();
}

void PushNotifications::Install(std::shared_ptr<PushNotifications> push) {
    Installed() = push ? std::move(push) : std::make_shared<RecordingPushNotifications>();
}

void RecordingPushNotifications::Start(const std::string& appId, const std::string&, OpenedHandler onOpened) {
    ++startCount_;
    appId_ = appId;
    onOpened_ = std::move(onOpened);
    // Raised last, so a listener already sees the new id and can open a notification through the
    // new handler.
    OnStart.Raise(appId);
}

void RecordingPushNotifications::SendTag(const std::string& key, const std::string& value) {
    tags_[key] = value;
    OnTag.Raise(key, value);
}

}  // namespace platform
