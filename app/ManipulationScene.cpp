/*
 * Connects touches on the camera view to the controller that moves placed products. A full-screen
 * surface forwards pointer events to whichever controller is registered at that moment, and
 * ignores them when there is none. The set-up part makes an inactive picking template, the surface
 * and a selection ring, and hands each to the object that uses it. A separate subscription records
 * where the active product ended up when a manipulation is released.
 */
#include "app/ManipulationScene.h"

#include "app/PlacementScene.h"
#include "app/SceneItems.h"
#include "engine/Assets.h"
#include "engine/LayerMask.h"
#include "engine/Mesh.h"
#include "engine/Shader.h"
#include "placement/ObjectManipulationController.h"
#include "placement/PixelSelection.h"
#include "placement/ProductObjectContainer.h"
#include "ui/Image.h"

#include <cmath>
#include <memory>

namespace zelto::app {
namespace {

constexpr float kPickingBufferScale = 0.25f;
constexpr int kRingSegments = 32;
// Radii of the ring's inner and outer edge, which leave a band 0.08 wide.
constexpr float kRingInner = 0.56f, kRingOuter = 0.64f;

// Read afresh for each event and may be null, so callers have to test it.
ObjectManipulationController* Manipulation() {
    return ObjectManipulationController::instance;
}

// A flat ring in its own x-y plane, as the circle's rotation lays it on the floor.
std::shared_ptr<engine::Mesh> RingMesh() {
    auto mesh = std::make_shared<engine::Mesh>();
    mesh->name = "selection ring";
    std::vector<uint32_t> triangles;
    // Each step adds an inner vertex with an even index and an outer one with an odd index, 64 in
    // all. Step 8 lies at 90 degrees, so its inner vertex is at y = 0.56.
    for (int i = 0; i < kRingSegments; ++i) {
        float a = 2.f * 3.14159265f * static_cast<float>(i) / kRingSegments;
        glm::vec3 d(std::cos(a), std::sin(a), 0);
        mesh->vertices.push_back(d * kRingInner);
        mesh->vertices.push_back(d * kRingOuter);
        mesh->uv.push_back({0, 0});
        mesh->uv.push_back({1, 1});
        // The remainder closes the ring: step 31 has vertices 62 and 63 and joins them to 0 and 1
        // instead of running past the end. Each step adds two triangles.
        auto i0 = static_cast<uint32_t>(2 * i), i1 = i0 + 1, j0 = static_cast<uint32_t>(2 * ((i + 1) % kRingSegments)),
             j1 = j0 + 1;
        triangles.insert(triangles.end(), {i0, i1, j1, i0, j1, j0});
    }
    mesh->subMeshes = {triangles};
    mesh->RecalculateBounds();
    return mesh;
}

}  // namespace

// A press opens the ray and the release below ends it, whether or not a drag came between. The
// event data is unused here, as the controller's methods take no position.
void ARTouchSurface::OnPointerDown(ui::PointerEventData&) {
    if (auto* m = Manipulation()) m->ValidRay();
}
void ARTouchSurface::OnPointerUp(ui::PointerEventData&) {
    if (auto* m = Manipulation()) m->KillValidRay();
}
void ARTouchSurface::OnBeginDrag(ui::PointerEventData&) {
    if (auto* m = Manipulation()) m->BeginDrag();
}
void ARTouchSurface::OnDrag(ui::PointerEventData&) {
    if (auto* m = Manipulation()) m->Dragging();
}
void ARTouchSurface::OnEndDrag(ui::PointerEventData&) {
    if (auto* m = Manipulation()) m->EndDrag();
}

void AddManipulation(engine::Scene& scene, engine::Transform& canvas, engine::Transform& placementRoot,
                     TilkController& hub) {
    // The same layer number is named here and set in the picking mask below; the two have to
    // agree.
    engine::LayerMask::SetLayerName(kPixelSelectLayer, "PixelSelect");
    // Each pixel takes the global colour current at drawing time, with no light or texture, so an
    // object comes out in one flat colour.
    auto shader = std::make_shared<engine::Shader>(
        "Hidden/PixelSelect", std::vector<std::string>{},
        [](const engine::PixelInput&) { return engine::Shader::GetGlobalColor("pixelselect_objectcolor"); });
    engine::Shader::Register(shader);
    auto& pickingTemplate = engine::Assets::Of(scene).CreateGameObject("PixelSelection");
    // Switched off before the component is added, so the template itself does not run.
    pickingTemplate.SetActive(false);
    auto* picking = pickingTemplate.AddComponent<PixelSelection>();
    picking->_selectionLayer->Set(kPixelSelectLayer);
    picking->_selectionShader = shader;
    picking->_bufferScale = kPickingBufferScale;
    hub._pixelSelectionTemplate = &pickingTemplate;

    auto& surface = FullScreen(scene, "RayCatcher", canvas);
    // Fully transparent, so the camera picture stays visible behind the surface.
    surface.gameObject().AddComponent<ui::Image>()->color = {0, 0, 0, 0};
    surface.gameObject().AddComponent<ARTouchSurface>();
    // Starts switched off and catches nothing until it is activated through the pointer given to
    // the hub.
    surface.gameObject().SetActive(false);
    hub._rayCatcherObject = &surface.gameObject();

    // Built on the first call and shared by later ones, so changing this mesh would change every
    // ring that uses it.
    static const auto ring = RingMesh();
    auto& circle = scene.CreateGameObject("ActiveSelectionCircle", &placementRoot);
    circle.layer = kModelLayer;
    circle.AddComponent<engine::MeshFilter>()->sharedMesh = ring;
    auto* renderer = circle.AddComponent<engine::MeshRenderer>();
    renderer->castShadows = false;
    auto material = std::make_shared<engine::Material>("Unlit/Transparent", "selection circle");
    material->SetMainColor({0.1f, 0.45f, 0.9f, 1});
    renderer->sharedMaterials = {std::move(material)};
    // Hidden until something is selected. If the scene has no manipulation controller, the circle
    // stays hidden and unlinked.
    circle.SetActive(false);
    if (auto* manipulation = placementRoot.gameObject().scene().FindObjectOfType<ObjectManipulationController>(true))
        manipulation->SelectionCircle = &circle;
}

// The callback keeps a reference to the trace, so the trace has to outlive the connections.
void TraceManipulation(sim::Trace& trace, engine::ConnectionSet& connections) {
    connections += ObjectManipulationController::OnPointerUp.Subscribe([&trace] {
        // Hub and active product are looked up at the release, not at subscription, so a changed
        // selection is followed. With no active product nothing is written.
        auto* hub = TilkController::instance;
        ProductObjectContainer* active = hub ? hub->ActiveProductObjectContainer() : nullptr;
        if (!active) return;
        // Rounds to three decimals, so 1.23456 becomes 1.235. The yaw below keeps one decimal:
        // 45.678 becomes 45.7.
        auto mm = [](float v) { return std::round(static_cast<double>(v) * 1000) / 1000; };
        // The container may have no product record; its line then carries an empty product id.
        const auto& record = active->ProductObject();
        glm::vec3 p = active->transform().position();
        float yaw = active->transform().eulerAngles().y;
        trace.Emit("manipulation", {{"event", std::string("released")},
                                    {"product", record ? record->_productID : std::string()},
                                    {"x", mm(p.x)},
                                    {"y", mm(p.y)},
                                    {"z", mm(p.z)},
                                    {"yaw", std::round(static_cast<double>(yaw) * 10) / 10}});
    });
}

}  // namespace zelto::app
