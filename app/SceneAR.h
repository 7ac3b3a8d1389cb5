#pragma once

// The scene "AR", assembled in code as the app's one scene: its objects, their components and the scene
// settings that wire them together. Later subsystems add their objects here.

#include "core/FiniteStateMachine.h"
#include "core/TilkController.h"
#include "engine/Engine.h"

namespace zelto::app {

struct SceneAR {
    TilkController* hub = nullptr;
    FiniteStateMachine* mainFSM = nullptr;
};

// Creates the objects in the engine's new scene "AR" and wakes them.
SceneAR BuildSceneAR(engine::Engine& engine);

}  // namespace zelto::app
