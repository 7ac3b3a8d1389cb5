#pragma once

// The phone's client of the signalling hub: one hub connection (platform::HubConnection), the own
// connection id, the liveness pings, the room this phone is in with its key/value store, and the hub's
// events turned into static events of this class. The room store mirrors placed products: every product
// is one room value under its GUID (see MultiZeltoProduct), and the mirror map links room keys to the
// products on this phone. The world-map calls (REST beside the hub, and pieces in the room) live here too.
// A scene component and singleton; main thread, except that the hub calls themselves may be made from
// any thread. Log lines go to the platform log in every build.

#include "ar/Travlox.h"
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/Result.h"
#include "engine/Timers.h"
#include "platform/HubConnection.h"
#include "platform/Json.h"
#include "platform/JsonGlm.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zelto {

class MultiZeltoTransformable;

// The result of one hub call, completed on the main thread. Main thread only.
template <class T>
class HubTask {
public:
    HubTask() : state_(std::make_shared<State>()) {}

    bool Done() const { return state_->result.has_value(); }
    // The outcome once done.
    const engine::Result<T>& Result() const { return *state_->result; }
    // Runs `then` when done (at once when it is already).
    void Then(std::function<void(const engine::Result<T>&)> then) const {
        if (Done()) return then(*state_->result);
        state_->then.push_back(std::move(then));
    }
    void Complete(engine::Result<T> result) const {
        if (Done()) return;
        state_->result = std::move(result);
        auto then = std::move(state_->then);
        for (auto& f : then) f(*state_->result);
    }

private:
    struct State {
        std::optional<engine::Result<T>> result;
        std::vector<std::function<void(const engine::Result<T>&)>> then;
    };
    std::shared_ptr<State> state_;
};

class Signaling : public engine::Behaviour {
    ENGINE_COMPONENT(Signaling)

public:
    enum class RoomState { HOST_JOINED = 0, SESSION_AVAILABLE = 1, CLIENT_JOINED = 2 };
    enum class HostingType { ARCORE_CLOUD_ANCHOR = 0, ARKIT_AR_WORLD_MAP = 1 };

    // The hub's record of a room.
    struct Room {
        std::string RoomId;
        std::string HostId;
        std::string ClientId;
        std::string CloudAnchorId;
        RoomState State = RoomState::HOST_JOINED;
        std::string CreatedDate;  // ISO 8601, as the hub wrote it
        HostingType AnchorHostingType = HostingType::ARCORE_CLOUD_ANCHOR;
        std::map<std::string, std::string> Values;

        static constexpr auto fields = std::tuple{platform::Field("RoomId", &Room::RoomId),
                                                  platform::Field("HostId", &Room::HostId),
                                                  platform::Field("ClientId", &Room::ClientId),
                                                  platform::Field("CloudAnchorId", &Room::CloudAnchorId),
                                                  platform::Field("State", &Room::State),
                                                  platform::Field("CreatedDate", &Room::CreatedDate),
                                                  platform::Field("AnchorHostingType", &Room::AnchorHostingType),
                                                  platform::Field("Values", &Room::Values)};
    };

    // The room value of one placed product: its room key, global product id, and pose relative to the
    // shared anchor (position in metres, Euler angles in degrees).
    struct MultiZeltoProduct {
        std::string uid;
        std::string gid;
        glm::vec3 pra{0.f};
        glm::vec3 rra{0.f};
        int idx = 0;

        bool IsNull() const { return uid.empty(); }
        static constexpr auto fields =
            std::tuple{platform::Field("uid", &MultiZeltoProduct::uid), platform::Field("gid", &MultiZeltoProduct::gid),
                       platform::Field("pra", &MultiZeltoProduct::pra), platform::Field("rra", &MultiZeltoProduct::rra),
                       platform::Field("idx", &MultiZeltoProduct::idx)};
    };

    struct KeyValuePair {
        std::string Key;
        std::string Value;
        static constexpr auto fields =
            std::tuple{platform::Field("Key", &KeyValuePair::Key), platform::Field("Value", &KeyValuePair::Value)};
    };

    // The JSON of every hub message and room value: compact text, members by field name, read back with
    // names in any case.
    struct HubJsonEncoder {
        static constexpr const char* Name = "json";
        template <class T>
        static std::string Write(const T& value) {
            return platform::ToJson(value);
        }
        template <class T>
        static engine::Result<T> Read(std::string_view json) {
            return platform::FromJson<T>(json);
        }
    };

    // The world-map pieces of a room, in index order.
    struct MapList {
        std::vector<std::string> list;
        std::string GetString() const;
        // Cuts a text into pieces of kMapPieceLength characters (the last one shorter).
        static MapList Cut(std::string_view text);
    };

    using ProductMap = std::map<std::string, std::optional<MultiZeltoProduct>>;
    using ValueMap = std::map<std::string, std::string>;

    static constexpr size_t kMapPieceLength = 16384;
    // Bounds on what peers write into a room: one value, and the pieces one world map may have.
    static constexpr size_t kMaxRoomValueLength = 64 * 1024;
    static constexpr int kMaxMapPieces = 1024;

    static inline Signaling* instance = nullptr;
    // The catalogue product placed for a record whose global id this phone's catalogue lacks (a
    // deployment setting).
    static inline std::string NOT_FOUND_GLOBAL_PRODUCT_ID;

