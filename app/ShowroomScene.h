#pragma once

// The walk-in showroom in the scene "AR": its bundle component types, the layer "InPortal", the stencil
// and mask shaders of its materials, and the bundle and template names of the bundle source.
// ShowroomTrace writes what it does to the trace ("showroom"): the build, the box's hooks and sounds as
// the opening calls them, walking in and out with the stencil value and the room state, the doors'
// angles and the lamps.

#include "engine/Engine.h"
#include "engine/Event.h"
#include "sim/Trace.h"

#include <cstdint>
#include <map>

namespace zelto::app {

constexpr int kInPortalLayer = 10;

void AddShowroom(engine::Scene& scene);

class ShowroomTrace {
public:
    ShowroomTrace(engine::Engine& engine, sim::Trace& trace);
    ~ShowroomTrace();

private:
    void OnFrame();

    engine::Engine& engine_;
    sim::Trace& trace_;
    engine::ConnectionSet connections_;
    engine::ConnectionSet portalHooks_;
    int sink_ = -1;
    int64_t portalId_ = 0;
    double lastDoorTrace_ = -1;
    int doorLeft_ = 1000, doorRight_ = 1000;
    std::map<int64_t, bool> lampsOn_;
};

}  // namespace zelto::app
