#pragma once

// A second hub member for tests of the phone's hub client: a bare hub connection to the simulated hub,
// on the running engine's main thread, that can start a session with the phone and write room values.

#include "platform/HubConnection.h"
#include "platform/HubProtocol.h"
#include "sim/Hub.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zelto::test {

class HubPeer {
public:
    explicit HubPeer(sim::Hub& hub) {
        connection = std::move(platform::HubConnection::Create(hub.BaseUrl() + "roomHub/").value());
        connection->OnConnected([this] { connected = true; });
        connection->On("OnStartNewSession", [this](const std::vector<std::string>& args) { rooms.push_back(args[0]); });
        connection->On("OnValueChanged", [this](const std::vector<std::string>& args) {
            values.push_back(platform::FromJson<std::string>(args[0]).value() + "=" +
                             platform::FromJson<std::string>(args[1]).value());
        });
        connection->Start();
    }

    void Call(const std::string& method, std::vector<std::string> arguments) {
        ++calls;
        connection->Invoke(method, std::move(arguments), [this](engine::Result<std::string>) { ++answers; });
    }
    void StartSessionWith(const std::string& phoneId) {
        Call("StartNewSessionWith", {platform::hub::Quote(phoneId), "0", "1"});
    }
    void Write(const std::string& room, const std::string& key, const std::string& value) {
        Call("InsertOrUpdate", {platform::hub::Quote(room), R"({"Key":)" + platform::hub::Quote(key) + R"(,"Value":)" +
                                                                platform::hub::Quote(value) + "}"});
    }
    bool Idle() const { return answers == calls; }

    std::unique_ptr<platform::HubConnection> connection;
    bool connected = false;
    int calls = 0;
    int answers = 0;
    std::vector<std::string> rooms;   // JSON of each announced room
    std::vector<std::string> values;  // "key=value" of each value change
};

// The hub sends a call's room events before its answer, in order on each connection: once a call of the
// phone's own comes back, every event the hub sent the phone before has arrived. The result is the
// predicate to wait on.
inline std::function<bool()> PhoneCaughtUp(platform::HubConnection& phone) {
    auto answered = std::make_shared<bool>(false);
    phone.Invoke("Ping", {}, [answered](engine::Result<std::string>) { *answered = true; });
    return [answered] { return *answered; };
}

}  // namespace zelto::test
