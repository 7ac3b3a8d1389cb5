#pragma once

// The room's light on models in the scene "AR": the app's model shaders registered by name with their
// declared properties, the environment controller with its sky gradients and weight pictures, the
// device-still detection, the billboard button that the placement puts on animated parts, and the
// free-look camera whose tap toggles a part through its button. LightingTrace writes what they do to the
// trace: the reflection map rendered ("light"), parts moving ("part"), lamps switching ("lamp") and the
// phone held still or moved ("still").

#include "engine/Engine.h"
#include "engine/Event.h"
#include "sim/Trace.h"

#include <cstdint>
#include <map>
#include <string>

namespace zelto::app {

// The model shaders; registering again replaces them.
void RegisterModelShaders();
// Adds the lighting objects; `canvas` holds the free-look camera's touch region.
void AddLighting(engine::Scene& scene, engine::Transform& canvas);
// Once the scene is awake: the free-look camera looks where the AR camera looks.
void FinishLighting(engine::Scene& scene);

class LightingTrace {
public:
    LightingTrace(engine::Engine& engine, sim::Trace& trace);

private:
    void OnFrame();

    engine::Engine& engine_;
    sim::Trace& trace_;
    engine::ConnectionSet connections_;
    int renders_ = 0;
    // By instance id, which is never reused: the last quarter of progress and direction traced of a part,
    // and the phase of a lamp (0 off, 1 rising, 2 on, 3 falling).
    std::map<int64_t, int> partSteps_;
    std::map<int64_t, float> partDelta_;
    std::map<int64_t, int> lampPhase_;
};

}  // namespace zelto::app
