#pragma once

// The engagement pieces of the scene "AR" over the chat layer: the coach-marks overlay with its continue
// button, the push-notification prompt with its blur and two buttons, the support component, and the
// height panel in the menu drawer.

#include "engine/Scene.h"

namespace zelto::app {

// `canvas`: the home canvas; call after the chat layer and the menu drawer are built.
void AddEngagement(engine::Scene& scene, engine::Transform& canvas);

}  // namespace zelto::app
