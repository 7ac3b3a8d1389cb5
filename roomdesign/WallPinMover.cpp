/*
 * Update eases the pin towards its goal and drags the free end of the guides, index 1, along with
 * it, while AddLinePoint sets up their fixed end, index 0; without dottedLine neither method
 * touches the second guide.
 */
#include "roomdesign/WallPinMover.h"

#include "engine/Time.h"
#include "roomdesign/RuderovER.h"

#include <algorithm>

namespace zelto {

void WallPinMover::Update() {
    engine::Transform& pin = transform();
    if (auto* room = RuderovER::instance) {
        if (auto ground = room->GroundPointAt(RuderovER::crossHairPosition())) {
            // A frame of 0.05 s covers 0.05 / 0.25, a fifth of the remaining gap; the clamp keeps
            // a frame longer than EASING from overshooting.
            float t = std::clamp(static_cast<float>(engine::Time::deltaTime()) / EASING, 0.f, 1.f);
            pin.SetPosition(pin.position() + (*ground - pin.position()) * t);
        }
    }
    if (dottedLine && dottedLine->positionCount() == 2) {
        if (dottedLine2) {
            dottedLine2->SetPositionCount(2);
            dottedLine2->SetPosition(1, pin.position());
        }
        dottedLine->SetPosition(1, pin.position());
    }
}

void WallPinMover::AddLinePoint(glm::vec3 pt, glm::vec3 zeroPoint) {
    if (!dottedLine) return;
    if (dottedLine->positionCount() == 0) {
        dottedLine->SetPositionCount(2);
        dottedLine->SetPosition(0, pt);
        dottedLine->SetPosition(1, pt);
        if (dottedLine2) {
            dottedLine2->SetPositionCount(1);
            dottedLine2->SetPosition(0, pt);
        }
        return;
    }
    if (dottedLine2) dottedLine2->SetPositionCount(2);
    if (dottedLine->positionCount() == 1) {
        dottedLine->SetPositionCount(2);
        dottedLine->SetPosition(1, transform().position());
    } else {
        // Index 1 must be read before it is overwritten: a guide from A to P becomes one from P to
        // pt, where P is the end Update last put on the pin.
        dottedLine->SetPosition(0, dottedLine->GetPosition(1));
        dottedLine->SetPosition(1, pt);
    }
    if (dottedLine2) {
        dottedLine2->SetPosition(0, zeroPoint);
        dottedLine2->SetPosition(1, pt);
    }
}

}  // namespace zelto
