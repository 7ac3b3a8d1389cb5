/*
 * Nulls the controller's CurrentlyPreviewedRoom and does nothing when there is no controller.
 */
#include "core/ClosePreviewedRoom.h"

#include "ar/RoomController.h"

namespace zelto {

void ClosePreviewedRoom::ClearCurrentlyPreviewedRoom() {
    if (RoomController::instance) RoomController::instance->CurrentlyPreviewedRoom = nullptr;
}

}  // namespace zelto
