#pragma once

// Support requests: the feedback form's message, e-mail address and name become one ticket of the
// support SDK, under an anonymous identity with that name and address, tagged with the locale, the
// platform, where the form was opened, the device model, the operating system and the network type.
//
// The SDK's address, application id and client id are deployment data: the resource "zendeskauth",
// Base64 of the UTF-8 text url;appId;clientId. They are never written to the log; a resource with fewer
// than three parts leaves the SDK unconfigured (and logged as such). Scene singleton, main thread.

#include "engine/Component.h"

#include <optional>
#include <string>
#include <vector>

namespace zelto {

class ZendeskBehaviour : public engine::Behaviour {
    ENGINE_COMPONENT(ZendeskBehaviour)

public:
    static inline ZendeskBehaviour* Instance = nullptr;

    std::string url, appId, clientId;

    void Awake() override;
    void OnDestroy() override;

    // Files a ticket; the caller hears nothing of the answer (a failure goes to the log).
    void CreateRequest(const std::string& email, const std::string& name, const std::string& message);

    // The six tags in order, for the network type as the platform reports it now.
    static std::vector<std::string> Tags();
    // "WiFi", "Carrier" or "UnknownNetwork".
    static std::string NetworkType();
    // The three parts of the "zendeskauth" text, or none when it is no Base64 or has fewer than three.
    struct Auth {
        std::string url, appId, clientId;
    };
    static std::optional<Auth> ParseAuth(std::string_view resourceText);
};

// A test ticket; nothing in the app files it.
class ZendeskDemo : public engine::Behaviour {
    ENGINE_COMPONENT(ZendeskDemo)

public:
    std::string placeholderEmail = "test@example.com";
    void SendRequest();
};

}  // namespace zelto
