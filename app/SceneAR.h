#pragma once

// The scene "AR", assembled in code as the app's one scene: its objects, their components and the scene
// settings that wire them together. Later subsystems add their objects here.

#include "core/FiniteStateMachine.h"
#include "core/PressManager.h"
#include "core/SoundManager.h"
#include "core/TilkController.h"
#include "engine/Engine.h"
#include "ui/Canvas.h"
#include "ui/EventSystem.h"

namespace zelto::app {

struct SceneAR {
    TilkController* hub = nullptr;
    FiniteStateMachine* mainFSM = nullptr;
    PressManager* pressManager = nullptr;
    SoundManager* soundManager = nullptr;
    ui::EventSystem* eventSystem = nullptr;
    ui::Canvas* homeCanvas = nullptr;
};

// Creates the objects in the engine's new scene "AR" and wakes them.
SceneAR BuildSceneAR(engine::Engine& engine);

}  // namespace zelto::app
