#pragma once

// The AR scanning machine's marker once the floor is scanned.

#include "ar/ARScanMarkerState.h"

namespace zelto {

class FsmScannedAR : public ARScanMarkerState {
    ENGINE_COMPONENT(FsmScannedAR)
};

}  // namespace zelto
