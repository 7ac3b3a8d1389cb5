/*
 * Finds other phones near this one and turns what they publish into connection buttons or received
 * snapshots. Messages from the Android activity are taken in Update, parsed and age-checked in
 * HandleFound, then passed through the UI controller to the menu, which keeps one button per
 * device id. Outgoing traffic goes the other way: NewMessage builds the JSON and Call hands it to
 * the activity. StartListening has to run before found messages have any effect, because it
 * installs the callback that handles them. The list keeps its buttons, its device ids and the last
 * message per device side by side, and ResetMenu empties the three together.
 */
#include "multiuser/NearbyDevices.h"

#include "catalogue/ApiV2.h"
#include "catalogue/WebAPI.h"
#include "core/App.h"
#include "engine/Instantiate.h"
#include "engine/Log.h"
#include "engine/NetworkReachability.h"
#include "engine/Scene.h"
#include "engine/WallClock.h"
#include "multiuser/MultizeltoCloudAnchorUIController.h"
#include "multiuser/MultizeltoModel.h"
#include "multiuser/RudavadOvuvivurAdaptor.h"
#include "multiuser/Signaling.h"
#include "platform/ActivityBridge.h"
#include "ui/Button.h"
#include "ui/ScrollRect.h"
#include "ui/Text.h"

#include <charconv>
#include <cstdio>

PLATFORM_JSON_INSTANTIATE(zelto::NearbyDevices::Message);

namespace zelto {

namespace {

using Clock = std::chrono::system_clock;
using Ticks = std::chrono::duration<int64_t, std::ratio<1, 10'000'000>>;  // 100 ns, seven fraction digits

// An empty string when the web API is not there yet; callers compare it with a peer's locale as it
// stands.
std::string ApiLocale() {
    auto* api = WebAPI::Instance().api.get();
    return api ? api->ApiLocale() : std::string();
}

// The adaptor's own signaling client comes first; the global instance is used when there is no
// adaptor or it has no client. Without either the id is empty, which HandleFound on a receiving
// phone discards.
std::string ConnectionId() {
    auto* adaptor = RudavadOvuvivurAdaptor::instance;
    if (adaptor && adaptor->signaling) return adaptor->signaling->SignalRConnectionId();
    return Signaling::instance ? Signaling::instance->SignalRConnectionId() : std::string();
}

bool Empty(const std::optional<std::string>& text) {
    return !text || text->empty();
}

// The number has to fill its whole field: from_chars stops at the first character it cannot use,
// so "1:" in a two-character field leaves end short and fails. On failure the caller must not use
// out.
bool ReadNumber(std::string_view text, size_t at, size_t length, int& out) {
    if (at + length > text.size()) return false;
    auto [end, ec] = std::from_chars(text.data() + at, text.data() + at + length, out);
    return ec == std::errc() && end == text.data() + at + length;
}

}  // namespace

// ---- The message ----

NearbyDevices::Message::Message(Travlox::ARAPI api, std::string name, std::string connectionId, std::string locale)
    : SenderAPI(api),
      DeviceName(std::move(name)),
      SignalRConnectionId(std::move(connectionId)),
      Locale(std::move(locale)),
      Timestamp(FormatTimestamp(engine::WallClock::Now())) {
    // Without an activity the uuid stays null, and the list then files the device under an empty
    // id.
    if (auto* bridge = platform::ActivityBridge::Current()) uuid = bridge->DeviceUniqueIdentifier();
}

// Rounds down to 100 ns steps and splits the result into a day and a time of day. Half a second
// past 12:00:00 is 5,000,000 ticks, printed as ".5000000" and trimmed to give "12:00:00.5Z".
std::string NearbyDevices::FormatTimestamp(Clock::time_point t) {
    auto ticks = std::chrono::floor<Ticks>(t);
    auto days = std::chrono::floor<std::chrono::days>(ticks);
    std::chrono::year_month_day date(days);
    std::chrono::hh_mm_ss<Ticks> time(ticks - days);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d", int(date.year()), unsigned(date.month()),
                  unsigned(date.day()), int(time.hours().count()), int(time.minutes().count()),
                  int(time.seconds().count()));
    std::string out = text;
    int64_t fraction = time.subseconds().count();
    // A whole second gets no fraction part. The test also guards the trimming below: a fraction
    // above zero has a nonzero digit, so removing trailing zeros stops before the point.
    if (fraction > 0) {
        std::snprintf(text, sizeof text, ".%07lld", static_cast<long long>(fraction));
        std::string digits = text;
        while (digits.back() == '0') digits.pop_back();
        out += digits;
    }
    return out + "Z";
}

