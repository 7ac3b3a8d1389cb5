#pragma once

// The app's own Android activity as the engine reaches it: methods called by name with text arguments
// (a bool answers "true" or "false", no result answers empty), messages the activity sends to named
// scene objects (the object's name, the method's name and one text argument), and the platform's
// unique device identifier. The scene component that owns a message's object takes its messages on the
// main thread. The desktop has no activity: the simulation's nearby broker implements it, and tests use
// one of those. Main thread.

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

class ActivityBridge {
public:
    struct Message {
        std::string object;
        std::string method;
        std::string argument;
    };

    virtual ~ActivityBridge() = default;

    virtual std::string Call(const std::string& method, const std::vector<std::string>& arguments) = 0;
    // The messages for `object`, oldest first; each is handed out once.
    virtual std::vector<Message> TakeMessages(const std::string& object) = 0;
    virtual std::string DeviceUniqueIdentifier() const = 0;

    // The activity of this run, or none (a phone without the app's activity).
    static ActivityBridge* Current();
    static std::shared_ptr<ActivityBridge> CurrentShared();
    static void SetCurrent(std::shared_ptr<ActivityBridge> bridge);
};

// An activity that records what the app calls and hands out the messages posted to it: the base of the
// simulation's activities and what tests use. `answer` gives a call's answer (empty without it). Any
// thread.
class RecordingActivity : public ActivityBridge {
public:
    struct CallRecord {
        std::string method;
        std::vector<std::string> arguments;
    };

    explicit RecordingActivity(std::string uuid = "recording-activity") : uuid_(std::move(uuid)) {}

    std::function<std::string(const std::string& method, const std::vector<std::string>& arguments)> answer;

    std::string Call(const std::string& method, const std::vector<std::string>& arguments) override;
    std::vector<Message> TakeMessages(const std::string& object) override;
    std::string DeviceUniqueIdentifier() const override { return uuid_; }

    // A message from the activity to `object`'s `method`.
    void Post(const std::string& object, const std::string& method, const std::string& argument);
    std::vector<CallRecord> calls() const;

private:
    std::string uuid_;
    mutable std::mutex mutex_;
    std::vector<CallRecord> calls_;
    std::vector<Message> inbox_;
};

}  // namespace platform
