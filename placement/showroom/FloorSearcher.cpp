/*
 * Turns the platform's plane anchors into visible floor pieces and places the portal by hit tests.
 * FloorSearcher keeps one FloorSpecs per anchor identifier and raises events as anchors come,
 * change and go; FloorSpawner answers by creating or destroying a FloorSpanElement. The element
 * shares its FloorSpecs with the searcher's map and listens to it directly, so updates do not pass
 * through the spawner. PortalARPlacer works apart from these, moving the portal under the screen
 * centre until a tap fixes it.
 */
#include "placement/showroom/FloorSearcher.h"

#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Instantiate.h"
#include "engine/Mesh.h"
#include "placement/showroom/Portal.h"
#include "ui/EventSystem.h"

#include <cmath>
#include <numbers>

namespace zelto {

// ---- FloorSpecs ----

void FloorSpecs::UpdateAnchor(PlaneAnchor anchor) {
    // Stored before the event, because listeners read the pose back from this object.
    anchor_ = std::move(anchor);
    OnUpdate();
}

void FloorSpecs::SetColor(glm::vec4 color) {
    _color = color;
    OnUpdate();
}

glm::vec3 FloorSpecs::Position() const {
    const glm::vec4& t = anchor_.transform[3];
    // The z axis is flipped between the anchor's space and the scene's: (1, 0, 2) becomes (1, 0,
    // -2). Rotation must mirror the same axis.
    return {t.x, t.y, -t.z};
}

glm::quat FloorSpecs::Rotation() const {
    glm::quat q = QuaternionFromMatrix(anchor_.transform);
    // Negating z and w describes the same rotation as negating x and y, which is the mirror image
    // along z. A turn of 90 degrees about y, (0, 0.707, 0, 0.707), becomes -90 degrees.
    q.z = -q.z;
    q.w = -q.w;
    return q;
}

// The diagonal gives the size of each component and the off-diagonal differences give the signs,
// with w kept non-negative. It expects a rotation without scale. For 90 degrees about y the
// diagonal is 0, 1, 0, so w and y are both sqrt(2) / 2, and m02 - m20 = 2 makes y positive.
glm::quat FloorSpecs::QuaternionFromMatrix(const glm::mat4& m) {
    // glm indexes [column][row]; mRC below is row R, column C.
    const float m00 = m[0][0], m11 = m[1][1], m22 = m[2][2];
    const float m21 = m[1][2], m12 = m[2][1], m02 = m[2][0], m20 = m[0][2], m10 = m[0][1], m01 = m[1][0];
    auto withSign = [](float v, float diff) { return diff >= 0 ? v : -v; };
    glm::quat q;
    // Rounding can push a sum slightly below 0, where the square root would give NaN.
    q.w = std::sqrt(std::max(0.f, 1 + m00 + m11 + m22)) / 2;
    q.x = withSign(std::sqrt(std::max(0.f, 1 + m00 - m11 - m22)) / 2, m21 - m12);
    q.y = withSign(std::sqrt(std::max(0.f, 1 - m00 + m11 - m22)) / 2, m02 - m20);
    q.z = withSign(std::sqrt(std::max(0.f, 1 - m00 - m11 + m22)) / 2, m10 - m01);
    return q;
}

// A three-way result, not a less-than: heights 0.4 and 0.1 give 1, so a sort predicate has to
// compare it with 0.
int FloorSpecs::SortByY(const FloorSpecs& x, const FloorSpecs& y) {
    const float a = x.Position().y, b = y.Position().y;
    return a > b ? 1 : a < b ? -1 : 0;
}

// ---- FloorSearcher ----

FloorSearcher& FloorSearcher::Instance() {
    static FloorSearcher instance;
    return instance;
}

void FloorSearcher::Init() {
    // A second call would otherwise subscribe again and handle each anchor event twice.
    if (_isInitialized) return;
    platform_ += PlaneAnchors::AnchorAdded.Subscribe([this](const PlaneAnchor& a) { AddAnchor(a); });
    platform_ += PlaneAnchors::AnchorUpdated.Subscribe([this](const PlaneAnchor& a) { UpdateAnchor(a); });
    platform_ += PlaneAnchors::AnchorRemoved.Subscribe([this](const PlaneAnchor& a) { RemoveAnchor(a); });
    _isInitialized = true;
}

void FloorSearcher::AddAnchor(const PlaneAnchor& anchor) {
    // The map holds each plane once: a known id reported again is that plane's update.
    if (planeAnchorMap.contains(anchor.identifier)) {
        UpdateAnchor(anchor);
        return;
    }
    auto specs = std::make_shared<FloorSpecs>(anchor);
    // The map entry must exist before the event, since FloorSpawner looks there for the shared
    // specs of the new plane.
    planeAnchorMap.emplace(anchor.identifier, specs);
    ++numOfAnchors_;
    OnAddAnchor(*specs);
}

void FloorSearcher::UpdateAnchor(const PlaneAnchor& anchor) {
    auto it = planeAnchorMap.find(anchor.identifier);
    // Updates for an unknown identifier are dropped, not treated as additions.
    if (it == planeAnchorMap.end()) return;
    auto specs = it->second;
    specs->UpdateAnchor(anchor);
    OnUpdateAnchor(*specs);
}

void FloorSearcher::RemoveAnchor(const PlaneAnchor& anchor) {
    auto it = planeAnchorMap.find(anchor.identifier);
    if (it == planeAnchorMap.end()) return;
    // This copy keeps the specs alive while listeners run, and the event comes before the erase so
    // they still find the plane in the map.
    auto specs = it->second;
    OnBeforeRemoveAnchor(*specs);
    planeAnchorMap.erase(anchor.identifier);
    --numOfAnchors_;
}

// Drops the planes without raising OnBeforeRemoveAnchor; clearing the flag lets Init subscribe
// again.
void FloorSearcher::Destroy() {
    platform_.Clear();
    _isInitialized = false;
    planeAnchorMap.clear();
    numOfAnchors_ = 0;
}

std::vector<std::shared_ptr<FloorSpecs>> FloorSearcher::GetAllPlanes() const {
    std::vector<std::shared_ptr<FloorSpecs>> out;
    for (const auto& [id, specs] : planeAnchorMap) out.push_back(specs);
    return out;
}

// ---- FloorSpanElement ----

void FloorSpanElement::SetSpecs(std::shared_ptr<FloorSpecs> specs) {
    specs_ = std::move(specs);
    // The old subscription goes first, so the element never follows two planes. Null specs leave
    // it detached where it stands.
    update_.reset();
    if (!specs_) return;
    update_ = specs_->OnUpdate.Subscribe([this] { UpdateToSpecs(); });
    // OnUpdate reports only later changes, so the present state is applied here.
    UpdateToSpecs();
}

void FloorSpanElement::UpdateToSpecs() {
    if (!specs_) return;
    transform().SetPosition(specs_->Position());
    transform().SetRotation(specs_->Rotation());
    transform().SetLocalScale(specs_->Scale() * 0.1f);
    if (auto* renderer = GetComponent<engine::MeshRenderer>(); renderer && !renderer->sharedMaterials.empty()) {
        // The element's own copy, so planes do not share a colour.
        auto& m = renderer->sharedMaterials[0];
        if (m) {
            m = std::make_shared<engine::Material>(*m);
            m->SetColor("_Color", specs_->Color());
        }
    }
}

// ---- FloorSpawner ----

void FloorSpawner::Awake() {
    // Only planes added after this point get an element, as those already in the searcher are not
    // replayed.
    auto& searcher = FloorSearcher::Instance();
    hooks_ += searcher.OnAddAnchor.Subscribe([this](FloorSpecs& plane) { OnNewFloor(plane); });
    hooks_ += searcher.OnBeforeRemoveAnchor.Subscribe([this](FloorSpecs& plane) { OnBeforeRemoveAnchor(plane); });
}

void FloorSpawner::OnNewFloor(FloorSpecs& plane) {
    if (!elementTemplate) return;
    auto& copy = engine::Instantiate(elementTemplate->gameObject());
    copy.SetActive(true);
    auto* element = copy.GetComponent<FloorSpanElement>();
    if (!element) return;
    std::uniform_real_distribution<float> unit(0.f, 1.f);
    if (auto* r = copy.GetComponent<engine::MeshRenderer>(); r && !r->sharedMaterials.empty() && r->sharedMaterials[0])
        r->sharedMaterials[0]->SetColor("_Color", {unit(colours_), unit(colours_), unit(colours_), 1});
    std::shared_ptr<FloorSpecs> specs;
    for (const auto& known : FloorSearcher::Instance().GetAllPlanes())
        if (known.get() == &plane) specs = known;
    if (!specs) specs = std::make_shared<FloorSpecs>(plane.anchor());
    element->SetSpecs(specs);
    _floors[plane.anchor().identifier] = element;
    OnNewSpawned(*element);
}

void FloorSpawner::OnBeforeRemoveAnchor(FloorSpecs& plane) {
    auto it = _floors.find(plane.anchor().identifier);
    if (it == _floors.end()) return;
    engine::Ref<FloorSpanElement> element = it->second;
    // The entry goes before listeners run, so GetAllElements no longer returns the element
    // although it still exists until Destroy.
    _floors.erase(it);
    if (!element) return;
    OnSpawnRemoved(*element);
    gameObject().scene().Destroy(element->gameObject());
}

std::vector<FloorSpanElement*> FloorSpawner::GetAllElements() const {
    std::vector<FloorSpanElement*> out;
    for (const auto& [id, element] : _floors)
        if (element) out.push_back(element.get());
    return out;
}

int FloorSpawner::SortByY(const FloorSpanElement& x, const FloorSpanElement& y) {
    if (!x.specs() || !y.specs()) return 0;
    return FloorSpecs::SortByY(*x.specs(), *y.specs());
}

// ---- PortalARPlacer ----

void PortalARPlacer::Awake() {
    _portalRef = GetComponent<Portal>();
}

void PortalARPlacer::Start() {
    StartCoroutine(WaitForDelay());
}

engine::Routine PortalARPlacer::WaitForDelay() {
    // Taps are ignored until this delay has passed, because Update checks the flag set after it.
    co_await engine::WaitForSeconds(delayAfterShake);
    _positioningPortal = true;
    while (!_isPortalPlaced) {
        MovePortalToMiddleOfScreen();
        co_await engine::WaitForFixedUpdate();
    }
}

void PortalARPlacer::PlacePortal() {
    _isPortalPlaced = true;
    // Ends both the coroutine's loop and the handling of taps.
    _positioningPortal = false;
    if (_portalRef) _portalRef->Open();
}

void PortalARPlacer::MovePortalToMiddleOfScreen() {
    useExtents = false;
    engine::Camera* cam = _portalRef ? _portalRef->GetCam() : nullptr;
    if (!cam || cam->pixelWidth() <= 0 || cam->pixelHeight() <= 0) return;
    // The screen centre as a fraction of the camera's pixel size: 0.5 when the two sizes match.
    // The check above rules out division by zero.
    const glm::vec2 point{engine::Screen::width * 0.5f / static_cast<float>(cam->pixelWidth()),
                          engine::Screen::height * 0.5f / static_cast<float>(cam->pixelHeight())};
    // Existing planes are tried only when the estimated one gives no hit; without any hit the
    // portal stays where it was.
    for (auto type : {ARHitTestResultType::EstimatedHorizontalPlane, ARHitTestResultType::ExistingPlaneUsingExtent})
        if (HitTestWithResultType(point, type)) return;
}

bool PortalARPlacer::HitTestWithResultType(glm::vec2 point, ARHitTestResultType type) {
    if (!PlaneAnchors::hitTest) return false;
    auto results = PlaneAnchors::hitTest(point, type);
    if (results.empty()) return false;
    const ARHitResult& hit = results.front();
    glm::vec3 p(hit.worldTransform[3]);
    engine::Camera* cam = _portalRef ? _portalRef->GetCam() : nullptr;
    const glm::vec3 c = cam ? cam->transform().position() : glm::vec3(0.f);
    // A hit nearer than 1 is pushed away from the camera by what is missing: 0.6 moves 0.4
    // further. The second test avoids normalising a zero vector.
    if (hit.distance < 1 && glm::distance(p, c) > 0) p += glm::normalize(p - c) * (1 - hit.distance);
    transform().SetPosition(p);
    const glm::vec3 d = transform().position() - c;
    glm::vec3 e = transform().eulerAngles();
    // Yaw follows the horizontal direction from the camera, while x and z angles are kept: an
    // offset of (0, 0, 2) gives -90 + 180 = 90, and (2, 0, 0) gives 180.
    e.y = std::atan2(-d.z, d.x) * 180 / std::numbers::pi_v<float> + 180;
    transform().SetRotation(engine::EulerToQuat(e));
    return true;
}

void PortalARPlacer::Update() {
    if (!_positioningPortal || engine::Input::touchCount() < 1) return;
    // A touch on the user interface must not place the portal.
    if (ui::EventSystem::current && ui::EventSystem::current->IsPointerOverGameObject()) return;
    if (engine::Input::GetTouch(0).phase == engine::TouchPhase::Began) PlacePortal();
}

}  // namespace zelto
