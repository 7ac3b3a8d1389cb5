#pragma once

// The AR session's part of the scene "AR": the wrapper on a simulated room, the floor scan with its AR
// scanning machine, the recovery views of the main machine, the ground plane and the plane visuals; and
// what joins them to the trace ("scan" lines) and to the session script (the room verbs, `pause`,
// `resume`, `until scan STATE TIMEOUT`).

#include "ar/ScanningController.h"
#include "ar/Travlox.h"
#include "core/FiniteStateMachine.h"
#include "engine/Component.h"
#include "engine/Engine.h"
#include "engine/Event.h"
#include "sim/SessionScript.h"
#include "sim/SimulatedRoom.h"
#include "sim/Trace.h"

#include <filesystem>
#include <memory>

namespace zelto::app {

// Holds the simulated room for the scene's life: the wrapper calls into it every frame.
class SimulatedRoomHost : public engine::Behaviour {
    ENGINE_COMPONENT(SimulatedRoomHost)

public:
    std::unique_ptr<sim::SimulatedRoom> room;
};

struct ARScene {
    Travlox* travlox = nullptr;
    ScanningController* scan = nullptr;
    FiniteStateMachine* arFSM = nullptr;
    sim::SimulatedRoom* room = nullptr;
};

std::filesystem::path DemoRoomFile();

// Adds the AR objects to a scene being assembled (before it is loaded): the wrapper goes on `arObject`
// (which should be created first, as the hub takes its camera), the recovery views under the main
// machine's object. A room that fails to load leaves the wrapper without a service, and says so.
ARScene AddARScene(engine::Scene& scene, engine::GameObject& arObject, engine::GameObject& mainMachine,
                   const std::filesystem::path& roomFile = DemoRoomFile());

// The scene's AR objects as they are now.
ARScene FindARScene(engine::Scene& scene);

class ARSessionHooks {
public:
    ARSessionHooks(engine::Engine& engine, sim::Trace& trace);
    void Register(sim::SessionRunner& runner);

private:
    engine::Engine& engine_;
    sim::Trace& trace_;
    engine::ConnectionSet connections_;
    bool floorTraced_ = false;
    float tracedFloor_ = 0;
};

}  // namespace zelto::app
