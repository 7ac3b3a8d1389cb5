#pragma once

// The pose publisher of a placed product in a shared room. It holds the product's own id (a new GUID)
// and its key in the shared room, which the placement sets before the publisher starts for a product
// that came from the peer. A product of this phone publishes its first pose when it starts while the hub
// client is in a room; a published or mirrored product deletes its key when it goes. Following a peer's
// pose (MultiZeltoUpdateTransform) sets the local pose. Scene component on the product container; main
// thread.

#include "engine/Component.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <string>

namespace zelto {

class MultiZeltoTransformable : public engine::Behaviour {
    ENGINE_COMPONENT(MultiZeltoTransformable)

public:
    std::string UniqueId;        // this product's own id, made when the component wakes
    std::string ExternUniqueId;  // its key in the shared room; empty until the room has it

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // The room key this product publishes under: the room's, else its own.
    const std::string& Key() const { return ExternUniqueId.empty() ? UniqueId : ExternUniqueId; }
    // A peer's pose for this product, relative to the shared anchor.
    void MultiZeltoUpdateTransform(int idx, const std::string& uid, const glm::vec3& position,
                                   const glm::quat& rotation);
    // Publishes the current local pose (idx -1: a first or forced publication).
    void Publish(int idx = -1);

    int lastIdx = -1;  // the last peer counter followed

private:
    bool published_ = false;
};

}  // namespace zelto
