/*
 * Keeps one connection to the room hub, turns the hub's messages into events for the rest of the
 * program, and sends this phone's requests back as named calls. Setup builds the connection and
 * its handlers, StartConnect opens it, and the connected handler then fetches this phone's
 * connection id and starts the ping loop. Room membership lives in currentRoomNumber: RoomGuard
 * sets it when a session starts, the room calls send it along, and leaving or losing the
 * connection clears it. Delayed steps and call completions check a shared alive flag, so they do
 * nothing once the component is gone.
 */
#include "multiuser/Signaling.h"

#include "ar/RoomController.h"
#include "catalogue/ApiV2.h"
#include "catalogue/WebAPI.h"
#include "core/TilkController.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/StaticResets.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "multiuser/MultiZelto.h"
#include "multiuser/MultiZeltoTransformable.h"
#include "placement/ExternalAssetController.h"
#include "placement/ProductObjectContainer.h"
#include "platform/HubProtocol.h"

#include <random>

PLATFORM_JSON_INSTANTIATE(zelto::Signaling::Room);
PLATFORM_JSON_INSTANTIATE(zelto::Signaling::MultiZeltoProduct);

namespace zelto {

namespace {

// Call arguments travel as JSON text, so a string must be quoted here first, while a number can go
// as plain digits.
std::string Quote(std::string_view text) {
    return platform::hub::Quote(text);
}

// A failed call and an answer that is not a boolean both count as false, so callers cannot tell a
// refusal from a failure through this helper.
bool ReadBool(const engine::Result<std::string>& result) {
    if (!result) return false;
    return platform::FromJson<bool>(*result).value_or(false);
}

[[maybe_unused]] const bool kStaticsReset =
    engine::StaticResets::Add([] { Signaling::NOT_FOUND_GLOBAL_PRODUCT_ID.clear(); });

}  // namespace

// ---- Records ----

std::string Signaling::MapList::GetString() const {
    // The pieces are joined with nothing between them, which makes this the inverse of Cut; their
    // order in the list matters.
    std::string out;
    for (const auto& piece : list) out += piece;
    return out;
}

// Every piece but the last has exactly kMapPieceLength bytes: a text of two lengths plus one byte
// gives three pieces, the last of one byte. Empty text gives an empty list. The cut counts bytes,
// not characters, so a single piece need not be valid text by itself.
Signaling::MapList Signaling::MapList::Cut(std::string_view text) {
    MapList out;
    for (size_t at = 0; at < text.size(); at += kMapPieceLength)
        out.list.emplace_back(text.substr(at, kMapPieceLength));
    return out;
}

// Accepts 32 hex digits, or 36 characters with dashes at 8, 13, 18 and 23, either of them inside a
// matching pair of braces or parentheses. A braced id of 38 characters is trimmed to 36 and then
// checked; one that opens with a brace and closes with a parenthesis stays at 38 and is refused.
bool Signaling::IsGuid(std::string_view key) {
    if (key.size() >= 2 && ((key.front() == '{' && key.back() == '}') || (key.front() == '(' && key.back() == ')')))
        key = key.substr(1, key.size() - 2);
    // The cast matters because isxdigit is undefined for negative values, which a plain char above
    // 127 can have.
    auto hex = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
    if (key.size() == 32) return std::all_of(key.begin(), key.end(), hex);
    if (key.size() != 36) return false;
    for (size_t i = 0; i < key.size(); ++i) {
        bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? key[i] != '-' : !hex(key[i])) return false;
    }
    return true;
}

std::string Signaling::NewGuid() {
    // One generator per thread, seeded once, so concurrent callers share no state and need no
    // lock.
    static thread_local std::mt19937_64 random{std::random_device{}()};
    uint64_t a = random(), b = random();
    // Clears bits 12 to 15 and sets them to 4; they print as the first digit of the third group.
    a = (a & 0xFFFFFFFFFFFF0FFFull) | 0x0000000000004000ull;  // version 4
    // Forces the top two bits to 10, so the fourth group starts with 8, 9, a or b. A drawn top
    // digit of f becomes 3 under the mask and then b.
    b = (b & 0x3FFFFFFFFFFFFFFFull) | 0x8000000000000000ull;  // variant 1
    // 32 digits, four dashes and the terminating zero make 37.
    char text[37];
    std::snprintf(text, sizeof text, "%08x-%04x-%04x-%04x-%012llx", static_cast<unsigned>(a >> 32),
                  static_cast<unsigned>((a >> 16) & 0xFFFF), static_cast<unsigned>(a & 0xFFFF),
                  static_cast<unsigned>(b >> 48), static_cast<unsigned long long>(b & 0xFFFFFFFFFFFFull));
    return text;
}

