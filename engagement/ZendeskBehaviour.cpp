/*
 * Turns a feedback message into a ticket of the support SDK. Awake reads the deployment resource,
 * splits it through ParseAuth and initializes the SDK, so it has to run before the first
 * CreateRequest. The static Instance is how other code reaches the component. Tags gathers its
 * values from the locale and chat singletons and from the engine at the moment a ticket is filed.
 */
#include "engagement/ZendeskBehaviour.h"

#include "core/Debug.h"
#include "core/StringExtensions.h"
#include "core/TilkController.h"
#include "engagement/ChatController.h"
#include "engine/Application.h"
#include "engine/NetworkReachability.h"
#include "engine/SystemInfo.h"
#include "engine/WallClock.h"
#include "platform/Cipher.h"
#include "platform/SupportService.h"

namespace zelto {

// Surrounding ASCII whitespace is trimmed before decoding, so a trailing newline in the resource
// does no harm. Text that decodes to "u;a;c" gives the parts u, a and c.
std::optional<ZendeskBehaviour::Auth> ZendeskBehaviour::ParseAuth(std::string_view resourceText) {
    auto bytes = platform::Cipher::Base64Decode(StringExtensions::TrimAscii(resourceText));
    if (!bytes) return std::nullopt;
    std::string text = platform::AsText(*bytes);
    std::vector<std::string> parts;
    size_t start = 0;
    // Stops at three parts: "a;b" yields two and is rejected below, while "a;b;c;d" yields a, b
    // and c and drops the rest. Empty parts count, so "a;;c" passes with an empty appId.
    while (parts.size() < 3) {
        size_t end = text.find(';', start);
        parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    if (parts.size() < 3) return std::nullopt;
    return Auth{parts[0], parts[1], parts[2]};
}

void ZendeskBehaviour::Awake() {
    auto text = engine::Resources::LoadText("zendeskauth");
    auto auth = text ? ParseAuth(*text) : std::nullopt;
    // A second component leaves the first one's Instance and SDK set-up alone.
    if (Instance && Instance != this) {
        Debug::LogError()("There must be only one support component.");
        return;
    }
    // Set before the auth check, so a non-null Instance does not tell whether the SDK was
    // configured.
    Instance = this;
    if (!auth) {
        // The resource's content stays out of the log: it is a credential.
        Debug::LogError()(
            "The support service's deployment setting is missing or not three parts: no support "
            "requests can be filed.");
        return;
    }
    url = auth->url;
    appId = auth->appId;
    clientId = auth->clientId;
    platform::SupportService::Instance().Initialize(url, appId, clientId);
}

void ZendeskBehaviour::OnDestroy() {
    // A rejected duplicate being destroyed must not clear the pointer to the live component.
    if (Instance == this) Instance = nullptr;
}

std::string ZendeskBehaviour::NetworkType() {
    switch (engine::Network::internetReachability()) {
        case engine::NetworkReachability::ReachableViaLocalAreaNetwork:
            return "WiFi";
        case engine::NetworkReachability::ReachableViaCarrierDataNetwork:
            return "Carrier";
        default:
            return "UnknownNetwork";
    }
}

std::vector<std::string> ZendeskBehaviour::Tags() {
    // A missing singleton gives an empty tag instead of a shorter list, so the positions of the
    // six tags stay fixed.
    std::string locale = TilkController::instance ? TilkController::instance->Locale() : std::string();
    std::string view = ChatController::instance ? ChatController::instance->TagZendeskTicketView : std::string();
    return {locale,       "Android", view, engine::SystemInfo::deviceModel(), engine::SystemInfo::operatingSystem(),
            NetworkType()};
}

void ZendeskBehaviour::CreateRequest(const std::string& email, const std::string& name, const std::string& message) {
    auto& service = platform::SupportService::Instance();
    // The identity is set before the ticket is filed, so that the request goes out under this name
    // and address.
    service.SetAnonymousIdentity(name, email);
    platform::SupportTicket ticket;
    ticket.description = message;
    ticket.email = email;
    ticket.subject = name;
    ticket.tags = Tags();
    // The callback captures nothing of this component, so an answer that arrives after its
    // destruction is harmless.
    service.CreateRequest(std::move(ticket), [](std::optional<std::string> error) {
        if (error) Debug::LogError()("The support request was not filed: " + *error);
    });
}

void ZendeskDemo::SendRequest() {
    if (!ZendeskBehaviour::Instance) return;
    ZendeskBehaviour::Instance->CreateRequest(
        placeholderEmail, "This is an Android test!",
        "This is an Android test! " + engine::WallClock::FormatNow("%A, %d %B %Y"));
}

}  // namespace zelto
