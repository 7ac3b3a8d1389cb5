#pragma once

// Session-script verbs that answer what the phone asks the user (native dialogs are answered with
// `answer`, registered with the session hooks):
//   camera allow | camera deny | camera deny forever
//                                  the camera permission prompt, or, while the app's system settings
//                                  page is open, whether the user granted it there
//   page "accept" | page "back"    a message from the page the web view shows
// The camera answers join the room's `camera` verb: other `camera` lines still move the phone.

#include "sim/SessionScript.h"

namespace zelto::app {

// Register after the room verbs.
void RegisterPromptVerbs(sim::SessionRunner& runner);

}  // namespace zelto::app
