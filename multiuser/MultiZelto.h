#pragma once

// The shared frame of a session. Both phones place one anchor object (carrying MultiZeltoAnchor) at the
// same physical spot; every mirrored product sits directly under it, so its local pose is its pose in
// the shared frame. MultiZelto is one plain object per app that holds a weak reference to that anchor and
// moves, forces or unlinks the scene's product publishers. Main thread.

#include "engine/Component.h"
#include "engine/Object.h"

namespace engine {
class Scene;
}

namespace zelto {

// Marks the shared anchor object; no data, no behaviour.
class MultiZeltoAnchor : public engine::Behaviour {
    ENGINE_COMPONENT(MultiZeltoAnchor)
};

class MultiZelto {
public:
    // Made on first use and kept.
    static MultiZelto& Instance();

    // The anchor in use; reads as absent once its object is deleted.
    engine::Ref<MultiZeltoAnchor> Anchor;

    // Makes `a` (or, when null, the anchor found in the scene) the anchor and moves the current room's
    // products under it, keeping their world poses.
    void AnchorMultiZeltoTransformables(engine::Scene& scene, MultiZeltoAnchor* a);
    // Every product publisher without a room key publishes its pose now.
    void ForceUpdateOfAllTransformables(engine::Scene& scene);
    // Unlinks every product from the room (a session ended).
    void ClearAllExternReferences(engine::Scene& scene);
    // Deletes from the current room every product placed here from the peer's record (its room key is
    // not its own id): a closed session's mirrors go with it, so the next session mirrors each product
    // once. Called before the keys are cleared, outside the room, so no delete reaches the hub.
    void RemoveMirroredProducts(engine::Scene& scene);
    // The world-map host's form: the anchor found in the scene becomes the anchor; `onResult` is not
    // called (world-map rooms do not occur on this platform).
    void AddArkit2(engine::Scene& scene);
};

}  // namespace zelto
