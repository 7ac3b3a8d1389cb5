#pragma once

// The radio between simulated phones in one room: each phone's activity (NearbyActivity) publishes one
// message at a time, and every other phone that listens is told of it as found ("OnFoundDevice" with the
// message) and, when the publisher stops or publishes anew, of the earlier message as lost
// ("OnLostDevice"). A phone that starts listening is told of every message published at that moment.
// Thread-safe: phones may run on threads of their own; each takes its messages on its own main thread.

#include "platform/ActivityBridge.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace sim {

class NearbyBroker;

class NearbyActivity : public platform::ActivityBridge {
public:
    NearbyActivity(std::shared_ptr<NearbyBroker> broker, std::string uuid, std::string deviceName);
    ~NearbyActivity() override;

    bool bluetooth = true;

    std::string Call(const std::string& method, const std::vector<std::string>& arguments) override;
    std::vector<Message> TakeMessages(const std::string& object) override;
    std::string DeviceUniqueIdentifier() const override { return uuid_; }

    // The methods called, in order, each with its arguments.
    std::vector<std::vector<std::string>> calls() const;

private:
    friend class NearbyBroker;
    void Deliver(const std::string& method, const std::string& message);

    std::shared_ptr<NearbyBroker> broker_;
    std::string uuid_, deviceName_;
    mutable std::mutex mutex_;
    std::vector<std::vector<std::string>> calls_;
    std::string object_, foundMethod_, lostMethod_;  // empty while not listening
    std::vector<Message> inbox_;
};

class NearbyBroker : public std::enable_shared_from_this<NearbyBroker> {
public:
    // A new phone's activity in this room.
    std::shared_ptr<NearbyActivity> Join(std::string uuid, std::string deviceName);

private:
    friend class NearbyActivity;
    void Listen(NearbyActivity* phone);
    void Publish(NearbyActivity* phone, const std::string& message);
    void Withdraw(NearbyActivity* phone);
    void Leave(NearbyActivity* phone);
    void Tell(NearbyActivity* except, bool found, const std::string& message);

    std::mutex mutex_;
    std::vector<NearbyActivity*> phones_;
    std::map<NearbyActivity*, std::string> published_;
};

}  // namespace sim
