#pragma once

// The saved rooms' part of the scene "AR": the room controller and world maps, the save flow's views,
// panels and buttons, the gallery with its tiles and detail view, the re-opening views, the group handle's
// factory and the "Check Button" that confirms a re-opened room. The flows start from the menu drawer's
// entries. Buttons carry names a session script can `tap`: "Capture Button", "Accept Photo Button",
// "Retake Button", "Room Name Field" (for `type`), "Save Name Button", "RoomTile" (the newest tile),
// "Load Room Button", "Load Anyway Button", "Delete Room Button", "Rename Room Button", "Room Title Field",
// "Check Button".

#include "engine/Event.h"
#include "engine/Scene.h"
#include "sim/Trace.h"

namespace zelto {
class TilkController;
}

namespace zelto::app {

// `machine` is the main view machine's object, `canvas` the home canvas.
void AddSavedRooms(engine::Scene& scene, engine::GameObject& machine, engine::Transform& canvas, TilkController& hub);

// "room" trace lines: saved (name, products), listed (rooms), renamed (name), deleted (name), reopening
// (name, products) and reopened (products placed).
void TraceRooms(sim::Trace& trace, engine::ConnectionSet& connections);

}  // namespace zelto::app
