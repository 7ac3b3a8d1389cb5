#pragma once

// The hint played the first time outlining starts: a pin figure moves through three stops on the screen
// while lines grow behind it; when it reaches the last stop, outlining begins (RuderovER.
// EnterWallPlacement). Main thread; per-frame steps and the tween's completion.

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Tween.h"
#include "ui/RectTransform.h"

#include <glm/glm.hpp>

#include <string>

namespace zelto {

class WallPinAnim : public engine::Behaviour {
    ENGINE_COMPONENT(WallPinAnim)

public:
    engine::Ref<engine::GameObject> parent;
    glm::vec3 TargetPosition{0.f};
    std::string MoveEastype = "easeInOutSine";
    double moveTime = 1.0;  // seconds of one move
    engine::Ref<engine::Transform> Point1, Point2, Point3;
    int CurrentTarget = 1;
    bool start = false;
    float _animationDelay = 0.5f;
    engine::Ref<ui::RectTransform> line1, line2;
    engine::Ref<engine::GameObject> Dot2;

    WallPinAnim() = default;
    WallPinAnim(const WallPinAnim& other);

    void OnEnable() override;
    void Update() override;

    // A line from A to B: as wide as their horizontal difference, turned by the direction between them.
    static void DrawUILine(glm::vec3 pointA, glm::vec3 pointB, ui::RectTransform& line);

private:
    void MoveTo(glm::vec3 target);
    void MoveComplete();

    engine::Tween move_;
    glm::vec3 moveTarget_{0.f};
};

}  // namespace zelto
