#pragma once

// Product containers as placement makes them: copies of the scene's container template (made on first
// use, inactive, named "POC"), and a stand-in model with its shadow plane for tests that need no bundle.

#include "engine/Scene.h"
#include "placement/ProductObjectContainer.h"

namespace zelto::test {

// An active copy of the container template under `parent`.
ProductObjectContainer& MakeContainer(engine::Scene& scene, engine::Transform* parent);

// A "model" under the container with one box child and the "groundplane" child whose material carries
// the shadow's "_AlphaMult" and "_AlphaThreshold"; sets Model and ShadowPlane.
engine::GameObject& AddStandInModel(ProductObjectContainer& container);

}  // namespace zelto::test