// ---- Life ----

Signaling::Signaling() : timers_(engine::Engine::Current().sharedTimers()) {}

// Closures hold their own copy of the shared flag, so they can still read it after this object has
// been freed.
Signaling::~Signaling() {
    *alive_ = false;
}

void Signaling::Awake() {
    instance = this;
    connections_ += ApiV2::OnDownloadFinished.Subscribe([this](bool success) {
        // A failed download leaves the previous address in place. While the address is empty,
        // Setup reports failure instead of building a connection.
        if (!success) return;
        auto* api = WebAPI::Instance().api.get();
        if (api && api->Settings()) WEBSOCKET_SERVER = api->Settings()->MultizeltoSignalingServer;
    });
    // Subscribed at creation, so the guard runs before the handlers of components that start later.
    connections_ += OnStartNewSession.Subscribe([this](const Room& room) { RoomGuard(room); });
}

void Signaling::OnDestroy() {
    *alive_ = false;
    doPingLoop = false;
    timers_->CancelOwner(this);
    connections_.Clear();
    connection.reset();
    // Another component may have taken the static pointer in its own Awake; that one must stay
    // registered.
    if (instance == this) instance = nullptr;
}

void Signaling::OnApplicationQuit() {
    if (connection) connection->Stop();
    initialized = false;
    doPingLoop = false;
}

void Signaling::Update() {
    // The state is polled once a frame, so several changes within one frame are logged as a single
    // step from the first state to the last.
    if (connection && connection->State() != lastState) {
        engine::PlatformLog::Log(std::string("Connection state changed from ") + platform::ToString(lastState) +
                                 " to " + platform::ToString(connection->State()));
        engine::PlatformLog::Log("With state change the connection id is " + signalRConnectionId_);
        lastState = connection->State();
    }
    // Counts the time since the last completed ping; Ping and the ping's completion set it back to
    // zero, and PingLoopStep compares it with the limit.
    if (doPingLoop) timespan = timespan.load() + static_cast<float>(engine::Time::deltaTime());
}

void Signaling::Queue(std::function<void()> step, int delayMilliseconds) {
    auto guarded = [alive = alive_, step = std::move(step)] {
        if (*alive) step();
    };
    // The shared action queue is preferred. Without its controller, a delayed step becomes a timer
    // owned by this component, which OnDestroy cancels, and an immediate one is posted to the main
    // thread.
    if (auto* hub = TilkController::instance) {
        if (delayMilliseconds > 0) return hub->AddAction(std::move(guarded), delayMilliseconds);
        return hub->AddAction(std::move(guarded));
    }
    if (delayMilliseconds > 0) {
        timers_->After(delayMilliseconds / 1000.0, std::move(guarded), this);
        return;
    }
    engine::MainThread::Post(std::move(guarded));
}

void Signaling::Call(const std::string& method, std::vector<std::string> arguments,
                     std::function<void(engine::Result<std::string>)> completion) {
    // With no connection the completion still runs, with an error, but through Queue, so it never
    // runs inside the caller's own call.
    if (!connection) {
        Queue([completion = std::move(completion)] {
            completion(engine::MakeError(engine::ErrorKind::Invalid, "no hub connection"));
        });
        return;
    }
    connection->Invoke(method, std::move(arguments),
                       [alive = alive_, completion = std::move(completion)](engine::Result<std::string> result) {
                           if (*alive) completion(std::move(result));
                       });
}

// ---- Hub client ----