    std::string currentRoomNumber;
    std::map<std::string, engine::Ref<MultiZeltoTransformable>> sceneProducts;
    std::atomic<bool> doPingLoop{false};
    int pingFrequencyMiliseconds = 2000;
    float pingTimeoutMiliseconds = 8;  // compared with seconds: 8 s
    bool initialized = false;
    bool canSyncProducts = false;
    std::string WEBSOCKET_SERVER;
    std::unique_ptr<platform::HubConnection> connection;
    platform::HubConnectionState lastState = platform::HubConnectionState::Initial;
    std::atomic<float> timespan{0.f};

    static inline engine::Event<void()> OnConnected;
    static inline engine::Event<void()> OnDisconnected;
    static inline engine::Event<void(const Room&)> OnStartNewSession;
    static inline engine::Event<void(const Room&)> OnSessionAvailable;
    static inline engine::Event<void(const Room&)> OnClientJoined;
    static inline engine::Event<void(const std::string&, const Room&)> OnRoomMemberDisconnected;
    static inline engine::Event<void(const std::string&, const std::string&)> OnRawValueChanged;
    static inline engine::Event<void(const std::string&)> OnLeftRoom;

    Signaling();
    ~Signaling() override;

    void Awake() override;
    void Update() override;
    void OnApplicationQuit() override;
    void OnDestroy() override;

    bool InRoom() const { return !currentRoomNumber.empty(); }
    const std::string& RoomId() const { return currentRoomNumber; }
    const std::string& SignalRConnectionId() const { return signalRConnectionId_; }
    void SetSignalRConnectionId(std::string id) { signalRConnectionId_ = std::move(id); }
    platform::HubConnection* Connection() const { return connection.get(); }

    // ---- Hub client ----
    void Setup(std::function<void(bool)> onResult);
    void StartConnect();
    void UpdateMyConnectionId(std::function<void(bool)> onResult);
    bool Ping();
    void StartNewSessionWith(const std::string& recipientConnectionId, Travlox::ARAPI recipientApi);
    void SetSessionAvailable(const std::string& anchorId, std::function<void()> successCallback);
    void ClientJoin(std::function<void()> successCallback);
    bool GetMyRoom(std::function<void(std::optional<Room>)> callback);
    void LeaveRoom();
    HubTask<bool> RawInsertOrUpdate(const std::string& key, const std::string& value);
    HubTask<bool> RawDelete(const std::string& key);
    void ARkit2ShareFlatpackPosition(const glm::vec3& pos, const glm::quat& rot);

    // ---- Room store and product mirroring ----
    void MultiZeltoTransformableChanged(const std::string& uniqueId, const std::string& globalProductId,
                                        const engine::Transform& _transform, MultiZeltoTransformable* t, int idx);
    void MultiZeltoTransformableDestroyed(const std::string& uniqueId);
    void ResyncRoom();
    static HubTask<ProductMap> GetRoomValues(const std::string& roomNumber);
    HubTask<ProductMap> multiZeltoProducts();
    static HubTask<ValueMap> GetRoomDictValues(const std::string& roomNumber);
    HubTask<ValueMap> multiZeltoDictProducts();
    void SyncRoomProducts(const ProductMap& dict);
    void SyncProduct(const std::string& uniqueId, const MultiZeltoProduct& prod);
    void SyncProduct(const std::string& uniqueId, const std::string& jsonMultizeltoProduct);
    void CreateProduct(const MultiZeltoProduct& p);
    void UpdateProduct(const MultiZeltoProduct& product);
    void DestroyProduct(const std::string& uniqueId);

    // ---- World map ----
    void AddARMap(const std::string& data, std::function<void(bool)> onResult);
    void GetARMap(std::function<void(bool, const std::string&)> onResult);
    void AddARMap(const MapList& data, std::function<void(bool)> onResult);
    void GetARMap(std::function<void(std::optional<MapList>)> onResult);

    // A key of a product value: a GUID in one of its usual textual forms.
    static bool IsGuid(std::string_view key);
    // A world-map piece's key, "armap_INDEX_COUNT...": its index and the count of pieces; none for another
    // key or numbers out of bounds (a peer writes them).
    static std::optional<std::pair<int, int>> ReadMapPieceKey(std::string_view key);
    // A new random GUID, lower case, 8-4-4-4-12.
    static std::string NewGuid();

private:
    // The hub call with its arguments' JSON texts; the completion runs on the main thread.
    void Call(const std::string& method, std::vector<std::string> arguments,
              std::function<void(engine::Result<std::string>)> completion);
    void RegisterHubEvents();
    void RoomGuard(const Room& room);
    void PingLoopStep(uint64_t generation);
    void Disconnected();
    void Queue(std::function<void()> step, int delayMilliseconds = 0);
    void OnHubValueChanged(const std::string& key, const std::string& value);
    std::string WorldMapUrl() const;

    std::string signalRConnectionId_;
    std::atomic<uint64_t> pingGeneration_{0};
    bool disconnectRaised_ = false;  // once per connection
    engine::ConnectionSet connections_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::shared_ptr<engine::Timers> timers_;
};

}  // namespace zelto

PLATFORM_JSON_EXTERN(zelto::Signaling::Room);
PLATFORM_JSON_EXTERN(zelto::Signaling::MultiZeltoProduct);
