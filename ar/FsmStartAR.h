#pragma once

// The AR scanning machine's marker for a scan that runs unblocked (the start, and BlockAR(UNBLOCK)).

#include "ar/ARScanMarkerState.h"

namespace zelto {

class FsmStartAR : public ARScanMarkerState {
    ENGINE_COMPONENT(FsmStartAR)
};

}  // namespace zelto
