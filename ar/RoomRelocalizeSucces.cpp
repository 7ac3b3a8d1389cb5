/*
 * Puts the saved room back first, then asks for the success bubble and switches to LiveView, which
 * happens even without a room.
 */
#include "ar/RoomRelocalizeSucces.h"

#include "ar/Room.h"
#include "ar/RoomController.h"
#include "ar/ViewSteps.h"

namespace zelto {

void RoomRelocalizeSucces::Enter(State*, const std::string&) {
    auto room = RoomController::instance ? RoomController::instance->RoomToRelocalize : nullptr;
    if (room) room->Relocalize();
    ViewSteps::ShowFirstMessage("load_succes");
    ViewSteps::SwitchMain("LiveView");
}

}  // namespace zelto
