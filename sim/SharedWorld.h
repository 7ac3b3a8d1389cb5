#pragma once

// The simulated world that two phone processes share, served by the back end over HTTP so that a second
// `zelto` process reaches the same nearby radio and cloud-anchor service as the first: SharedWorldService
// is the server's side ("/nearby/..." and "/cloudanchors/..." on the back end's port), RemoteNearbyActivity
// a phone's activity on that radio from another process, and CloudAnchorService's remote form
// (CloudAnchorService::Remote) the same anchors from there. The remote calls are blocking requests of the
// phone's main thread; they are answered at once, on 127.0.0.1 only.

#include "engine/Result.h"
#include "platform/ActivityBridge.h"
#include "sim/CloudAnchorService.h"
#include "sim/HttpServer.h"
#include "sim/NearbyBroker.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace sim {

class SharedWorldService {
public:
    SharedWorldService();

    std::shared_ptr<NearbyBroker> broker() const { return broker_; }
    std::shared_ptr<CloudAnchorService> cloudAnchors() const { return cloud_; }

    // Answers the shared world's paths; nothing for any other path. Server threads.
    std::optional<HttpServerReply> Route(const HttpServerRequest& request);

private:
    HttpServerReply NearbyCall(const HttpServerRequest& request);
    HttpServerReply NearbyMessages(const HttpServerRequest& request);
    HttpServerReply HostAnchor(const HttpServerRequest& request);
    HttpServerReply ResolveAnchor(const HttpServerRequest& request);
    std::shared_ptr<NearbyActivity> Phone(const std::string& uuid, const std::string& name);

    std::shared_ptr<NearbyBroker> broker_;
    std::shared_ptr<CloudAnchorService> cloud_;
    std::mutex mutex_;
    std::map<std::string, std::shared_ptr<NearbyActivity>> phones_;  // remote phones by device id
};

// A blocking POST of a JSON body to 127.0.0.1 through the platform's HTTP client: the answer's body, or
// why there is none. Any thread but one whose engine waits for it.
engine::Result<std::string> PostAndWait(const std::string& url, const std::string& body);

class RemoteNearbyActivity : public platform::ActivityBridge {
public:
    // `backendUrl` is the back end's "http://127.0.0.1:PORT".
    RemoteNearbyActivity(std::string backendUrl, std::string uuid, std::string deviceName);

    std::string Call(const std::string& method, const std::vector<std::string>& arguments) override;
    std::vector<Message> TakeMessages(const std::string& object) override;
    std::string DeviceUniqueIdentifier() const override { return uuid_; }

private:
    std::string url_, uuid_, deviceName_;
};

}  // namespace sim
