#pragma once

// Session-script verbs for gestures and motion:
//   swipe NAME DX DY SECONDS   a finger lands on the named item's centre, moves by (DX, DY) screen pixels
//                              (y up) at an even pace over SECONDS, one step a frame, and is lifted
//   scroll NAME DY             a vertical drag of DY pixels on the named item over half a second
//   shake                      a 2 g jolt of the accelerometer for one frame
// SECONDS takes the script's durations ("2s", "500ms", "1.5"); 0 is a flick of one frame.

#include "sim/SessionScript.h"

namespace zelto::app {

void RegisterGestureVerbs(sim::SessionRunner& runner);

}  // namespace zelto::app