std::optional<Clock::time_point> NearbyDevices::ParseTimestamp(std::string_view s) {
    int y, mo, d, h, mi, se;
    // Twenty characters is the shortest form, such as "2024-01-02T03:04:05Z", so the fixed
    // positions below and s[19] can be read without further length checks.
    if (s.size() < 20 || s[4] != '-' || s[7] != '-' || s[10] != 'T' || s[13] != ':' || s[16] != ':') return {};
    if (!ReadNumber(s, 0, 4, y) || !ReadNumber(s, 5, 2, mo) || !ReadNumber(s, 8, 2, d) || !ReadNumber(s, 11, 2, h) ||
        !ReadNumber(s, 14, 2, mi) || !ReadNumber(s, 17, 2, se))
        return {};
    size_t at = 19;
    int64_t fraction = 0;
    if (s[at] == '.') {
        size_t digits = 0;
        for (++at; at < s.size() && s[at] >= '0' && s[at] <= '9'; ++at, ++digits) {
            // An eighth fraction digit makes the text malformed instead of being rounded away.
            if (digits >= 7) return {};
            fraction = fraction * 10 + (s[at] - '0');
        }
        // A point has to be followed by at least one digit.
        if (digits == 0) return {};
        // Scales a short fraction up to 100 ns ticks: ".25" reads as 25 with two digits, and five
        // more multiplications by ten give 2,500,000 ticks, a quarter of a second.
        for (; digits < 7; ++digits) fraction *= 10;
    }
    // "Z" must be the very last character, so a numeric offset such as "+01:00" or trailing text
    // is refused.
    if (at + 1 != s.size() || s[at] != 'Z') return {};
    // The calendar type accepts impossible combinations and reports them through ok(), which is
    // how 30 February is caught below.
    std::chrono::year_month_day date{std::chrono::year(y), std::chrono::month(unsigned(mo)),
                                     std::chrono::day(unsigned(d))};
    // Beyond the clock's range (about 1678 to 2262) the time cannot be held: malformed, so stale.
    if (!date.ok() || y < 1970 || y > 2200 || h > 23 || mi > 59 || se > 59) return {};
    auto t = std::chrono::sys_days(date) + std::chrono::hours(h) + std::chrono::minutes(mi) + std::chrono::seconds(se);
    // Converts to the clock's own resolution, which drops any part finer than the clock can hold.
    return std::chrono::time_point_cast<Clock::duration>(t + Ticks(fraction));
}

std::optional<NearbyDevices::Message> NearbyDevices::ReadMessage(const std::string& json) {
    // The size is checked before parsing, so an oversized text costs no parsing work. A text of
    // exactly kMaxMessageLength is still read.
    if (json.empty() || json.size() > kMaxMessageLength) return std::nullopt;
    auto message = platform::FromJson<Message>(json);
    if (!message) return std::nullopt;
    return std::move(*message);
}

// Compares the sender's clock with this phone's, so a difference between the two clocks shifts the
// result; it is negative when the sender's runs ahead by more than the delivery took.
std::optional<double> NearbyDevices::AgeOf(const Message& message) {
    auto stamp = message.Timestamp ? ParseTimestamp(*message.Timestamp) : std::nullopt;
    if (!stamp) return std::nullopt;
    return std::chrono::duration<double>(engine::WallClock::Now() - *stamp).count();
}

// ---- The bridge ----

void NearbyDevices::Awake() {
    instance = this;
}

void NearbyDevices::OnDestroy() {
    // A component that was replaced by a later one must not clear the newer one's registration.
    if (instance == this) instance = nullptr;
}

void NearbyDevices::OnApplicationQuit() {
    StopAdvertising();
}

