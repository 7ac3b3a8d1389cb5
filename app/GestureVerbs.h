#pragma once

// Session-script verbs for gestures and motion:
//   swipe NAME DX DY SECONDS   a finger lands on the named item's centre, moves by (DX, DY) screen pixels
//                              (y up) at an even pace over SECONDS, one step a frame, and is lifted
//   scroll NAME DY             a vertical drag of DY pixels on the named item over half a second
//   shake                      a 2 g jolt of the accelerometer for one frame
//   touch X Y                  a tap of one finger at a screen point
//   drag X1 Y1 X2 Y2 SECONDS   one finger lands at (X1, Y1), moves evenly to (X2, Y2) and is lifted
//   twist DEGREES SECONDS      two fingers 400 pixels apart around the screen centre turn by DEGREES
//                              (counter-clockwise when positive) and are lifted
//   pinch FACTOR SECONDS       the same two fingers move apart until their distance is FACTOR times it
// Points are pixels of the 1080x1920 portrait screen from its bottom-left corner (y up), as touches are.
// Moving fingers get a new position every frame (phase Moved), then end; the frame in which they land
// sees Began and the one after their last move Ended.
// SECONDS takes the script's durations ("2s", "500ms", "1.5"); 0 is a flick of one frame.

#include "sim/SessionScript.h"

namespace zelto::app {

void RegisterGestureVerbs(sim::SessionRunner& runner);

}  // namespace zelto::app
