#pragma once

// The push-notification SDK: started with the push service's application id (and a sender id, none
// here) and a handler for notifications the user opens; it takes tags and the way notifications that
// arrive while the app is in front are shown. Delivery is outside this system, so the stand-in installed
// by default records each call; a test or the simulation may open a notification through it. Main
// thread only.

#include "engine/Event.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace platform {

enum class PushInFocusDisplay { None, InAppAlert, Notification };

class PushNotifications {
public:
    using OpenedHandler = std::function<void(const std::string& payload)>;

    virtual ~PushNotifications() = default;
    virtual void Start(const std::string& appId, const std::string& senderId, OpenedHandler onOpened) = 0;
    virtual void SetInFocusDisplay(PushInFocusDisplay display) = 0;
    virtual void SendTag(const std::string& key, const std::string& value) = 0;

    static PushNotifications& Instance();
    static void Install(std::shared_ptr<PushNotifications> push);
};

class RecordingPushNotifications : public PushNotifications {
public:
    void Start(const std::string& appId, const std::string& senderId, OpenedHandler onOpened) override;
    void SetInFocusDisplay(PushInFocusDisplay display) override { display_ = display; }
    void SendTag(const std::string& key, const std::string& value) override;

    // Raised on Start with the application id, and on each tag.
    engine::Event<void(const std::string& appId)> OnStart;
    engine::Event<void(const std::string& key, const std::string& value)> OnTag;

    int startCount() const { return startCount_; }
    const std::string& appId() const { return appId_; }
    PushInFocusDisplay inFocusDisplay() const { return display_; }
    const std::map<std::string, std::string>& tags() const { return tags_; }
    // The user opens a notification.
    void Open(const std::string& payload) {
        if (onOpened_) onOpened_(payload);
    }

private:
    int startCount_ = 0;
    std::string appId_;
    PushInFocusDisplay display_ = PushInFocusDisplay::InAppAlert;
    std::map<std::string, std::string> tags_;
    OpenedHandler onOpened_;
};

}  // namespace platform
