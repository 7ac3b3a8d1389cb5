#pragma once

// The mirroring of placed products to the peer. First form: publishing comes with multi-user sessions.

#include "engine/Component.h"
#include "engine/GameObject.h"

namespace zelto {

class MultiZelto : public engine::Behaviour {
    ENGINE_COMPONENT(MultiZelto)

public:
    static inline MultiZelto* Instance = nullptr;

    // The shared anchor object, the frame of every mirrored pose; none until the anchor is placed.
    engine::Ref<engine::GameObject> Anchor;

    void Awake() override {
        if (!Instance) Instance = this;
    }
    void OnDestroy() override {
        if (Instance == this) Instance = nullptr;
    }

    // Every mirrored product without a remote key publishes its pose; there are none before sessions run.
    void ForceUpdateOfAllTransformables() {}
};

}  // namespace zelto
