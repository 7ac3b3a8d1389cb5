#pragma once

// The start-up load's part of the scene "AR": the splash (the load driver, and below it the logo with its
// bar, percentage, error and maintenance texts and the report-bug button), the small loader bar, the
// translations, the market change's view in the main machine (object "FSM") when it lacks one, and the
// first form of the current room, whose products the driver re-binds.
// Called while the scene is assembled, before it wakes.

#include "engine/Scene.h"
#include "engine/Transform.h"

namespace zelto {
class LanguageController;
class LoaderBar;
class RoomController;
class SplashBehaviour;
class SplashLogoBehaviour;
}  // namespace zelto

namespace zelto::app {

struct StartupLoad {
    SplashBehaviour* splash = nullptr;
    SplashLogoBehaviour* logo = nullptr;
    LoaderBar* loaderBar = nullptr;
    LanguageController* languages = nullptr;
};

// `canvas`: the screen canvas the splash covers. The chat, when the scene has one, is the one handed over to.
StartupLoad AddStartupLoad(engine::Scene& scene, engine::Transform& canvas);

}  // namespace zelto::app
