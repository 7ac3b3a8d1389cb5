#pragma once

// The tappable billboard button on an animated part's trigger: a tap on its collider in the free-look
// camera's view toggles the part it names. Before it is drawn it hands its shader the camera's
// orientation ("_Billboard_Matrix"), once per rendered frame, so the button turns to face the viewer.
// Main thread.

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Mesh.h"
#include "engine/Object.h"
#include "placement/ObjectAnimationController.h"

#include <cstdint>
#include <memory>

namespace zelto {

class WorldButton : public engine::Behaviour {
    ENGINE_COMPONENT(WorldButton)

public:
    WorldButton() = default;
    // A copy listens to its own renderer once it starts.
    WorldButton(const WorldButton& other)
        : engine::Behaviour(other),
          parentController(other.parentController),
          billboardMaterial(other.billboardMaterial) {}

    // The part this button toggles.
    engine::Ref<ObjectAnimationController> parentController;
    std::shared_ptr<engine::Material> billboardMaterial;
    int64_t lastFrame = -1;
    int propId = -1;

    void Start() override;
    void OnDestroy() override;

private:
    void OnWillRenderObject();

    engine::Connection willRender_;
};

}  // namespace zelto
