#pragma once

// Session-script verbs that move the phone in the simulated room:
//   camera move DX DY DZ SECONDS   move by that offset in metres, in the camera's heading frame when the
//                                  line starts (x right, y up, z ahead along the ground)
//   camera look YAW PITCH SECONDS  turn to that absolute yaw and pitch in degrees, the short way round;
//                                  positive pitch looks down, yaw 0 is the starting heading, 90 to the right
//   camera cover SECONDS           the lens is covered for that long
//   tracking lost SECONDS          the AR service loses tracking for exactly that long
// SECONDS takes the script's durations ("2s", "500ms", "1.5"). Each verb sets the room's target and then
// lets the engine run for SECONDS; the room moves frame by frame in its Update, which its owner calls.

#include "sim/SessionScript.h"
#include "sim/SimulatedRoom.h"

namespace sim {

// The room must outlive the runner's use of the verbs.
void RegisterRoomVerbs(SessionRunner& runner, SimulatedRoom& room);

}  // namespace sim