// The activity's messages to this object, as the engine delivers them: on the main thread, once a frame.
void NearbyDevices::Update() {
    auto* bridge = platform::ActivityBridge::Current();
    if (!bridge) return;
    // A handler can lead to this component being destroyed. The reference is tested before each
    // message so that the loop stops instead of calling into a dead object.
    engine::Ref<NearbyDevices> self = this;
    // Messages are collected under the game object's name, the same name StartListening gives the
    // activity. Renaming the object in between would cut the two apart.
    for (const auto& m : bridge->TakeMessages(gameObject().name())) {
        if (!self) return;
        if (m.method == "OnFoundDevice") {
            OnFoundDevice(m.argument);
        } else if (m.method == "OnLostDevice") {
            OnLostDevice(m.argument);
        } else if (m.method == "OnNearbyPermission") {
            OnNearbyPermission(m.argument);
        } else if (m.method == "OnBTPermission") {
            OnBTPermission(m.argument);
        }
    }
}

// With no activity the answer is an empty string, so CheckBluetooth reads as false and GetUserName
// as an empty name.
std::string NearbyDevices::Call(const std::string& method, const std::vector<std::string>& arguments) {
    auto* bridge = platform::ActivityBridge::Current();
    return bridge ? bridge->Call(method, arguments) : std::string();
}

bool NearbyDevices::CheckBluetooth() {
    return Call("CheckBluetooth") == "true";
}

bool NearbyDevices::CheckConnectivity() {
    // Both are needed: Bluetooth to discover phones and the network to reach the hub. Reachability
    // is asked only once Bluetooth is on.
    bool bluetooth = CheckBluetooth();
    return bluetooth && engine::Network::IsReachable();
}

void NearbyDevices::StartListening() {
    // The callback is in place before the activity is told to listen. The two method names passed
    // below must match the ones Update compares against.
    OnFoundDeviceCallback = [this](const std::string& json) { HandleFound(json); };
    Call("StartListening", {gameObject().name(), "OnFoundDevice", "OnLostDevice"});
}

NearbyDevices::Message NearbyDevices::NewMessage() {
    // Falls back to ARCore when no AR session object exists, so the message does not go out with
    // the None platform.
    auto api = Travlox::Instance ? Travlox::Instance->API : Travlox::ARAPI::ARCore;
    return Message(api, GetUserName(), ConnectionId(), ApiLocale());
}

// Listens before publishing. The result is true whatever the activity answers, so it is no proof
// that publishing began.
bool NearbyDevices::StartBroadcasting() {
    StartListening();
    Call("StartPublishing", {platform::ToJson(NewMessage())});
    return true;
}

// Non-empty Data is what makes the receiver treat a message as a snapshot. The receiver's limit
// covers the whole JSON text, and Base64 turns 3 bytes into 4 characters, so 4 MiB leaves room for
// a picture of slightly under 3 MiB.
void NearbyDevices::PublishImage(const std::string& base64) {
    auto message = NewMessage();
    message.Data = base64;
    Call("StartPublishing", {platform::ToJson(message)});
}

void NearbyDevices::StopAdvertising() {
    engine::PlatformLog::Log("== Stopped Nearby");
    StopListening();
    Call("StopPublishing");
}

void NearbyDevices::StopListening() {
    (void)GetUserName();
    Call("StopListening");
}

std::string NearbyDevices::GetUserName() {
    return Call("GetDeviceName");
}

// Found messages are dropped until StartListening has set the callback.
void NearbyDevices::OnFoundDevice(const std::string& messageJson) {
    if (OnFoundDeviceCallback) OnFoundDeviceCallback(messageJson);
}

void NearbyDevices::HandleFound(const std::string& messageJson) {
    auto message = ReadMessage(messageJson);
    // Without a connection id there is no peer to start a session with, so the message is useless
    // even if it parses.
    if (!message || Empty(message->SignalRConnectionId)) return;
    // A timestamp that cannot be read counts as stale.
    auto age = AgeOf(*message);
    engine::PlatformLog::Log("== diff between timestamps " + (age ? std::to_string(*age) : std::string("unknown")));
    if (!age) return;
    // Data alone decides the kind of message, and each kind has its own age limit. A snapshot 12
    // seconds old is still raised, while a presence message of that age is ignored.
    if (!Empty(message->Data)) {
        if (*age > kSnapshotSeconds) return;
        OnSnapShotReceived(*message->SignalRConnectionId, *message->Data);
        return;
    }
    if (*age > kPresenceSeconds) return;
    if (auto* ui = MultizeltoCloudAnchorUIController::instance) ui->AddPotentialConnection(*message);
}

