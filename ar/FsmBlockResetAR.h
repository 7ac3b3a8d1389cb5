#pragma once

// The AR scanning machine's marker of BlockAR(BLOCK), the only one that changes what the floor scan does:
// while it is current, scan handling is frozen.

#include "ar/ARScanMarkerState.h"

namespace zelto {

class FsmBlockResetAR : public ARScanMarkerState {
    ENGINE_COMPONENT(FsmBlockResetAR)
};

}  // namespace zelto
