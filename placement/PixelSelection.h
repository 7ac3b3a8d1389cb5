#pragma once

// Picking of placed products by colour IDs on the AR camera. First form: its settings, the copy the hub
// makes onto the AR camera, and the roots that are pickable; the picking itself comes with placement.

#include "engine/Component.h"
#include "engine/GameObject.h"

#include <glm/glm.hpp>

#include <string>
#include <vector>

namespace zelto {

class PixelSelection : public engine::Behaviour {
    ENGINE_COMPONENT(PixelSelection)

public:
    // Scene settings.
    int selectionLayer = 0;
    std::string selectionShader;
    float bufferScale = 1;
    int filterSize = 1;
    glm::vec2 samplingScreenPosition{0.5f};

    // Adds a picking component with these settings to `destination`.
    void Copy(engine::GameObject& destination) const;

    void AddRoot(engine::GameObject& root);
    void RemoveRoot(engine::GameObject& root);
    const std::vector<engine::Ref<engine::GameObject>>& Roots() const { return roots_; }

private:
    std::vector<engine::Ref<engine::GameObject>> roots_;
};

}  // namespace zelto
