#pragma once

// The AR scanning machine's marker after the tracking was lost and the AR session is restarted.

#include "ar/ARScanMarkerState.h"

namespace zelto {

class FsmResetAR : public ARScanMarkerState {
    ENGINE_COMPONENT(FsmResetAR)
};

}  // namespace zelto
