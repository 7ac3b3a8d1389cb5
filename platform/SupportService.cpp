/*
 * Files support tickets over HTTP and keeps a copy of each one. Initialize and
 * SetAnonymousIdentity only store values; CreateRequest reads them at the moment of the call, so
 * both must come before it, and a later change doesn't touch tickets already filed. Instance hands
 * out whatever Install set last, or a recording service made on first use.
 */
#include "platform/SupportService.h"

#include "platform/HttpClient.h"

namespace platform {
namespace {

std::shared_ptr<SupportService>& Installed() {
    static std::shared_ptr<SupportService> service = std::make_shared<RecordingSupportService>();
    return service;
}

bool IsWebAddress(const std::string& url) {
    return url.starts_with("http://") || url.starts_with("https://");
}

}  // namespace

// Don't hold this reference across an Install: the replaced service is destroyed once no other
// shared pointer owns it.
SupportService& SupportService::Instance() {
    return *Installed();
}

void SupportService::Install(std::shared_ptr<SupportService> service) {
    Installed() = service ? std::move(service) : std::make_shared<RecordingSupportService>();
}

void RecordingSupportService::Initialize(const std::string& url, const std::string& appId,
                                         const std::string& clientId) {
    url_ = url;
    appId_ = appId;
    clientId_ = clientId;
    initialized_ = true;
    ++initializeCount_;
}

void RecordingSupportService::SetAnonymousIdentity(const std::string& name, const std::string& email) {
    name_ = name;
    email_ = email;
}

// The ticket is recorded and announced before the set-up check, so listeners see it even when
// nothing can be sent. In that case done runs before this call returns.
void RecordingSupportService::CreateRequest(SupportTicket ticket, Done done) {
    ticket.requesterName = name_;
    ticket.requesterEmail = email_;
    requests_.push_back(ticket);
    OnRequest.Raise(ticket);
    if (!initialized_ || !IsWebAddress(url_)) {
        if (done) done(std::string("the support service is not set up"));
        return;
    }
    // Trailing slashes go first, so a base ending in "/" or "//" still gives a single slash before
    // "requests".
    std::string address = url_;
    while (address.ends_with('/')) address.pop_back();
    auto request = HttpRequest::Create(HttpMethod::Post, address + "/requests", [done](HttpRequest& r) {
        if (!done) return;
        const auto& answer = r.Response();
        if (answer && answer->IsSuccess()) {
            done(std::nullopt);
        } else if (answer) {
            done("the support service answered " + std::to_string(answer->statusCode) + " " + answer->statusText);
        } else {
            done("the support service could not be reached: " + r.ErrorText());
        }
    });
    request->SetHeader("Content-Type", "application/json");
    request->SetHeader("X-Support-App-Id", appId_);
    request->SetHeader("X-Support-Client-Id", clientId_);
    request->SetRawBody(ToJson(ticket));
    request->Send();
}

}  // namespace platform

PLATFORM_JSON_INSTANTIATE(platform::SupportTicket);
