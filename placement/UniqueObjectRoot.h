#pragma once

// Makes its object, with everything below it, pickable: it registers with the scene's first picking
// component when it starts and leaves it when destroyed. Without a picking component in the scene it
// registers nowhere.

#include "engine/Component.h"
#include "engine/Object.h"

#include <vector>

namespace engine {
class MeshRenderer;
}

namespace zelto {

class PixelSelection;

class UniqueObjectRoot : public engine::Behaviour {
    ENGINE_COMPONENT(UniqueObjectRoot)

public:
    // Picking keeps the list of renderers below the root instead of walking it every time.
    bool CacheRelevantChildren = false;

    void Start() override;
    void OnDestroy() override;
    // Leaves and registers again with the same picking component.
    void ReAdd();

    PixelSelection* pixelSelection() const { return pixelSelection_.get(); }
    std::vector<engine::Ref<engine::MeshRenderer>>& MeshCache() { return meshCache_; }
    void SetMeshCache(std::vector<engine::Ref<engine::MeshRenderer>> cache) { meshCache_ = std::move(cache); }

private:
    engine::Ref<PixelSelection> pixelSelection_;
    bool registered_ = false;
    std::vector<engine::Ref<engine::MeshRenderer>> meshCache_;
};

}  // namespace zelto
