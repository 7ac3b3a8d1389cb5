#include "placement/PortalInstantiator.h"

#include "core/Debug.h"
#include "core/TilkController.h"

namespace zelto {

void PortalInstantiator::Awake() {
    if (!instance) instance = this;
}

void PortalInstantiator::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void PortalInstantiator::LongPressDetected(int) {
    if (_showroomOpen || _opening) return;
    if (auto* hub = TilkController::instance) {
        hub->SetContinuous(0);
        hub->StartCoroutine(hub->ContinuousTrigger());
    }
    _opening = true;
}

void PortalInstantiator::Cancel() {
    Canceling = true;
    Debug::Log()("Cancel portal");
    if (TilkController::instance) TilkController::instance->SetContinuous(-1);
    StillHolding = false;
    _opening = false;
}

}  // namespace zelto
