/*
 * Looks up the camera once in Start and copies its orientation in each Update; with no camera,
 * Update leaves the object as it is.
 */
#include "core/Billboard.h"

#include "ar/Travlox.h"
#include "engine/GameObject.h"
#include "engine/Mesh.h"
#include "engine/Transform.h"

namespace zelto {

void Billboard::Start() {
    camera_ = Travlox::Instance ? Travlox::Instance->Camera : nullptr;
    if (alwaysOnTop && GetComponent<engine::MeshRenderer>()) renderQueue = kOverlayQueue;
}

void Billboard::Update() {
    if (!camera_) return;
    const glm::quat r = camera_->transform().rotation();
    // Facing and up both come from the camera's rotation, so a rolled device rolls the object too.
    const glm::vec3 facing = r * glm::vec3(0, 0, flip ? -1.f : 1.f);
    transform().LookAt(transform().position() + facing, r * glm::vec3(0, 1, 0));
}

}  // namespace zelto
