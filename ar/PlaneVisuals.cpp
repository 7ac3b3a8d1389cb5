/*
 * Drives the ground plane's animation and meshes, and gives newly reported AR planes coloured grid
 * visuals. The PlaneHolder steps can be called directly or by name through ResolveMethod.
 * PlaneVisualizationManager asks the AR service for new planes in each Update while planes are
 * shown, and keeps one visual per plane id so that a repeated report updates the visual it already
 * has.
 */
#include "ar/PlaneVisuals.h"

#include "ar/Travlox.h"
#include "engine/Scene.h"
#include "placement/ObjectManipulationController.h"

namespace zelto {

void PlaneHolder::PlayGroundAnim() {
    // This holder is the fallback when there is no shared ground plane or no holder beneath it.
    PlaneHolder* holder = this;
    auto* manipulation = ObjectManipulationController::instance;
    if (manipulation && manipulation->GroundPlane)
        if (auto* found = manipulation->GroundPlane->GetComponentInChildren<PlaneHolder>(true)) holder = found;
    PlayOn(*holder);
}

void PlaneHolder::PlayOn(PlaneHolder& holder) {
    // A circle trigger still pending is cleared, so the circle does not start along with the
    // ground animation.
    if (holder.animatorCircle) holder.animatorCircle->ResetTrigger("SetAnimPlay");
    if (holder.mesh) holder.mesh->SetEnabled(true);
    if (holder.animator) holder.animator->SetTrigger("PlayGroundAnim");
}

// Unlike PlayGroundAnim, this acts on this very holder and leaves the circle's trigger alone.
void PlaneHolder::SetPosition() {
    if (mesh) mesh->SetEnabled(true);
    if (animator) animator->SetTrigger("PlayGroundAnim");
}

void PlaneHolder::ShowOcclusionCircle() {
    if (!animatorCircle) return;
    // Scaled to zero before it is activated, so the circle does not appear at an earlier size; the
    // trigger comes last, once the object is active.
    animatorCircle->transform().SetLocalScale(glm::vec3(0.f));
    animatorCircle->gameObject().SetActive(true);
    animatorCircle->SetTrigger("SetAnimPlay");
}

void PlaneHolder::StartAnim() {
    if (mesh) mesh->SetEnabled(true);
    if (mesh2) mesh2->SetEnabled(true);
    if (bottomOcclusion) bottomOcclusion->SetActive(true);
}

void PlaneHolder::EndAnim() {
    if (bottomOcclusion) bottomOcclusion->SetActive(false);
    // StartAnim does not switch the circle on, ShowOcclusionCircle does, yet both end here.
    if (animatorCircle) animatorCircle->gameObject().SetActive(false);
    if (mesh) mesh->SetEnabled(false);
    if (mesh2) mesh2->SetEnabled(false);
}

void PlaneHolder::DisableMesh() {
    if (mesh) mesh->SetEnabled(false);
}

std::function<void()> PlaneHolder::ResolveMethod(std::string_view name) {
    // The strings are what callers use, so renaming a method must leave its string alone, and a
    // new step needs its own entry.
    static const engine::MethodTable<PlaneHolder> table{{"PlayGroundAnim", &PlaneHolder::PlayGroundAnim},
                                                        {"SetPosition", &PlaneHolder::SetPosition},
                                                        {"ShowOcclusionCircle", &PlaneHolder::ShowOcclusionCircle},
                                                        {"StartAnim", &PlaneHolder::StartAnim},
                                                        {"EndAnim", &PlaneHolder::EndAnim},
                                                        {"DisableMesh", &PlaneHolder::DisableMesh}};
    return table.Bind(this, name);
}

engine::GameObject* PlaneVisualizationManager::MakeVisual() {
    auto& scene = gameObject().scene();
    // Only the template's name is used; the object is built from new components under this
    // manager.
    std::string name = TrackedPlaneTemplate ? TrackedPlaneTemplate->name() : std::string("TrackedPlaneVisual");
    auto& go = scene.CreateGameObject(name, &transform());
    go.AddComponent<TrackedPlaneVisual>();
    go.AddComponent<PlaneMeshRenderer>();
    return &go;
}

void PlaneVisualizationManager::Update() {
    // Switching planes off stops updates but leaves existing visuals as they are.
    if (!_showPlanes) return;
    platform::ARService* service = Service ? Service : Travlox::Instance ? Travlox::Instance->Service : nullptr;
    if (!service) return;
    newPlanes_ = service->newPlanes();
    std::uniform_real_distribution<float> unit(0.f, 1.f);
    // Every plane new in this frame gets its visual, not only the first; one reported again under an id
    // that already has a visual only refreshes it.
    for (const auto& plane : newPlanes_) {
        auto known = visuals_.find(plane.id);
        // An id whose reference has become empty falls through, gets a new visual and has its map
        // entry replaced below.
        if (known != visuals_.end() && known->second) {
            known->second->Initialize(plane);
            continue;
        }
        engine::GameObject* go = MakeVisual();
        go->transform().SetLocalPosition(glm::vec3(0.f));
        go->transform().SetLocalRotation(glm::quat(1.f, 0.f, 0.f, 0.f));
        auto* visual = go->GetComponent<TrackedPlaneVisual>();
        visual->Initialize(plane);
        auto* renderer = go->GetComponent<PlaneMeshRenderer>();
        // The generator has a fixed seed, so the nth visual gets the same colour on every run.
        float r = unit(random_), g = unit(random_), b = unit(random_);
        renderer->colors["_GridColor"] = {r, g, b, 1.f};
        renderer->floats["_UvRotation"] = 0.f;
        visuals_[plane.id] = visual;
    }
}

}  // namespace zelto
