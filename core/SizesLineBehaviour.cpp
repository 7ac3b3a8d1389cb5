/*
 * Uses LookAt only to obtain the angles towards the camera, then overwrites the rotation with the
 * few that the line may take.
 */
#include "core/SizesLineBehaviour.h"

#include "ar/Travlox.h"
#include "engine/Camera.h"
#include "engine/Transform.h"

namespace zelto {

void SizesLineBehaviour::LateUpdate() {
    engine::Camera* camera = Travlox::Instance ? Travlox::Instance->Camera : nullptr;
    if (!camera) return;
    const glm::vec3 before = transform().localEulerAngles();
    transform().LookAt(camera->transform().position());
    const glm::vec3 after = transform().localEulerAngles();
    if (!_height) {
        transform().SetLocalEulerAngles({-after.x, before.y, before.z});
    } else {
        // Yaw snaps to a half turn with matching roll: 135 becomes 180, 45 becomes 0.
        const float w = after.y > 90 || after.y < -90 ? 180.f : 0.f;
        transform().SetLocalEulerAngles({after.x, w, w});
    }
}

}  // namespace zelto
