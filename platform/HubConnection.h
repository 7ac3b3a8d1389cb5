#pragma once

// The phone's hub client: one WebSocket connection to a hub speaking the JSON hub protocol (see
// HubProtocol.h), opened straight on the hub's address without a negotiate request, over TLS for "wss"
// (and "https") with the peer's certificate and host name verified. One background thread per
// connection does all the socket work; connection events, hub events and call completions are posted to
// the synchronization context captured at Start, so they arrive on the main thread. Calls are accepted
// from any thread; each call is open work of that context from the call until its completion is posted,
// so a simulated clock holds meanwhile. Every call ends in exactly one completion: the hub's result, the
// hub's error, or an error when the connection is not up or closes first. Nothing is posted once the
// connection object is gone.
//
// The connection sends the protocol's keep-alive when it has sent nothing for a while, and gives up when
// the hub has sent nothing for longer than the server time-out (both real time).

#include "engine/MainThread.h"
#include "engine/Result.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The order is the one the app logs by number.
enum class HubConnectionState { Initial, Authenticating, Negotiating, Connected, Closed };
const char* ToString(HubConnectionState state);

struct HubAddress {
    bool tls = false;
    std::string host;
    std::string port;
    std::string target;  // path and query, starting with "/"
};

// ws, wss, http (as ws) and https (as wss) only.
engine::Result<HubAddress> ParseHubAddress(std::string_view url);

struct HubConnectionOptions {
    std::chrono::milliseconds keepAliveInterval{15'000};
    std::chrono::milliseconds serverTimeout{30'000};
    std::chrono::milliseconds connectTimeout{20'000};
};

class HubConnection {
public:
    using Handler = std::function<void(const std::vector<std::string>& arguments)>;  // JSON texts
    // The result's JSON text ("null" when the hub gave none), or why the call failed.
    using Completion = std::function<void(engine::Result<std::string> result)>;

    static engine::Result<std::unique_ptr<HubConnection>> Create(std::string_view url,
                                                                 HubConnectionOptions options = {});
    ~HubConnection();
    HubConnection(const HubConnection&) = delete;
    HubConnection& operator=(const HubConnection&) = delete;

    // Main thread, before Start. A hub event's target is matched without regard to case.
    void On(std::string target, Handler handler);
    void OnConnected(std::function<void()> handler) { onConnected_ = std::move(handler); }
    void OnError(std::function<void(const std::string& error)> handler) { onError_ = std::move(handler); }
    void OnClosed(std::function<void()> handler) { onClosed_ = std::move(handler); }

    // Main thread: connects; the context of the running engine receives what follows.
    void Start();
    void Start(std::shared_ptr<engine::SyncContext> context);
    // Any thread: closes the connection; OnClosed follows once.
    void Stop();

    HubConnectionState State() const { return state_.load(); }
    const HubAddress& Address() const { return address_; }

    // Any thread. Arguments are JSON texts.
    void Invoke(std::string method, std::vector<std::string> arguments, Completion completion);

    // What the connection's thread has just posted to the main thread: a hub event, or the completion of
    // one of this connection's calls.
    struct Delivered {
        bool event = false;
        std::string name;                                     // the event's target, or the call's method
        const std::vector<std::string>* arguments = nullptr;  // an event's
    };
    // Tooling: runs on the connection's thread right after each delivery is posted, while a completed
    // call still holds its ticket. A simulated peer holds the clock with it until the phone has heard
    // what the peer did. Any thread; replaces the observer before.
    void SetDeliveryObserver(std::function<void(const Delivered&)> observer);

    struct Io;

private:
    HubConnection(HubAddress address, HubConnectionOptions options);

    HubAddress address_;
    HubConnectionOptions options_;
    std::atomic<HubConnectionState> state_{HubConnectionState::Initial};
    std::vector<std::pair<std::string, Handler>> handlers_;
    std::function<void()> onConnected_;
    std::function<void(const std::string&)> onError_;
    std::function<void()> onClosed_;
    std::unique_ptr<Io> io_;
};

}  // namespace platform
