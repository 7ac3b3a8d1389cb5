#pragma once

// Room design's part of the scene "AR": the room-design component with its customisation panel (the row
// template with its label, inverted count slider and count text, the rows' holder, the blur overlay, the
// furnish control, the room-type drop-down), the floor object of the outline, and the corner pin with its
// two guide lines. The entry views and the outlining steps come with room design, so nothing in the
// scene opens the panel yet.

#include "engine/Event.h"
#include "engine/Scene.h"
#include "sim/Trace.h"

namespace zelto::app {

void AddRoomDesign(engine::Scene& scene, engine::Transform& canvas);

// A "roomdesign" trace line once the room-type tables are filled in the loaded language: the room types
// and the counts a fresh dining room asks the furnishing service for.
void TraceRoomDesign(sim::Trace& trace, engine::ConnectionSet& connections);

}  // namespace zelto::app
