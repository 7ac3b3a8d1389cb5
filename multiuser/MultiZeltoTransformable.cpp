#include "multiuser/MultiZeltoTransformable.h"

#include "engine/Transform.h"
#include "multiuser/Signaling.h"
#include "placement/ProductObject.h"
#include "placement/ProductObjectContainer.h"

namespace zelto {

void MultiZeltoTransformable::Awake() {
    UniqueId = Signaling::NewGuid();
}

void MultiZeltoTransformable::Start() {
    // A product from the peer carries its room key already and is not published back.
    if (ExternUniqueId.empty()) Publish(-1);
}

void MultiZeltoTransformable::OnDestroy() {
    auto* hub = Signaling::instance;
    if (!hub || (!published_ && ExternUniqueId.empty())) return;
    hub->MultiZeltoTransformableDestroyed(Key());
}

void MultiZeltoTransformable::Publish(int idx) {
    auto* hub = Signaling::instance;
    if (!hub || !hub->initialized || !hub->InRoom()) return;
    std::string gid;
    if (auto* container = GetComponent<ProductObjectContainer>())
        if (container->ProductObject()) gid = container->ProductObject()->_globalProductID;
    hub->MultiZeltoTransformableChanged(Key(), gid, transform(), this, idx);
    published_ = true;
}

void MultiZeltoTransformable::MultiZeltoUpdateTransform(int idx, const std::string&, const glm::vec3& position,
                                                        const glm::quat& rotation) {
    lastIdx = idx;
    transform().SetLocalPosition(position);
    transform().SetLocalRotation(rotation);
}

}  // namespace zelto
