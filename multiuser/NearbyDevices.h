#pragma once

// Nearby discovery. NearbyDevices is the bridge to the app's Android activity, which owns the radio:
// this phone publishes a small JSON message (its hub connection id, AR platform, device name, market
// locale and device id) and hears the messages of other phones as found and lost. Fresh presence
// messages (at most 10 s old) go through the multi-user UI controller to the found-devices list
// (NearbyDevicesMenu), whose buttons (NearbyDeviceSelector) start a session with that phone or, when its
// market locale differs, open the locale-mismatch view; fresh snapshot messages (at most 15 s old) are
// raised as OnSnapShotReceived. Scene components; main thread (the activity's messages are taken each
// frame).

#include "ar/Travlox.h"
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/GameObject.h"
#include "platform/Json.h"

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace ui {
class ScrollRect;
class Text;
}  // namespace ui

namespace zelto {

class NearbyDevicesMenu;

class NearbyDevices : public engine::Behaviour {
    ENGINE_COMPONENT(NearbyDevices)

public:
    // The discovery message; its members in this order are the JSON object's keys.
    struct Message {
        Travlox::ARAPI SenderAPI = Travlox::ARAPI::None;
        std::optional<std::string> DeviceName;
        std::optional<std::string> SignalRConnectionId;
        std::optional<std::string> Locale;
        std::optional<std::string> Data;       // null in a presence message; a snapshot's Base64 JPEG
        std::optional<std::string> Timestamp;  // UTC, ISO 8601 with up to seven fraction digits and "Z"
        std::optional<std::string> uuid;

        Message() = default;
        // A message of this moment from this device.
        Message(Travlox::ARAPI api, std::string name, std::string connectionId, std::string locale);

        static constexpr auto fields = std::tuple{platform::Field("SenderAPI", &Message::SenderAPI),
                                                  platform::Field("DeviceName", &Message::DeviceName),
                                                  platform::Field("SignalRConnectionId", &Message::SignalRConnectionId),
                                                  platform::Field("Locale", &Message::Locale),
                                                  platform::Field("Data", &Message::Data),
                                                  platform::Field("Timestamp", &Message::Timestamp),
                                                  platform::Field("uuid", &Message::uuid)};
    };

    // A message larger than this (a snapshot's picture included) is not read.
    static constexpr size_t kMaxMessageLength = 4 * 1024 * 1024;
    static constexpr double kPresenceSeconds = 10;
    static constexpr double kSnapshotSeconds = 15;

    static inline NearbyDevices* instance = nullptr;
    static inline engine::Event<void(const std::string&, const std::string&)> OnSnapShotReceived;
    static inline engine::Event<void(bool)> OnBluetoothPermissionCallback;

    std::function<void(const std::string&)> OnFoundDeviceCallback;
    int EditorNumFoundDevices = 4;

    void Awake() override;
    void Update() override;
    void OnApplicationQuit() override;
    void OnDestroy() override;

    bool CheckBluetooth();
    bool CheckConnectivity();
    void StartListening();
    bool StartBroadcasting();
    void PublishImage(const std::string& base64);
    void StopAdvertising();
    void StopListening();
    std::string GetUserName();

    // The activity's messages.
    void OnFoundDevice(const std::string& messageJson);
    void OnLostDevice(const std::string& messageJson);
    void OnNearbyPermission(const std::string&) {}
    void OnBTPermission(const std::string&) {}

    // Made-up found devices, for running without the activity.
    void CreateNearByStub();

    // ISO 8601 in UTC as the message writes it, and back; a malformed text reads as nothing.
    static std::string FormatTimestamp(std::chrono::system_clock::time_point t);
    static std::optional<std::chrono::system_clock::time_point> ParseTimestamp(std::string_view text);
    // A message as the activity hands it over; nothing for an empty, oversized or unreadable text.
    static std::optional<Message> ReadMessage(const std::string& json);
    // The message's age in seconds by this phone's clock; nothing for a malformed timestamp.
    static std::optional<double> AgeOf(const Message& message);

private:
    std::string Call(const std::string& method, const std::vector<std::string>& arguments = {});
    Message NewMessage();
    void HandleFound(const std::string& messageJson);
};

// One button of the found-devices list.
class NearbyDeviceSelector : public engine::Behaviour {
    ENGINE_COMPONENT(NearbyDeviceSelector)

public:
    engine::Ref<ui::Text> _userName;      // scene setting
    engine::Ref<ui::Text> _abbreviation;  // scene setting

    std::string uuid;
    std::string DeviceID;  // the peer's hub connection id
    std::string DeviceName;
    std::string Locale;
    Travlox::ARAPI Api = Travlox::ARAPI::None;

    void Init(NearbyDevicesMenu* menu, const std::string& uuid, const std::string& deviceID,
              const std::string& deviceName, Travlox::ARAPI arapi, const std::string& locale);

    // The name as shown: letters a-z and A-Z, digits, spaces and hyphens only.
    static std::string CleanName(std::string_view name);
};

class NearbyDevicesMenu : public engine::Behaviour {
    ENGINE_COMPONENT(NearbyDevicesMenu)

public:
    // Scene settings.
    engine::Ref<ui::ScrollRect> _scrollRect;
    engine::Ref<NearbyDeviceSelector> _buttonTemplate;
    engine::Ref<engine::Transform> _buttonParent;
    engine::Ref<engine::GameObject> _noFriendsFoundText;

    int DeviceQtd() const { return static_cast<int>(_devices.size()); }
    void ResetMenu();
    void AddDeviceButton(const NearbyDevices::Message& message);
    bool RemoveDeviceButton(const std::string& uuid);
    NearbyDeviceSelector* GetFirstButton() const;
    std::optional<std::string> GetDeviceName(const std::string& id) const;

    const std::vector<engine::Ref<NearbyDeviceSelector>>& buttons() const { return _deviceButtons; }

private:
    void ScrollToStart();

    std::vector<engine::Ref<NearbyDeviceSelector>> _deviceButtons;
    std::vector<std::string> _devices;
    std::map<std::string, NearbyDevices::Message> _deviceIdsAndDeviceName;
};

}  // namespace zelto

PLATFORM_JSON_EXTERN(zelto::NearbyDevices::Message);