// There is no age check here, since an old message still names the phone that went away. The
// connection id must be present, but the button is looked up by uuid.
void NearbyDevices::OnLostDevice(const std::string& messageJson) {
    auto message = ReadMessage(messageJson);
    if (!message || Empty(message->SignalRConnectionId)) return;
    if (auto* ui = MultizeltoCloudAnchorUIController::instance)
        ui->RemovePotentialConnection(message->uuid.value_or(""));
}

void NearbyDevices::CreateNearByStub() {
    struct Stub {
        const char* uuid;
        Travlox::ARAPI api;
        const char* name;
        const char* locale;
    };
    // The first three entries share a locale and the fourth differs, so a run without the activity
    // can reach the locale-mismatch view as well.
    static constexpr Stub kStubs[] = {{"device1", Travlox::ARAPI::ARCore, "ARCore", "en-gb"},
                                      {"device2", Travlox::ARAPI::ARKit, "ARKit", "en-gb"},
                                      {"device3", Travlox::ARAPI::ARKit2, "ARKit2", "en-gb"},
                                      {"device4", Travlox::ARAPI::ARKit2, "enUSLocale", "en-us"}};
    auto* ui = MultizeltoCloudAnchorUIController::instance;
    // EditorNumFoundDevices limits how many entries are used: 2 gives device1 and device2, zero or
    // less gives none, and more than four still gives four.
    for (int i = 0; i < 4 && i < EditorNumFoundDevices && ui; ++i) {
        Message m(kStubs[i].api, kStubs[i].name, kStubs[i].name, kStubs[i].locale);
        // The constructor filled in this phone's own identifier. Left alone, the entries would
        // share one uuid and the menu would make a single button for them.
        m.uuid = kStubs[i].uuid;
        ui->AddPotentialConnection(m);
    }
}

// ---- One button ----

std::string NearbyDeviceSelector::CleanName(std::string_view name) {
    // Works byte by byte, so a non-ASCII letter in UTF-8 vanishes whole: "José" becomes "Jos". The
    // result may be empty.
    std::string out;
    for (char c : name)
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' || c == '-')
            out += c;
    return out;
}

void NearbyDeviceSelector::Init(NearbyDevicesMenu*, const std::string& uuidValue, const std::string& deviceID,
                                const std::string& deviceName, Travlox::ARAPI arapi, const std::string& locale) {
    uuid = uuidValue;
    DeviceID = deviceID;
    DeviceName = deviceName;
    Locale = locale;
    Api = arapi;
    std::string shown = CleanName(deviceName);
    if (_userName) _userName->SetText(shown);
    // The cleaned name is plain ASCII, so its first byte is a complete character.
    if (_abbreviation) _abbreviation->SetText(shown.substr(0, shown.empty() ? 0 : 1));
    if (auto* button = GetComponentInChildren<ui::Button>(true)) {
        // Removes handlers left from an earlier Init, so one tap does not start two sessions.
        button->onClick.Clear();
        // Locale and DeviceID are read at the moment of the tap. That lets AddDeviceButton replace
        // DeviceID later without binding the handler again, while the AR platform is fixed here.
        button->onClick.Bind(*this, [this, arapi] {
            if (Locale != ApiLocale()) {
                auto* ui = MultizeltoCloudAnchorUIController::instance;
                if (ui && ui->FSM) ui->FSM->SwitchState("MultizeltoLocaleNotSameView");
                return;
            }
            if (auto* adaptor = RudavadOvuvivurAdaptor::instance) adaptor->StartNewSessionWith(DeviceID, arapi);
        });
    }
    gameObject().SetActive(true);
}

// ---- The list ----

void NearbyDevicesMenu::ScrollToStart() {
    if (_scrollRect) _scrollRect->horizontalNormalizedPosition = 0;
}

void NearbyDevicesMenu::ResetMenu() {
    engine::PlatformLog::Log("=== resetmenu");
    if (_buttonParent) {
        // Works on a copy of the child list, so destroying objects cannot disturb the iteration.
        // Whatever sits under _buttonParent is destroyed, not just the buttons tracked here.
        std::vector<engine::Transform*> children = _buttonParent->children();
        for (auto* child : children) child->gameObject().scene().Destroy(child->gameObject());
    }
    _deviceButtons.clear();
    _devices.clear();
    _deviceIdsAndDeviceName.clear();
    if (_noFriendsFoundText) _noFriendsFoundText->SetActive(true);
}

