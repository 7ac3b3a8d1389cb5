/*
 * Writes the current camera's orientation into the button's material just before its renderer
 * draws, through a subscription made in Start.
 */
#include "placement/WorldButton.h"

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Shader.h"
#include "engine/Time.h"
#include "engine/Transform.h"

namespace zelto {

void WorldButton::Start() {
    transform().SetLocalPosition(glm::vec3(0.f));
    transform().SetLocalRotation(glm::quat(1.f, 0.f, 0.f, 0.f));
    propId = engine::Shader::PropertyToID("_Billboard_Matrix");
    if (auto* renderer = gameObject().GetComponent<engine::MeshRenderer>()) {
        billboardMaterial = renderer->sharedMaterial();
        willRender_ = renderer->OnWillRenderObject.Subscribe([this](engine::MeshRenderer&) { OnWillRenderObject(); });
    }
}

void WorldButton::OnDestroy() {
    // The handler captures this, so it must not outlive the component.
    willRender_.reset();
}

void WorldButton::OnWillRenderObject() {
    // A second camera in the same frame keeps the first one's matrix.
    if (lastFrame == engine::Time::frameCount()) return;
    const engine::Camera* camera = engine::Camera::current();
    if (!camera || !billboardMaterial) return;
    // Recorded only after the checks, so a call without a camera leaves the frame open for a later
    // one.
    lastFrame = engine::Time::frameCount();
    glm::mat4 m = camera->cameraToWorldMatrix();
    // Clearing the translation column leaves only orientation for the shader.
    m[3] = glm::vec4(0.f, 0.f, 0.f, m[3][3]);
    billboardMaterial->SetMatrix("_Billboard_Matrix", m);
}

}  // namespace zelto
