#pragma once

// Owner of the multi-user view machine. First form: the machine, the coming-soon switch and the
// found-devices list that nearby discovery fills; its bus handling comes with multi-user sessions.

#include "core/FiniteStateMachine.h"
#include "engine/Component.h"
#include "multiuser/NearbyDevices.h"

namespace zelto {

class MultizeltoCloudAnchorUIController : public engine::Behaviour {
    ENGINE_COMPONENT(MultizeltoCloudAnchorUIController)

public:
    static inline MultizeltoCloudAnchorUIController* instance = nullptr;

    engine::Ref<FiniteStateMachine> FSM;  // scene setting
    bool AndroidComingSoonEnabled = false;
    engine::Ref<NearbyDevicesMenu> nearbyDevicesMenu;  // scene setting

    // A phone found nearby: listed unless it is this phone.
    void AddPotentialConnection(const NearbyDevices::Message& message);
    bool RemovePotentialConnection(const std::string& uuid) {
        return nearbyDevicesMenu && nearbyDevicesMenu->RemoveDeviceButton(uuid);
    }

    void Awake() override {
        if (!instance) instance = this;
    }
    void OnDestroy() override {
        if (instance == this) instance = nullptr;
    }
};

}  // namespace zelto