void NearbyDevicesMenu::AddDeviceButton(const NearbyDevices::Message& message) {
    std::string id = message.uuid.value_or("");
    bool hasButton = false;
    for (const auto& button : _deviceButtons)
        if (button && button->uuid == id) hasButton = true;
    auto stored = _deviceIdsAndDeviceName.find(id);
    // A phone that was lost and is found again gets its button back: a button is made whenever none
    // exists for the device, not only for a device never seen.
    if (!hasButton) {
        // Leaves before anything is recorded, so DeviceQtd does not count a device that has no
        // button.
        if (!_buttonTemplate || !_buttonParent) return;
        auto* button = engine::Instantiate(*_buttonTemplate, _buttonParent.get());
        if (!button) return;
        button->Init(this, id, message.SignalRConnectionId.value_or(""), message.DeviceName.value_or(""),
                     message.SenderAPI, message.Locale.value_or(""));
        _deviceButtons.emplace_back(button);
        _deviceIdsAndDeviceName[id] = message;
        ScrollToStart();
        _devices.push_back(id);
        if (_noFriendsFoundText) _noFriendsFoundText->SetActive(false);
        return;
    }
    if (stored == _deviceIdsAndDeviceName.end()) return;
    auto before = stored->second.Timestamp ? NearbyDevices::ParseTimestamp(*stored->second.Timestamp) : std::nullopt;
    auto after = message.Timestamp ? NearbyDevices::ParseTimestamp(*message.Timestamp) : std::nullopt;
    // An update needs a readable timestamp newer than the stored one. If 12:00:05 is stored, a
    // late 12:00:03 is ignored; if the stored stamp is unreadable, a readable one replaces it.
    if (!after || (before && *before >= *after)) return;
    stored->second = message;
    for (const auto& button : _deviceButtons) {
        if (button && button->uuid == id) {
            // A phone that reconnected to the hub has a new connection id, and the tap handler
            // must use that one.
            button->DeviceID = message.SignalRConnectionId.value_or("");
            break;
        }
    }
}

// False means either that no button had this id or that the list is now empty while no session is
// running. The stored message stays in the map, so GetDeviceName can still name a phone after its
// button has gone.
bool NearbyDevicesMenu::RemoveDeviceButton(const std::string& id) {
    auto it = std::find_if(_deviceButtons.begin(), _deviceButtons.end(),
                           [&](const auto& button) { return button && button->uuid == id; });
    if (it == _deviceButtons.end()) return false;
    (*it)->gameObject().scene().Destroy((*it)->gameObject());
    ScrollToStart();
    _deviceButtons.erase(it);
    if (auto d = std::find(_devices.begin(), _devices.end(), id); d != _devices.end()) _devices.erase(d);
    // During a session an empty list is no reason to say that nobody was found, so the text
    // appears only while disconnected.
    if (_devices.empty() && App::instance().GetModel<MultizeltoModel>().connectMode == CONNECT_MODE::DISCONNECTED) {
        if (_noFriendsFoundText) _noFriendsFoundText->SetActive(true);
        return false;
    }
    return true;
}

NearbyDeviceSelector* NearbyDevicesMenu::GetFirstButton() const {
    for (const auto& button : _deviceButtons)
        if (button) return button.get();
    return nullptr;
}

std::optional<std::string> NearbyDevicesMenu::GetDeviceName(const std::string& id) const {
    // The map is keyed by device uuid but the question is asked by connection id, hence the walk
    // through the entries. The name returned may itself be null.
    for (const auto& [uuid, message] : _deviceIdsAndDeviceName)
        if (message.SignalRConnectionId == id) return message.DeviceName;
    return std::nullopt;
}

}  // namespace zelto

namespace zelto {

void MultizeltoCloudAnchorUIController::AddPotentialConnection(const NearbyDevices::Message& message) {
    std::string id = message.SignalRConnectionId.value_or("");
    // This phone can hear its own message. Without this check it would offer itself as a partner,
    // and a search that found nobody else would try to connect to it.
    if (id == ConnectionId()) {
        engine::PlatformLog::Log("MultizeltoCloudAnchorController: trying to add '" + id +
                                 "' device but this is me! Skipping it");
        return;
    }
    if (nearbyDevicesMenu) nearbyDevicesMenu->AddDeviceButton(message);
}

}  // namespace zelto
