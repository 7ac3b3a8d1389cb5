#pragma once

// Owner of the multi-user view machine. First form: the machine and the coming-soon switch; its bus
// handling comes with multi-user sessions.

#include "core/FiniteStateMachine.h"
#include "engine/Component.h"

namespace zelto {

class MultizeltoCloudAnchorUIController : public engine::Behaviour {
    ENGINE_COMPONENT(MultizeltoCloudAnchorUIController)

public:
    static inline MultizeltoCloudAnchorUIController* instance = nullptr;

    engine::Ref<FiniteStateMachine> FSM;  // scene setting
    bool AndroidComingSoonEnabled = false;

    void Awake() override {
        if (!instance) instance = this;
    }
    void OnDestroy() override {
        if (instance == this) instance = nullptr;
    }
};

}  // namespace zelto
