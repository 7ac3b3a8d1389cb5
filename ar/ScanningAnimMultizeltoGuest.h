#pragma once

// The multi-user scanning view's hint for a guest: the picture moves between a start point and two
// waypoints at its own scale. The view stops it when it is left, which parks it at the start point and
// hides it with its parent at once. UI component on the hint's own object; main thread only.

#include "ar/ScanningAnimSequence.h"
#include "engine/Easing.h"

#include <glm/glm.hpp>

namespace engine {
class Transform;
}

namespace zelto {

class ScanningAnimMultizeltoGuest : public ScanningAnimSequence {
    ENGINE_COMPONENT(ScanningAnimMultizeltoGuest)

public:
    // Scene values.
    engine::Ref<engine::Transform> PointStart, Point1, Point2;
    float MoveTime = 1, MoveDelay = 0;
    engine::Ease MoveEastype = engine::Ease::InOutQuad;

    glm::vec3 TargetPosition{0.f};

    void Update() override;
    void DeActivate() { StopAnim(); }
    void StopAnim();

protected:
    void OnShown() override { CurrentTarget = 0; }
    std::vector<int> LoopTargets() const override { return {1, 2, 0}; }
    void StartStepTweens() override;

private:
    engine::Transform* Waypoint(int index) const;
};

}  // namespace zelto
