#pragma once

// The single-user floor scan's hint: a small picture that moves and scales over the screen along five
// waypoints, showing how to move the phone. It starts whenever its object is shown (the hub shows and
// hides it with the scan); DeActivate fades it out, then parks it at the start point and hides it.
// UI component on the hint's own object; main thread only.

#include "ar/ScanningAnimSequence.h"
#include "engine/Easing.h"
#include "engine/Routine.h"

#include <string_view>

#include <glm/glm.hpp>

namespace engine {
class Transform;
}

namespace zelto {

class ScanningAnim : public ScanningAnimSequence {
    ENGINE_COMPONENT(ScanningAnim)

public:
    // Scene values: waypoints (world positions are the targets) and the hint's scale at each.
    engine::Ref<engine::Transform> PointStart, Point1, Point2, Point3, Point4;
    glm::vec2 PointStartScale{0.f}, Point1Scale{1.f}, Point2Scale{1.f}, Point3Scale{1.f}, Point4Scale{1.f};
    float MoveTime = 1, MoveDelay = 0;
    engine::Ease MoveEastype = engine::Ease::InOutQuad;
    float ScaleTime = 1, ScaleDelay = 0;
    engine::Ease ScaleEastype = engine::Ease::InOutQuad;

    glm::vec3 TargetPosition{0.f};
    glm::vec3 TargetScale{0.f};

    void Update() override;
    void DeActivate();

protected:
    void OnShown() override;
    std::vector<int> LoopTargets() const override { return {4, 1, 2, 3}; }
    void StartStepTweens() override;

private:
    engine::Routine ParkAfterFade();
    void Park();
    engine::Transform* Waypoint(int index) const;
    glm::vec2 WaypointScale(int index) const;
};

}  // namespace zelto
