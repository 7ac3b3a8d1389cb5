#pragma once

// The simulated signalling hub: a hub of the JSON hub protocol on 127.0.0.1 (a free port unless one is
// given), on the same WebSocket library as the phone's client. It pairs connections into rooms (the one
// that asks becomes the host, the one asked for the guest), keeps each room's key/value store, and sends
// the room events to the room's members; value changes and deletes go to the writer too. Beside the hub
// ("roomHub/") the same port serves the world-map endpoint ("api/WorldMap/" + room id). The hub sends
// its own protocol keep-alive.
//
// Faults can be switched on at any time: a refused handshake, "Ping" left unanswered, error completions
// for chosen methods, a delay before every answer, record member names in camelCase; and, as actions,
// a close with an error and a dropped socket.
//
// One background thread serves everything; the other calls may come from any thread. The hub writes no
// log.

#include <chrono>
#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace sim {

struct HubFaults {
    bool refuseHandshake = false;
    bool silentPing = false;
    std::set<std::string> errorMethods;  // answered with an error completion
    std::chrono::milliseconds delay{0};  // before every answer
    bool camelCase = false;              // record members as "roomId" rather than "RoomId"
    std::optional<int> worldMapStatus;   // every world-map request answered with this status
    bool holdAnswers = false;            // completions wait for FlushHeld
};

struct HubOptions {
    int port = 0;
    std::chrono::milliseconds keepAliveInterval{15'000};
};

struct HubRoom {
    std::string RoomId;
    std::string HostId;
    std::string ClientId;
    std::string CloudAnchorId;
    int State = 0;
    std::string CreatedDate;
    int AnchorHostingType = 0;
    std::map<std::string, std::string> Values;
};

class Hub {
public:
    explicit Hub(HubOptions options = {});
    ~Hub();
    Hub(const Hub&) = delete;
    Hub& operator=(const Hub&) = delete;

    int port() const { return port_; }
    // "http://127.0.0.1:PORT/": the signalling address of the settings.
    std::string BaseUrl() const;

    void SetFaults(HubFaults faults);
    HubFaults Faults() const;

    // Every open connection gets the protocol's close message (with the error when given), then is closed.
    void CloseAll(std::optional<std::string> error = std::nullopt);
    // Every open connection's socket is closed without a word.
    void DropAll();
    // Sends each connection the completions held for it, followed by `extra` (raw protocol text), in one
    // frame.
    void FlushHeld(std::string extra = {});

    size_t Connections() const;
    // Every record the hub received, handshakes included, in arrival order, without separator.
    std::vector<std::string> Received() const;
    std::optional<HubRoom> Room(const std::string& roomId) const;
    std::optional<std::string> WorldMap(const std::string& roomId) const;

    struct Server;

private:
    std::shared_ptr<Server> server_;
    int port_ = 0;
};

}  // namespace sim
