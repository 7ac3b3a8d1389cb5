#pragma once

// The support SDK: it is set up once with the support service's address, application id and client id,
// carries an anonymous identity (a name and an e-mail address) and files tickets. The stand-in installed
// by default records every call and files each ticket as a JSON POST to the service's address followed by
// "/requests", with the application and client ids as headers; its answer comes back on the main thread
// as no error or an error text. An address that is not http(s) files nothing and answers with an error.
// Main thread only.

#include "engine/Event.h"
#include "platform/Json.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct SupportTicket {
    std::string subject;
    std::string description;
    std::string email;
    std::string requesterName;
    std::string requesterEmail;
    std::vector<std::string> tags;

    static constexpr auto fields = std::tuple{Field("subject", &SupportTicket::subject),
                                              Field("description", &SupportTicket::description),
                                              Field("email", &SupportTicket::email),
                                              Field("requesterName", &SupportTicket::requesterName),
                                              Field("requesterEmail", &SupportTicket::requesterEmail),
                                              Field("tags", &SupportTicket::tags)};
};

class SupportService {
public:
    // Called with nothing on success, else the service's error description.
    using Done = std::function<void(std::optional<std::string> error)>;

    virtual ~SupportService() = default;
    virtual void Initialize(const std::string& url, const std::string& appId, const std::string& clientId) = 0;
    virtual bool initialized() const = 0;
    virtual void SetAnonymousIdentity(const std::string& name, const std::string& email) = 0;
    // Filed under the identity set last.
    virtual void CreateRequest(SupportTicket ticket, Done done) = 0;

    static SupportService& Instance();
    static void Install(std::shared_ptr<SupportService> service);
};

class RecordingSupportService : public SupportService {
public:
    void Initialize(const std::string& url, const std::string& appId, const std::string& clientId) override;
    bool initialized() const override { return initialized_; }
    void SetAnonymousIdentity(const std::string& name, const std::string& email) override;
    void CreateRequest(SupportTicket ticket, Done done) override;

    // Every ticket as it is handed over, identity filled in.
    engine::Event<void(const SupportTicket&)> OnRequest;
    const std::vector<SupportTicket>& requests() const { return requests_; }
    int initializeCount() const { return initializeCount_; }

private:
    bool initialized_ = false;
    int initializeCount_ = 0;
    std::string url_, appId_, clientId_;
    std::string name_, email_;
    std::vector<SupportTicket> requests_;
};

}  // namespace platform

PLATFORM_JSON_EXTERN(platform::SupportTicket);
