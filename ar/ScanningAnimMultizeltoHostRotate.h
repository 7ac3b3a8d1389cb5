#pragma once

// The turning picture of the multi-user host hint: at each step it turns further by the rotation of the
// waypoint it was aiming at, so the turns run start, 1, 2, start, ... Hiding or disabling it stops its
// turns. UI component on the picture's own object; main thread only.

#include "ar/ScanningAnimSequence.h"
#include "engine/Easing.h"

#include <glm/glm.hpp>

namespace zelto {

class ScanningAnimMultizeltoHostRotate : public ScanningAnimSequence {
    ENGINE_COMPONENT(ScanningAnimMultizeltoHostRotate)

public:
    // Scene values, degrees.
    glm::vec3 PointStartRotation{0.f}, Point1Rotation{0.f}, Point2Rotation{0.f};
    float RotationTime = 1;
    engine::Ease RotationEastype = engine::Ease::InOutQuad;

    glm::vec3 TargetRotation{0.f};

    void Update() override;
    void OnDisable() override;

protected:
    void OnShown() override;
    std::vector<int> LoopTargets() const override { return {1, 2, 0}; }
    void StartStepTweens() override;

private:
    glm::vec3 WaypointRotation(int index) const;
};

}  // namespace zelto
