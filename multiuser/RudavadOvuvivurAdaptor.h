#pragma once

// Runs one shared session between two phones. It connects to the signalling hub (or reuses the
// connection), publishes the phone nearby and waits for a partner, asks the hub for a session, takes
// this phone's role from the hub's room record, leads the host through scanning and hosting the shared
// anchor and the guest through scanning and resolving it, and hands over to the live view with product
// mirroring on once the guest has joined. It ends the session on every loss. The adaptor decides and
// draws nothing: it switches the multi-user view machine and the main one. Steps that follow a hub event
// or an anchor answer run only while the main machine still shows RudavadOvuvivurView. Waits are timers
// of the loop whose steps go through the main-thread action queue. Scene component and singleton; main
// thread.

#include "ar/Travlox.h"
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Object.h"
#include "multiuser/Signaling.h"

#include <functional>
#include <memory>
#include <string>

namespace zelto {

class MultizeltoCloudAnchorController;
class NearbyDevices;

enum class MultizeltoInitResult {
    ERR_PERMISSION_NOT_GRANTED = 0,
    ERR_BAD_CONNECTIVITY = 1,
    ERR_GENERAL_ERROR = 2,
    ALREADY_INITIALIZED = 3,
    OK_INITIALIZED = 4,
};

class RudavadOvuvivurAdaptor : public engine::Behaviour {
    ENGINE_COMPONENT(RudavadOvuvivurAdaptor)

public:
    static inline RudavadOvuvivurAdaptor* instance = nullptr;
    // Raised by the shared-anchor component when a world-map anchor was resolved (world-map rooms only).
    static inline std::function<void()> OnARKitGuestAnchor;

    // Scene settings.
    engine::Ref<MultizeltoCloudAnchorController> anchorController;
    engine::Ref<NearbyDevices> nearbyController;
    engine::Ref<Signaling> signaling;
    int LookingForFriendWaitMilliseconds = 4000;
    int FlatPackViewMinTimeMilliseconds = 3000;
    // The guest's resolve gives up after this long in the scanning view.
    static constexpr int kResolveTimeoutMilliseconds = 50000;

    // The placement timer, in seconds; grows each frame while enabled.
    bool timerEnabled = false;
    float timer = 0;
    std::string searchingCancellation;

    RudavadOvuvivurAdaptor();

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    void InitMultizelto();
    void OnEnterMultiZeltoClick(std::function<void(MultizeltoInitResult)> callback);
    // Asks the hub for a session with the phone of that hub connection id.
    void StartNewSessionWith(const std::string& connectionId, Travlox::ARAPI api);
    void RestartSession(const std::string& recipientConnectionId);
    void StartHostAnchorPlacement(const Signaling::Room& room);
    void StartClientAnchorPlacement(const Signaling::Room& room);
    void Shutdown();
    void GotoFlatpackNotFound(std::function<void()> retryCallback);
    void ShowBadConnectivity();
    void OnEnterLivewView();

private:
    void OnInitResult(MultizeltoInitResult result);
    void Search(const std::string& token, bool secondWait);
    void OnSessionStarted(const Signaling::Room& room);
    void OnSessionAvailable(const Signaling::Room& room);
    void OnClientJoined(const Signaling::Room& room);
    void OnHubDisconnected();
    void OnRoomMemberDisconnected(const std::string& connectionId, const Signaling::Room& room);
    void ShowError(const std::string& key, std::function<void()> retry);
    void OnHostScanComplete(const Signaling::Room& room);
    void OnGuestScanComplete(const Signaling::Room& room);
    void DrawSearchToken();
    void CloseViewsAndButtons();
    void TrackConnect(const std::string& contentEvent);
    // Runs `step` on the main-thread action queue after `milliseconds`, while this component lives.
    void Later(int milliseconds, std::function<void()> step);

    engine::ConnectionSet connections_;
    engine::Connection liveViewArm_;
    uint64_t resolveTimeout_ = 0;  // the armed resolve time-out; 0 for none
    uint64_t nextTimeout_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace zelto
