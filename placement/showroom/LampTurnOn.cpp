/*
 * Frees the lamps from their zone test in Awake, then waits for the entry event to start a timed
 * coroutine that lights them in list order.
 */
#include "placement/showroom/LampTurnOn.h"

#include "core/Debug.h"
#include "engine/GameObject.h"

namespace zelto {

void LampTurnOn::Awake() {
    for (auto& lamp : lamps)
        if (lamp) lamp->DisableColliderChecks();
    if (portalSwitcher) entered_ = portalSwitcher->OnEnteredPortal.Subscribe([this] { TurnOnLamps(); });
}

void LampTurnOn::OnDestroy() {
    entered_.reset();
}

void LampTurnOn::TurnOnLamps() {
    Debug::Log()("turning on lamps");
    // Only the first entry plays the sequence.
    entered_.reset();
    StartCoroutine(TurnOnSequence());
}

engine::Routine LampTurnOn::TurnOnSequence() {
    for (size_t i = 0; i < lamps.size(); ++i) {
        if (lamps[i]) lamps[i]->TurnOn();
        // Index 2 is the third lamp; with fewer than three lamps the entry light is left as it
        // was.
        if (i >= 2 && entryLight) entryLight->SetEnabled(false);
        co_await engine::WaitForSeconds(turnOnDelay);
    }
}

}  // namespace zelto