void Signaling::Setup(std::function<void(bool)> onResult) {
    engine::PlatformLog::Log("Setup");
    // A missing address is turned into the same kind of error as a failed creation, so both end in
    // the one failure branch below.
    auto built = WEBSOCKET_SERVER.empty() ? engine::Result<std::unique_ptr<platform::HubConnection>>(
                                                engine::MakeError(engine::ErrorKind::Invalid, "no signalling address"))
                                          : platform::HubConnection::Create(WEBSOCKET_SERVER + "roomHub/");
    if (!built) {
        engine::PlatformLog::Error("== signal server error: " + built.error().message);
        if (onResult) onResult(false);
        return;
    }
    connection = std::move(*built);
    lastState = platform::HubConnectionState::Initial;
    // Allows one new disconnect event for the new connection; Disconnected sets the flag again.
    disconnectRaised_ = false;
    RegisterHubEvents();
    auto* raw = connection.get();
    raw->OnConnected([this, onResult] {
        engine::PlatformLog::Log("== Singal initialized");
        // Must be set before the id is requested, because UpdateMyConnectionId refuses while it is
        // false.
        initialized = true;
        UpdateMyConnectionId([onResult](bool ok) {
            // The caller of Setup hears first, then the listeners of OnConnected, and those only
            // once the connection id is known.
            if (onResult) onResult(ok);
            if (ok) OnConnected.Raise();
        });
        Ping();
    });
    raw->OnError([this, onResult](const std::string& error) {
        engine::PlatformLog::Log("== signal server error: " + error);
        initialized = false;
        if (onResult) onResult(false);
    });
    raw->OnClosed([this] {
        engine::PlatformLog::Log("== signal server Closed");
        initialized = false;
        doPingLoop = false;
        Disconnected();
    });
}

void Signaling::RegisterHubEvents() {
    // A missing or non-string argument is read as empty text rather than dropping the event.
    auto text = [](const std::vector<std::string>& args, size_t i) {
        return i < args.size() ? platform::FromJson<std::string>(args[i]).value_or("") : std::string();
    };
    // An absent or unreadable room record yields nothing, and the handlers below then raise no
    // event.
    auto room = [](const std::vector<std::string>& args, size_t i) -> std::optional<Room> {
        if (i >= args.size()) return std::nullopt;
        auto read = HubJsonEncoder::Read<Room>(args[i]);
        if (!read) {
            engine::PlatformLog::Error("Signaling: a room record could not be read: " + read.error().message);
            return std::nullopt;
        }
        return std::move(*read);
    };
    connection->On("OnValueChanged", [this, text](const std::vector<std::string>& args) {
        OnHubValueChanged(text(args, 0), text(args, 1));
    });
    connection->On("OnDelete", [this, text](const std::vector<std::string>& args) { DestroyProduct(text(args, 0)); });
    connection->On("OnStartNewSession", [room](const std::vector<std::string>& args) {
        if (auto r = room(args, 0)) OnStartNewSession.Raise(*r);
    });
    connection->On("OnSessionAvailable", [room](const std::vector<std::string>& args) {
        if (auto r = room(args, 0)) OnSessionAvailable.Raise(*r);
    });
    connection->On("OnClientJoined", [room](const std::vector<std::string>& args) {
        if (auto r = room(args, 0)) OnClientJoined.Raise(*r);
    });
    connection->On("OnRoomMemberDisconnected", [room, text](const std::vector<std::string>& args) {
        // This message carries the member's connection id first and the room second, unlike the
        // other room messages.
        if (auto r = room(args, 1)) OnRoomMemberDisconnected.Raise(text(args, 0), *r);
    });
}

void Signaling::OnHubValueChanged(const std::string& key, const std::string& value) {
    // The size check comes before any parsing or listener; a value of exactly the limit still
    // passes.
    if (value.size() > kMaxRoomValueLength) {
        engine::PlatformLog::Warning("Signaling: dropped a room value of " + std::to_string(value.size()) +
                                     " characters under " + key);
        return;
    }
    // Product records are recognised by a GUID key. A key such as flatpack_position fails that
    // test and reaches only the raw event, which is raised for products as well.
    if (canSyncProducts && key.find("armap_") == std::string::npos && IsGuid(key)) SyncProduct(key, value);
    OnRawValueChanged.Raise(key, value);
}

void Signaling::StartConnect() {
    if (connection) connection->Start();
}

