#pragma once

// The placement's part of the scene "AR": the render layer "3D" of the product models and the product
// container template every placement copies (an inactive asset "POC": the container with its bundle
// loader, whose finished event builds the model, the shared-room pose publisher, the selection circle on
// the floor and the locked billboard).

#include "engine/Scene.h"

namespace zelto::app {

// The layer placed models are drawn and picked on.
constexpr int kModelLayer = 8;

// Names the models' layer and makes the template among the scene's assets.
engine::GameObject& AddProductContainerTemplate(engine::Scene& scene);

}  // namespace zelto::app
