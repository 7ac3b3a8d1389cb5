/*
 * Enter resets the scanner, hides the buttons and starts the relocalising scan; Leave removes the
 * scanner's action.
 */
#include "ar/RoomRelocalizeState.h"

#include "ar/ScanningController.h"
#include "core/Buttons.h"
#include "core/TilkController.h"

namespace zelto {

void RoomRelocalizeState::Enter(State*, const std::string&) {
    auto* scan = ScanningController::instance;
    if (scan) scan->ResetScan(false);
    if (auto* hub = TilkController::instance; hub && hub->ButtonScript()) hub->ButtonScript()->HideAll();
    if (scan) {
        // Set after ResetScan, so that nothing the reset does can undo the flag or the new state.
        scan->SetIsRelocalizing(true);
        scan->SetNewState(SCANNINGSTATE::RELOCALIZING);
    }
}

void RoomRelocalizeState::Leave(State*) {
    if (auto* scan = ScanningController::instance) scan->RemoveAction();
}

}  // namespace zelto
