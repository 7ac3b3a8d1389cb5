#pragma once

// The shared session's part of the scene "AR": the main machine's set-up view, the AR screen's
// multi-user button, the multi-user machine with a panel for each view, its two bus controllers, the
// connectivity indicator and hint images, the found-devices list, and the session flow with its hub
// client, nearby discovery and shared anchor.

#include "engine/Scene.h"

namespace zelto {
class Buttons;
}

namespace zelto::app {

void AddMultiUser(engine::Scene& scene, engine::GameObject& mainMachine, engine::Transform& canvas, Buttons& buttons);

}  // namespace zelto::app
