#pragma once

// The corner pin of outlining: it glides after the point of the floor under the cross-hair, and keeps two
// dotted guides on it, one from the newest corner (the wall being drawn) and one from the first corner
// (the wall that will close the outline). Main thread.

#include "engine/Component.h"
#include "engine/LineRenderer.h"

#include <glm/glm.hpp>

namespace zelto {

class WallPinMover : public engine::Behaviour {
    ENGINE_COMPONENT(WallPinMover)

public:
    float EASING = 0.25f;  // seconds
    engine::Ref<engine::LineRenderer> dottedLine;
    engine::Ref<engine::LineRenderer> dottedLine2;

    void Update() override;
    // A new corner `pt`; `zeroPoint` is the outline's first corner.
    void AddLinePoint(glm::vec3 pt, glm::vec3 zeroPoint);
};

}  // namespace zelto
