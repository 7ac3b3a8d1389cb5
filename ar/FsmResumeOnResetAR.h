#pragma once

// The AR scanning machine's marker of BlockAR(RESUMEONRESET): an interruption met while it is current
// returns the machine to the scanned or the start marker.

#include "ar/ARScanMarkerState.h"

namespace zelto {

class FsmResumeOnResetAR : public ARScanMarkerState {
    ENGINE_COMPONENT(FsmResumeOnResetAR)
};

}  // namespace zelto
