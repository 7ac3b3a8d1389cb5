/*
 * Carries a simulated radio and anchor service over HTTP, with both ends of the exchange side by
 * side. On the server, Route picks a handler by path, which reads a JSON record, calls the shared
 * broker or anchor service and writes the answer back. On the phone's side, RemoteNearbyActivity
 * and CloudAnchorService's remote calls build the same records and send them through PostAndWait,
 * which blocks until the answer is there. The records are the contract between the two ends, so a
 * changed field name or meaning affects both.
 */
#include "sim/SharedWorld.h"

#include "platform/HttpClient.h"
#include "platform/Json.h"
#include "platform/JsonGlm.h"

#include <chrono>

namespace sim {
namespace {

// Serves both nearby paths. For messages the method stays empty and the single argument is the
// object's name. The phone's side fills it by position, so the order of the members matters.
struct NearbyCallRecord {
    std::string uuid, name, method;
    std::vector<std::string> arguments;
    static constexpr auto fields =
        std::tuple{platform::Field("uuid", &NearbyCallRecord::uuid), platform::Field("name", &NearbyCallRecord::name),
                   platform::Field("method", &NearbyCallRecord::method),
                   platform::Field("arguments", &NearbyCallRecord::arguments)};
};

struct NearbyMessageRecord {
    std::string object, method, argument;
    static constexpr auto fields = std::tuple{platform::Field("object", &NearbyMessageRecord::object),
                                              platform::Field("method", &NearbyMessageRecord::method),
                                              platform::Field("argument", &NearbyMessageRecord::argument)};
};

struct NearbyMessagesRecord {
    std::vector<NearbyMessageRecord> messages;
    static constexpr auto fields = std::tuple{platform::Field("messages", &NearbyMessagesRecord::messages)};
};

// One shape for requests and answers of both anchor paths: hosting sends the pose, resolving sends
// the id. The state travels as the enum's number, so both processes must number the states alike.
struct AnchorRecord {
    int state = 0;
    std::string id;
    // Tells a missing pose from a real one at the origin, since position and rotation are written
    // either way.
    bool found = false;
    glm::vec3 position{0.f};
    glm::quat rotation{1.f, 0.f, 0.f, 0.f};
    static constexpr auto fields =
        std::tuple{platform::Field("state", &AnchorRecord::state), platform::Field("id", &AnchorRecord::id),
                   platform::Field("found", &AnchorRecord::found), platform::Field("position", &AnchorRecord::position),
                   platform::Field("rotation", &AnchorRecord::rotation)};
};

HttpServerReply Json(const std::string& body) {
    return HttpServerReply::Text(200, body, "application/json");
}

HttpServerReply BadRequest(const std::string& why) {
    return HttpServerReply::Text(400, why);
}

}  // namespace

// Whoever takes broker() or cloudAnchors() shares these objects with the HTTP handlers, so phones
// in this process and remote ones meet in the same world.
SharedWorldService::SharedWorldService()
    : broker_(std::make_shared<NearbyBroker>()), cloud_(std::make_shared<CloudAnchorService>()) {}

std::optional<HttpServerReply> SharedWorldService::Route(const HttpServerRequest& request) {
    // A known path with another method also gives nothing, so the caller treats it like an unknown
    // path.
    if (request.method != "POST") return std::nullopt;
    if (request.path == "/nearby/call") return NearbyCall(request);
    if (request.path == "/nearby/messages") return NearbyMessages(request);
    if (request.path == "/cloudanchors/host") return HostAnchor(request);
    if (request.path == "/cloudanchors/resolve") return ResolveAnchor(request);
    return std::nullopt;
}

// A phone joins the radio with its first request, whichever path that takes; the name sent then is
// the one used, and later names are ignored.
std::shared_ptr<NearbyActivity> SharedWorldService::Phone(const std::string& uuid, const std::string& name) {
    // Held over both lookup and join, so that two server threads cannot join the same phone twice.
    // It is released on return, before the activity is used.
    std::lock_guard lock(mutex_);
    auto& phone = phones_[uuid];
    if (!phone) phone = broker_->Join(uuid, name);
    return phone;
}

HttpServerReply SharedWorldService::NearbyCall(const HttpServerRequest& request) {
    auto call = platform::FromJson<NearbyCallRecord>(request.body);
    if (!call || call->uuid.empty() || call->method.empty()) return BadRequest("a call names a phone and a method");
    // The answer goes out as plain text, not JSON, because RemoteNearbyActivity::Call hands the
    // body on unchanged.
    return HttpServerReply::Text(200, Phone(call->uuid, call->name)->Call(call->method, call->arguments));
}

HttpServerReply SharedWorldService::NearbyMessages(const HttpServerRequest& request) {
    auto call = platform::FromJson<NearbyCallRecord>(request.body);
    // The method is not tested here, since the phone's side leaves it empty for this path.
    if (!call || call->uuid.empty() || call->arguments.size() != 1) return BadRequest("messages for one object");
    NearbyMessagesRecord out;
    for (auto& m : Phone(call->uuid, call->name)->TakeMessages(call->arguments[0]))
        out.messages.push_back({m.object, m.method, m.argument});
    return Json(platform::ToJson(out));
}

HttpServerReply SharedWorldService::HostAnchor(const HttpServerRequest& request) {
    auto pose = platform::FromJson<AnchorRecord>(request.body);
    if (!pose) return BadRequest("an anchor's pose");
    // A failed hosting is still answered with status 200: the service's state goes in the body,
    // and 400 is kept for bodies that cannot be read.
    auto [state, id] = cloud_->Host({pose->position, pose->rotation});
    AnchorRecord out;
    out.state = static_cast<int>(state);
    out.id = id;
    return Json(platform::ToJson(out));
}

HttpServerReply SharedWorldService::ResolveAnchor(const HttpServerRequest& request) {
    auto asked = platform::FromJson<AnchorRecord>(request.body);
    if (!asked) return BadRequest("an anchor's id");
    auto [state, pose] = cloud_->Resolve(asked->id);
    AnchorRecord out;
    out.state = static_cast<int>(state);
    out.id = asked->id;
    // The commas put all three assignments under the one condition; without a pose the record
    // keeps its defaults and found stays false.
    if (pose) out.found = true, out.position = pose->position, out.rotation = pose->rotation;
    return Json(platform::ToJson(out));
}

engine::Result<std::string> PostAndWait(const std::string& url, const std::string& body) {
    // A context of its own, so the engine's clock is not involved and the answer can be read here.
    auto context = std::make_shared<engine::SyncContext>();
    auto request = platform::HttpRequest::Create(platform::HttpMethod::Post, url);
    request->SetHeader("Content-Type", "application/json");
    request->SetRawBody(body);
    request->SetTimeout(std::chrono::seconds(10));
    request->Send(context);
    // Waits five seconds longer than the request's own limit of ten, so that a silent back end
    // ends as the request's timeout.
    context->WaitIdle(std::chrono::seconds(15));
    context->Drain();
    const auto& response = request->Response();
    // No response at all and a response with a failing status are both Network errors; the text
    // after the address tells them apart.
    if (!response) return engine::MakeError(engine::ErrorKind::Network, url + ": " + request->ErrorText());
    if (!response->IsSuccess())
        return engine::MakeError(engine::ErrorKind::Network, url + ": status " + std::to_string(response->statusCode));
    return response->BodyText();
}

RemoteNearbyActivity::RemoteNearbyActivity(std::string backendUrl, std::string uuid, std::string deviceName)
    : url_(std::move(backendUrl)), uuid_(std::move(uuid)), deviceName_(std::move(deviceName)) {}

// The two questions about the phone itself are answered here without a request. The interface
// returns a plain string, so a failed request looks like an empty answer.
std::string RemoteNearbyActivity::Call(const std::string& method, const std::vector<std::string>& arguments) {
    if (method == "CheckBluetooth") return "true";
    if (method == "GetDeviceName") return deviceName_;
    auto answer =
        PostAndWait(url_ + "/nearby/call", platform::ToJson(NearbyCallRecord{uuid_, deviceName_, method, arguments}));
    return answer ? *answer : std::string();
}

std::vector<platform::ActivityBridge::Message> RemoteNearbyActivity::TakeMessages(const std::string& object) {
    // The object goes as the sole argument, which is what NearbyMessages requires.
    auto answer =
        PostAndWait(url_ + "/nearby/messages", platform::ToJson(NearbyCallRecord{uuid_, deviceName_, "", {object}}));
    std::vector<Message> out;
    // A failed request or an unreadable answer gives an empty list, the same as no messages.
    if (!answer) return out;
    auto read = platform::FromJson<NearbyMessagesRecord>(*answer);
    if (!read) return out;
    for (auto& m : read->messages) out.push_back({m.object, m.method, m.argument});
    return out;
}

std::shared_ptr<CloudAnchorService> CloudAnchorService::Remote(std::string backendUrl) {
    auto service = std::make_shared<CloudAnchorService>();
    // The paths are appended as "/cloudanchors/...", so the address is given without a slash at
    // its end.
    service->remote_ = std::move(backendUrl);
    return service;
}

std::pair<platform::ARCloudAnchorState, std::string> CloudAnchorService::HostRemote(const platform::ARPose& pose) {
    AnchorRecord asked;
    asked.position = pose.position;
    asked.rotation = pose.rotation;
    auto answer = PostAndWait(remote_ + "/cloudanchors/host", platform::ToJson(asked));
    // The error is wrapped as a Result of the record so that both branches have one type; a failed
    // request and an unreadable answer then share the test below.
    auto read = answer ? platform::FromJson<AnchorRecord>(*answer) : engine::Result<AnchorRecord>(answer.error());
    if (!read) return {platform::ARCloudAnchorState::ErrorServiceUnavailable, std::string()};
    return {static_cast<platform::ARCloudAnchorState>(read->state), read->id};
}

std::pair<platform::ARCloudAnchorState, std::optional<platform::ARPose>> CloudAnchorService::ResolveRemote(
    const std::string& cloudId) const {
    AnchorRecord asked;
    asked.id = cloudId;
    auto answer = PostAndWait(remote_ + "/cloudanchors/resolve", platform::ToJson(asked));
    auto read = answer ? platform::FromJson<AnchorRecord>(*answer) : engine::Result<AnchorRecord>(answer.error());
    if (!read) return {platform::ARCloudAnchorState::ErrorServiceUnavailable, std::nullopt};
    std::optional<platform::ARPose> pose;
    // The pose is taken only when found is set; otherwise the default at the origin would pass for
    // a resolved anchor.
    if (read->found) pose = platform::ARPose{read->position, read->rotation};
    return {static_cast<platform::ARCloudAnchorState>(read->state), pose};
}

}  // namespace sim
