#pragma once

// A debug text with the local pose of the tracked object: the first child of the marker-tracking root in
// the VIO mode, of the markerless root in the GYRO mode. Scene component; main thread.

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Transform.h"

#include <string>

namespace ui {
class Text;
}

namespace zelto {

class ObjectDebugBehaviour : public engine::Behaviour {
    ENGINE_COMPONENT(ObjectDebugBehaviour)

public:
    engine::Ref<ui::Text> _debugText;
    engine::Ref<engine::Transform> _markerTracking;
    engine::Ref<engine::Transform> _markerlessTracking;

    // The text for a tracked object's pose; empty for none.
    static std::string PoseText(const engine::Transform* tracked);

    void Start() override;
    void LateUpdate() override;
};

}  // namespace zelto
