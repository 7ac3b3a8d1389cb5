#pragma once

// The view both phones enter once the guest has joined: in a cloud-anchor room it switches product
// mirroring on, fetches the room's products, has the own products publish their poses and returns to the
// live view. It also carries the event that ends a multi-user relocalisation. Main thread.

#include "core/State.h"
#include "engine/Event.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "multiuser/Signaling.h"

#include <optional>

namespace zelto {

class FloatView;
class MultiZeltoAnchor;

class MPConnectedView : public State {
    ENGINE_COMPONENT(MPConnectedView)

public:
    static inline engine::Event<void()> OnEndRelocalization;

    std::optional<Signaling::Room> room;
    engine::Ref<MultiZeltoAnchor> worldAnchor;  // scene setting
    engine::Ref<engine::GameObject> instantiatedAnchor;

    void Init() override;
    void Enter(State* oldState, const std::string& otherFSMState) override;
    void SetCanSyncMultizeltoProducts(FloatView* view);
    void HideGreenCheck();

private:
    engine::Connection clientJoined_, floatFinished_, liveLeave_;
};

}  // namespace zelto
