#pragma once

// The small components of the drawn room. FurnishObj marks every drawn wall, window and door and links it
// to its records; RuderovERWindow holds a window's placing mode and colours its two corner handles;
// Draggable runs a window's per-frame move along the walls (RuderovER starts and stops it). Main thread.

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/LineRenderer.h"
#include "roomdesign/ArchilogicRecords.h"

#include <glm/glm.hpp>

#include <functional>
#include <memory>

namespace zelto {

class FurnishObj : public engine::Behaviour {
    ENGINE_COMPONENT(FurnishObj)

public:
    std::shared_ptr<Archilogic::ArchilogicBase> obj;  // a window's or door's opening record; null on a wall
    std::shared_ptr<Archilogic::Wall> parentWall;     // the wall the object belongs to (walls too)
    float fromTheWindowToTheWallXOffset = 0;
};

class RuderovERWindow : public engine::Behaviour {
    ENGINE_COMPONENT(RuderovERWindow)

public:
    enum class WindowPlacingMode { Moving = 0, Scaling = 1, None = 2 };

    engine::Ref<engine::GameObject> BottomLeftCorner, TopRightCorner;
    engine::Ref<engine::LineRenderer> blc, trc;
    glm::vec4 SelectedCornerColor{1.f, 0.7607843f, 0.f, 1.f};
    WindowPlacingMode PlacingMode = WindowPlacingMode::None;

    void Start() override;
    void Place();
    void FinishScaling();

private:
    void Colour(engine::LineRenderer* line, const glm::vec4& colour);
};

class Draggable : public engine::Behaviour {
    ENGINE_COMPONENT(Draggable)

public:
    using ScreenPoint = std::function<glm::vec2()>;

    std::function<void()> onUpdate;  // the per-frame work while set
    // The wall plane of the placement and the height the window may not go below.
    glm::vec3 planePoint{0.f}, planeNormal{0.f, 0.f, 1.f};
    float clampY = 0;

    void Update() override;
    void StartMoveOnBounds(ScreenPoint screenPos, bool wallsAreClockwise, engine::GameObject* scaleCorner,
                           float fractionXOffset, float fractionYOffset);

private:
    void MoveOnBounds(const ScreenPoint& screenPos, bool wallsAreClockwise, engine::GameObject* scaleCorner,
                      float fractionXOffset, float fractionYOffset);
};

}  // namespace zelto
