/*
 * Moves pieces along the room's walls and resizes them by a dragged corner, while a window's
 * corner colours show which step is active. StartMoveOnBounds adds a drag step to `onUpdate`,
 * Update runs it, and MoveOnBounds turns the current screen point into a wall hit, a rotation and
 * a position fitted to the hit collider. A window goes from Start (moving) through Place (scaling)
 * to FinishScaling (none); these set colours and mode but start no drag themselves.
 */
#include "roomdesign/FurnishObj.h"

#include "engine/Physics.h"
#include "roomdesign/RuderovER.h"

#include <glm/gtc/epsilon.hpp>
#include <glm/gtc/quaternion.hpp>

namespace zelto {
namespace {

const glm::vec4 kWhite{1.f};

bool Contains(const engine::BoxCollider& box, const glm::vec3& p) {
    return glm::length(box.ClosestPoint(p) - p) < 1e-4f;
}

}  // namespace

void RuderovERWindow::Start() {
    if (BottomLeftCorner && !blc) blc = BottomLeftCorner->GetComponent<engine::LineRenderer>();
    if (TopRightCorner && !trc) trc = TopRightCorner->GetComponent<engine::LineRenderer>();
    Colour(blc.get(), SelectedCornerColor);
    Colour(trc.get(), kWhite);
    PlacingMode = WindowPlacingMode::Moving;
}

void RuderovERWindow::Place() {
    Colour(blc.get(), kWhite);
    Colour(trc.get(), SelectedCornerColor);
    PlacingMode = WindowPlacingMode::Scaling;
}

void RuderovERWindow::FinishScaling() {
    Colour(blc.get(), kWhite);
    Colour(trc.get(), kWhite);
    PlacingMode = WindowPlacingMode::None;
}

void RuderovERWindow::Colour(engine::LineRenderer* line, const glm::vec4& colour) {
    if (line) line->color = colour;
}

void Draggable::Update() {
    if (onUpdate) {
        auto step = onUpdate;  // the step may clear or replace the action
        step();
    }
}

void Draggable::StartMoveOnBounds(ScreenPoint screenPos, bool wallsAreClockwise, engine::GameObject* scaleCorner,
                                  float fractionXOffset, float fractionYOffset) {
    engine::Ref<Draggable> self(this);
    engine::Ref<engine::GameObject> corner(scaleCorner);
    bool scaling = scaleCorner != nullptr;
    auto previous = std::move(onUpdate);
    // The earlier action is wrapped, not dropped, and runs first; `self` is tested after it
    // because that action may destroy the piece. `scaling` is captured separately because a
    // vanished corner reads as null, which MoveOnBounds would take as moving the whole piece.
    onUpdate = [self, previous, screenPos = std::move(screenPos), wallsAreClockwise, corner, scaling, fractionXOffset,
                fractionYOffset] {
        if (previous) previous();
        // A corner that is gone ends the scaling.
        if (!self || (scaling && !corner)) return;
        self->MoveOnBounds(screenPos, wallsAreClockwise, corner.get(), fractionXOffset, fractionYOffset);
    };
}

void Draggable::MoveOnBounds(const ScreenPoint& screenPos, bool wallsAreClockwise, engine::GameObject* scaleCorner,
                             float fractionXOffset, float fractionYOffset) {
    auto* room = RuderovER::instance;
    auto* marker = gameObject().GetComponent<FurnishObj>();
    if (!room || !marker) return;
    RuderovER::WallHit hit;
    hit.wall = marker->parentWall;
    if (!room->HitWallPoint(screenPos(), hit)) return;
    // While scaling, a hit on another wall is ignored, so the corner stays on the piece's own
    // wall.
    if (hit.wall != marker->parentWall && scaleCorner) return;

    engine::Transform& mover = scaleCorner ? scaleCorner->transform() : transform();
    float qx = hit.object ? hit.object->transform().localRotation().x : 0.f;
    // For qx 0 the yaw comes to the wall's `ry` in both orders (180 + 180 or 0 + 0), for qx 1 to
    // `ry` + 180.
    float a = ((qx == 0.f && wallsAreClockwise) || (qx == 1.f && !wallsAreClockwise)) ? 180.f : 0.f;
    float b = wallsAreClockwise ? 180.f : 0.f;
    float yaw = static_cast<float>(hit.wall ? hit.wall->ry : 0.0) + a + b;
    mover.SetRotation(glm::angleAxis(glm::radians(yaw), glm::vec3(0, 1, 0)));
    marker->parentWall = hit.wall;

    const glm::vec3 up{0, 1, 0};
    glm::vec3 along = glm::cross(hit.planeNormal, up);
    engine::Transform* quad = transform().Find("Quad");
    float width = 0, height = 0;
    if (scaleCorner) {
        if (scaleCorner->transform().childCount() > 0) {
            glm::vec3 local = scaleCorner->transform().GetChild(0)->localPosition();
            width = 1.125f * local.x;
            height = 1.125f * local.y;
        }
    } else if (quad) {
        width = quad->localScale().x;
        height = quad->localScale().y;
    }
    // `position` is the lower corner from which width and height extend: width 2 with fraction 0.5
    // puts it 1 back along the wall from the hit.
    glm::vec3 position = hit.point - along * width * fractionXOffset - up * height * fractionYOffset;
    if (hit.wall) {
        marker->fromTheWindowToTheWallXOffset =
            static_cast<float>(std::abs(hit.wall->x - position.x) + std::abs(hit.wall->z - position.z));
    }
    if (auto* box = hit.object ? hit.object->GetComponent<engine::BoxCollider>() : nullptr) {
        // Start, far end and top are checked in turn, each from the position the previous check
        // left.
        if (!Contains(*box, position)) position = box->ClosestPoint(position);
        if (!Contains(*box, position + along * width))
            position = box->ClosestPoint(position + along * width) - along * width;
        if (!Contains(*box, position + up * height)) position = box->ClosestPoint(position + up * height) - up * height;
    }
    mover.SetPosition(position);

    if (!scaleCorner || !quad) return;
    // Needs the corner's new place, so it comes after SetPosition. A corner at local (0.75, 1.25)
    // gives a 1 by 1.5 quad centred at (0.5, 0.75), which keeps the quad's lower corner at the
    // piece's origin.
    glm::vec3 scale = glm::max(scaleCorner->transform().localPosition() + glm::vec3(0.25f, 0.25f, 0.f), glm::vec3(0.f));
    quad->SetLocalScale(scale);
    quad->SetLocalPosition({scale.x / 2, scale.y / 2, 0});
    if (marker->obj) {
        marker->obj->l = scale.x;
        marker->obj->h = scale.y;
    }
    glm::vec3 cornerLocal = scaleCorner->transform().localPosition();
    // A corner dragged to x = -0.6 gives width 0 and is put back at -0.25, the place that stands
    // for no width.
    if (std::abs(scale.x) < 1e-5f) cornerLocal.x = -0.25f;
    if (std::abs(scale.y) < 1e-5f) cornerLocal.y = -0.25f;
    scaleCorner->transform().SetLocalPosition(cornerLocal);
}

}  // namespace zelto
