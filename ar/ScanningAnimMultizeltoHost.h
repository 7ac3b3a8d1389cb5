#pragma once

// The multi-user scanning view's hint for the host: the picture moves and scales between a start point
// and two waypoints, and a turning picture of its own (`RotateAnim`) is shown and hidden with it. The
// view stops it when it is left, which parks it at once and hides it, its parent and the turning picture.
// UI component on the hint's own object; main thread only.

#include "ar/ScanningAnimSequence.h"
#include "engine/Easing.h"

#include <glm/glm.hpp>

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace zelto {

class ScanningAnimMultizeltoHost : public ScanningAnimSequence {
    ENGINE_COMPONENT(ScanningAnimMultizeltoHost)

public:
    // Scene values.
    engine::Ref<engine::Transform> PointStart, Point1, Point2;
    glm::vec2 PointStartScale{0.f}, Point1Scale{1.f}, Point2Scale{1.f};
    float MoveTime = 1, MoveDelay = 0;
    engine::Ease MoveEastype = engine::Ease::InOutQuad;
    float ScaleTime = 1, ScaleDelay = 0;
    engine::Ease ScaleEastype = engine::Ease::InOutQuad;
    engine::Ref<engine::GameObject> RotateAnim;

    glm::vec3 TargetPosition{0.f};
    glm::vec3 TargetScale{0.f};

    void Update() override;
    void DeActivate() { StopAnim(); }
    void StopAnim();

protected:
    void OnShown() override;
    std::vector<int> LoopTargets() const override { return {1, 2, 0}; }
    void StartStepTweens() override;

private:
    engine::Transform* Waypoint(int index) const;
    glm::vec2 WaypointScale(int index) const;
};

}  // namespace zelto