void Signaling::UpdateMyConnectionId(std::function<void(bool)> onResult) {
    engine::PlatformLog::Log(std::string("UpdateMyConnectionId and init: ") + (initialized ? "True" : "False"));
    if (!initialized) {
        if (onResult) onResult(false);
        return;
    }
    Call("GetMyConnectionId", {}, [this, onResult](engine::Result<std::string> result) {
        // Carries a call error over into the same result type, so a failed call and an unreadable
        // answer share the branch below.
        auto id = result ? platform::FromJson<std::string>(*result) : engine::Result<std::string>(result.error());
        if (!id) {
            engine::PlatformLog::Log("We got an exception: " + id.error().message);
            if (onResult) onResult(false);
            return;
        }
        signalRConnectionId_ = *id;
        engine::PlatformLog::Log("SignalR connection id: " + signalRConnectionId_);
        if (onResult) onResult(true);
    });
}

bool Signaling::Ping() {
    // A second loop would double the pings, so a running one is kept and the caller gets false.
    if (doPingLoop) {
        engine::PlatformLog::Log("Ping: already running");
        return false;
    }
    doPingLoop = true;
    timespan = 0;
    // A timer of an earlier loop may still be pending when a new one starts. If LeaveRoom stops
    // loop 1 and Ping starts loop 2 before that timer fires, the old step sees 2 instead of 1 and
    // ends.
    uint64_t generation = ++pingGeneration_;
    timers_->After(
        0,
        [this, alive = alive_, generation] {
            if (*alive) PingLoopStep(generation);
        },
        this);
    return true;
}

// One round of the liveness loop. The wait between pings is a timer of the loop rather than a sleeping
// thread, so the pings keep their place on a simulated clock.
void Signaling::PingLoopStep(uint64_t generation) {
    auto end = [this, generation] {
        // An outdated loop must not clear the flag, since it now belongs to the newer loop.
        if (pingGeneration_ == generation) doPingLoop = false;
    };
    if (generation != pingGeneration_ || !doPingLoop || !connection ||
        connection->State() == platform::HubConnectionState::Closed) {
        return end();
    }
    char line[64];
    std::snprintf(line, sizeof line, "Ping difference is %g ", static_cast<double>(timespan.load()));
    engine::PlatformLog::Log(line);
    // Checked once per round, so a silent connection is noticed up to one ping period after the
    // limit has passed.
    if (timespan > pingTimeoutMiliseconds) {
        engine::PlatformLog::Log("Signaling: closing signalR connection because of clientside timeout detected ===");
        connection->Stop();
        Queue([this] {
            Disconnected();
            initialized = false;
            doPingLoop = false;
        });
        return end();
    }
    Call("Ping", {}, [this](engine::Result<std::string>) { timespan = 0; });
    timers_->After(
        pingFrequencyMiliseconds / 1000.0,
        [this, alive = alive_, generation] {
            if (*alive) PingLoopStep(generation);
        },
        this);
}

// A connection that is gone ends the membership of its room: the hub has dropped this phone from it, and
// a kept room id would make the guard turn away every new room.
void Signaling::Disconnected() {
    sceneProducts.clear();
    currentRoomNumber.clear();
    // A client-side time-out and the connection's closed handler can both lead here; the flag lets
    // one of them raise the event. The room and products are cleared before it, so listeners
    // already see no membership.
    if (disconnectRaised_) return;
    disconnectRaised_ = true;
    OnDisconnected.Raise();
}

void Signaling::RoomGuard(const Room& room) {
    // The first room is accepted, and so is a repeat of the current one. A different room while in
    // one is left at the hub at once, and the current id stays.
    if (InRoom() && room.RoomId != currentRoomNumber) {
        Call("Leave", {Quote(room.RoomId)}, [](engine::Result<std::string>) {});
        return;
    }
    currentRoomNumber = room.RoomId;
}

void Signaling::StartNewSessionWith(const std::string& recipientConnectionId, Travlox::ARAPI recipientApi) {
    if (!initialized) return;
    Travlox::ARAPI own = Travlox::Instance ? Travlox::Instance->API : Travlox::ARAPI::ARCore;
    // A world map is chosen only if both phones report ARKit2; ARKit2 here with ARCore there gives
    // a cloud anchor. Without a Travlox instance this phone counts as ARCore.
    HostingType hosting = own == Travlox::ARAPI::ARKit2 && recipientApi == own ? HostingType::ARKIT_AR_WORLD_MAP
                                                                               : HostingType::ARCORE_CLOUD_ANCHOR;
    Call("StartNewSessionWith",
         {Quote(recipientConnectionId), std::to_string(static_cast<int>(hosting)),
          std::to_string(static_cast<int>(own))},
         [](engine::Result<std::string>) {});
}

