/*
 * Calls the gallery's DoManual, at once when the floor is already scanned, otherwise from the
 * callback handed to the onboarding scan.
 */
#include "ar/RoomRelocalizeManual.h"

#include "ar/LoadRoomController.h"
#include "ar/ScanningController.h"
#include "core/App.h"

namespace zelto {

void RoomRelocalizeManual::Enter(State*, const std::string&) {
    App::instance().SetContext(Context);
    auto* scan = ScanningController::instance;
    // Without a scanner DoManual is not called, but the context stays set until Leave clears it.
    if (!scan) return;
    scan->SetIsRelocalizing(false);
    if (scan->CurrentState() == SCANNINGSTATE::SCANNED) {
        if (auto* gallery = LoadRoomController::instance) gallery->DoManual();
        return;
    }
    scan->StartOnboardinScanning(
        false,
        [] {
            // The gallery is looked up when the callback runs, not captured when the scan starts.
            if (auto* gallery = LoadRoomController::instance) gallery->DoManual();
        },
        false, SCANNINGSTATE::ONBOARDING);
}

void RoomRelocalizeManual::Leave(State*) {
    App::instance().SetContext("");
}

}  // namespace zelto
