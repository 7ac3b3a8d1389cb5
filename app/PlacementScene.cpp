/*
 * Assembles, once and switched off, the object tree that a placed product is copied from. The
 * bundle loader drives it: its finished event first has the container build the model and then has
 * the selection circle animate, so the order in which the two listeners are added is part of the
 * behaviour. The circle's four corner marks share one mesh but have a material each.
 */
#include "app/PlacementScene.h"

#include "catalogue/AssetLoaderController.h"
#include "engine/Assets.h"
#include "engine/LayerMask.h"
#include "engine/Mesh.h"
#include "multiuser/MultiZeltoTransformable.h"
#include "placement/ProductObjectContainer.h"
#include "placement/SelectionCircleBehaviour.h"

#include <array>
#include <memory>

namespace zelto::app {
namespace {

constexpr float kCornerHalfSize = 0.04f;
// Along both axes, so a mark's centre is about 0.354 from the middle and its outer edges are at
// 0.29.
constexpr float kCornerOffset = 0.25f;

// A square of two triangles spanned by the half axes u and v around the origin.
std::shared_ptr<engine::Mesh> Square(const char* name, glm::vec3 u, glm::vec3 v) {
    auto mesh = std::make_shared<engine::Mesh>();
    mesh->name = name;
    mesh->vertices = {-u - v, u - v, u + v, -u + v};
    mesh->uv = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // Both triangles share the diagonal from corner 0 to corner 2 and wind the same way, so they
    // face the same side.
    mesh->subMeshes = {{0, 1, 2, 0, 2, 3}};
    mesh->RecalculateBounds();
    return mesh;
}

// The circle lies flat on the floor (its own x and y span the floor); the corner marks start hidden.
SelectionCircleBehaviour& AddSelectionCircle(engine::Scene& scene, engine::Transform& parent) {
    static const auto mesh = Square("corner", {kCornerHalfSize, 0, 0}, {0, kCornerHalfSize, 0});
    auto& circleObject = scene.CreateGameObject("SelectionCircle", &parent);
    circleObject.transform().SetLocalEulerAngles({90, 0, 0});
    auto* circle = circleObject.AddComponent<SelectionCircleBehaviour>();
    const std::array<glm::vec2, 4> quadrants{{{1, 1}, {-1, 1}, {-1, -1}, {1, -1}}};
    for (size_t i = 0; i < quadrants.size(); ++i) {
        auto& corner = scene.CreateGameObject("Corner" + std::to_string(i), &circleObject.transform());
        corner.transform().SetLocalPosition({quadrants[i] * kCornerOffset, 0});
        // One material per mark, because each starts with its own alpha and a shared one would
        // give all four the last value.
        auto material = std::make_shared<engine::Material>("Unlit/Transparent", "corner");
        material->SetMainColor({1, 1, 1, circle->_initialCornersAlpha[i]});
        corner.AddComponent<engine::MeshFilter>()->sharedMesh = mesh;
        auto* renderer = corner.AddComponent<engine::MeshRenderer>();
        renderer->castShadows = false;
        renderer->sharedMaterials = {std::move(material)};
        corner.SetActive(false);
        circle->_corners[i] = &corner;
    }
    return *circle;
}

}  // namespace

engine::GameObject& AddProductContainerTemplate(engine::Scene& owner) {
    engine::LayerMask::SetLayerName(kModelLayer, "3D");
    // The template goes into the asset scene that belongs to the owner, not into the owner itself.
    engine::Scene& scene = engine::Assets::Of(owner);
    auto& go = scene.CreateGameObject("POC");
    // Switched off before any component is added, so they all join an inactive object.
    go.SetActive(false);
    auto* container = go.AddComponent<ProductObjectContainer>();
    auto* loader = go.AddComponent<AssetLoaderController>();
    // Listeners are bound by method name, so renaming the method means changing this string too.
    loader->_onDownloadFinishedEvent.AddPersistentListener(*container, "LoadObject");
    container->Alc = loader;
    container->_appearDuration = 0.5f;
    go.AddComponent<MultiZeltoTransformable>();
    container->Scb = &AddSelectionCircle(scene, go.transform());
    // The circle settles and shows its corners once the model has arrived.
    loader->_onDownloadFinishedEvent.AddPersistentListener(*container->Scb, "AnimatePlace");
    auto& billboard = scene.CreateGameObject("LockedBillboard", &go.transform());
    billboard.transform().SetLocalPosition({0, 1.2f, 0});
    billboard.SetActive(false);
    container->_lockedBillboard = &billboard;
    return go;
}

}  // namespace zelto::app
