/*
 * Builds product containers and a small model for tests. MakeContainer finds or creates the
 * scene's template and hands out an active copy. AddStandInModel then hangs a model under such a
 * container and points the container's fields at it.
 */
#include "tests/support/ProductContainers.h"

#include "app/PlacementScene.h"
#include "engine/Assets.h"
#include "engine/Instantiate.h"
#include "engine/Mesh.h"

#include <memory>

namespace zelto::test {

ProductObjectContainer& MakeContainer(engine::Scene& scene, engine::Transform* parent) {
    engine::GameObject* poc = nullptr;
    // The template is inactive, so the search has to take in inactive objects. The name tells it
    // from other containers.
    for (auto* c : engine::Assets::Of(scene).FindObjectsOfType<ProductObjectContainer>(true))
        if (c->gameObject().name() == "POC") poc = &c->gameObject();
    if (!poc) poc = &app::AddProductContainerTemplate(scene);
    auto& copy = engine::Instantiate(*poc, parent);
    // The copy is switched on here because its template is kept inactive.
    copy.SetActive(true);
    return *copy.GetComponent<ProductObjectContainer>();
}

engine::GameObject& AddStandInModel(ProductObjectContainer& container) {
    engine::Scene& scene = container.gameObject().scene();
    auto& model = scene.CreateGameObject("model", &container.transform());
    auto mesh = std::make_shared<engine::Mesh>();
    // Two opposite corners are enough for the bounds: a cube of side 1 standing on y = 0. The mesh
    // is given no triangles, so it serves for measuring, not for drawing.
    mesh->vertices = {{-0.5f, 0, -0.5f}, {0.5f, 1, 0.5f}};
    mesh->RecalculateBounds();
    auto& body = scene.CreateGameObject("body", &model.transform());
    body.AddComponent<engine::MeshFilter>()->sharedMesh = mesh;
    body.AddComponent<engine::MeshRenderer>()->sharedMaterials = {
        std::make_shared<engine::Material>("Standard", "wood")};
    auto& ground = scene.CreateGameObject("groundplane", &model.transform());
    ground.AddComponent<engine::MeshFilter>()->sharedMesh = mesh;
    auto shadow = std::make_shared<engine::Material>("Shadow", "groundplane");
    shadow->SetFloat("_AlphaMult", 0.5f);
    shadow->SetFloat("_AlphaThreshold", 0.8f);
    auto* renderer = ground.AddComponent<engine::MeshRenderer>();
    renderer->sharedMaterials = {shadow};
    container.Model = &model;
    container.ShadowPlane = renderer;
    return model;
}

}  // namespace zelto::test
