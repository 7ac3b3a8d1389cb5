#include "placement/SelectionCircleBehaviour.h"

#include "engine/Mesh.h"

namespace zelto {

void SelectionCircleBehaviour::EnableCorners() {
    for (size_t i = 0; i < _corners.size(); ++i) {
        auto* corner = _corners[i].get();
        if (!corner) continue;
        if (auto* renderer = corner->GetComponent<engine::MeshRenderer>()) {
            if (const auto& material = renderer->sharedMaterial()) {
                glm::vec4 colour = material->color();
                colour.a = _initialCornersAlpha[i];
                material->SetMainColor(colour);
            }
        }
        corner->SetActive(true);
    }
}

}  // namespace zelto
