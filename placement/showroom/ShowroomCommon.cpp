/*
 * Finds the camera and named nodes for the showroom's parts and switches layers and active state,
 * answering a failed search with null.
 */
#include "placement/showroom/ShowroomCommon.h"

#include "core/TilkController.h"

namespace zelto::showroom {

engine::Camera* MainCamera(engine::Scene& scene) {
    if (auto* hub = TilkController::instance; hub && hub->ARCamera()) return hub->ARCamera();
    return scene.FindObjectOfType<engine::Camera>();
}

engine::Transform* Child(engine::Transform& parent, std::string_view name) {
    for (engine::Transform* child : parent.children())
        if (child->gameObject().name() == name) return child;
    return nullptr;
}

engine::Transform* FindInTree(engine::Transform& root, std::string_view name) {
    // Depth first: if A holds B and X, in that order, and B holds another X, the one under B is
    // returned.
    if (root.gameObject().name() == name) return &root;
    for (engine::Transform* child : root.children())
        if (auto* found = FindInTree(*child, name)) return found;
    return nullptr;
}

void ChangeLayersRecursively(engine::Transform& trans, int layer) {
    // `trans` keeps its own layer; MaterialSwitcher::Switch sets that separately.
    for (engine::Transform* child : trans.children()) {
        child->gameObject().layer = layer;
        ChangeLayersRecursively(*child, layer);
    }
}

void SetActive(const engine::Ref<engine::GameObject>& go, bool active) {
    // An empty reference is passed over, so callers need no check for optional parts.
    if (go) go->SetActive(active);
}

void SetActive(const std::vector<engine::Ref<engine::GameObject>>& list, bool active) {
    for (const auto& go : list) SetActive(go, active);
}

}  // namespace zelto::showroom