void Signaling::SetSessionAvailable(const std::string& anchorId, std::function<void()> successCallback) {
    // The callback runs only when the hub answers true. Here, and on failure, nothing is reported
    // back, so a caller that waits needs its own time-out.
    if (!initialized) return;
    engine::PlatformLog::Log("SIGNALING: sending SetSessionAvailable to room " + currentRoomNumber + " with anchorId " +
                             anchorId);
    Call("SetSessionAvailable", {Quote(currentRoomNumber), Quote(anchorId)},
         [successCallback](engine::Result<std::string> result) {
             bool ok = ReadBool(result);
             engine::PlatformLog::Log(std::string("SIGNALING: SetSessionAvailable succeeded: ") +
                                      (ok ? "True" : "False"));
             if (!ok) return engine::PlatformLog::Error("SetSessionAvailable failed, do something about it");
             if (successCallback) successCallback();
         });
}

void Signaling::ClientJoin(std::function<void()> successCallback) {
    if (!initialized) return;
    engine::PlatformLog::Log("Now sending ClientJoin to room " + currentRoomNumber);
    Call("ClientJoin", {Quote(currentRoomNumber)}, [successCallback](engine::Result<std::string> result) {
        if (!result) return;
        engine::PlatformLog::Error(std::string("ClientJoin success: ") + (ReadBool(result) ? "True" : "False"));
        if (successCallback) successCallback();
    });
}

bool Signaling::GetMyRoom(std::function<void(std::optional<Room>)> callback) {
    // False means the callback will not run. Outside a room it runs before this method returns;
    // otherwise it runs later with the hub's answer.
    if (!initialized) return false;
    if (!InRoom()) {
        callback(std::nullopt);
        return true;
    }
    Call("GetRoom", {Quote(currentRoomNumber)}, [callback](engine::Result<std::string> result) {
        // A failed call, a null answer and an unreadable record all reach the callback as no room.
        if (!result || *result == "null") return callback(std::nullopt);
        auto room = HubJsonEncoder::Read<Room>(*result);
        callback(room ? std::optional<Room>(std::move(*room)) : std::nullopt);
    });
    return true;
}

void Signaling::LeaveRoom() {
    engine::PlatformLog::Log("LeaveRoom");
    if (initialized && InRoom() && connection) {
        // The id is copied into the call and the closure before it is cleared below, so OnLeftRoom
        // can still name the room that was left.
        Call("Leave", {Quote(currentRoomNumber)}, [left = currentRoomNumber](engine::Result<std::string> result) {
            // The hub's answer, either way; not a call that the closing connection failed.
            if (result || result.error().kind != engine::ErrorKind::Network) OnLeftRoom.Raise(left);
        });
    }
    // The pending ping timer is not cancelled; its next step sees the flag and ends. The
    // connection itself stays open.
    doPingLoop = false;
    sceneProducts.clear();
    currentRoomNumber.clear();
}

HubTask<bool> Signaling::RawInsertOrUpdate(const std::string& key, const std::string& value) {
    HubTask<bool> task;
    Call("InsertOrUpdate", {Quote(currentRoomNumber), HubJsonEncoder::Write(KeyValuePair{key, value})},
         [task](engine::Result<std::string> result) {
             // A failed call completes the task with its error, while a refusal by the hub
             // completes it with false.
             if (!result) return task.Complete(result.error());
             task.Complete(ReadBool(result));
         });
    return task;
}

HubTask<bool> Signaling::RawDelete(const std::string& key) {
    HubTask<bool> task;
    Call("Delete", {Quote(currentRoomNumber), Quote(key)}, [task](engine::Result<std::string> result) {
        // Same split as in RawInsertOrUpdate: an error for a failed call, false for a refusal.
        if (!result) return task.Complete(result.error());
        task.Complete(ReadBool(result));
    });
    return task;
}

void Signaling::ARkit2ShareFlatpackPosition(const glm::vec3& pos, const glm::quat& rot) {
    (void)RawInsertOrUpdate("flatpack_position", HubJsonEncoder::Write(pos));
    (void)RawInsertOrUpdate("flatpack_rotation", HubJsonEncoder::Write(rot));
}

}  // namespace zelto
