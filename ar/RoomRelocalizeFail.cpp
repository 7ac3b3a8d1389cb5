/*
 * Waits until the chat bubbles are gone before switching the main view to RoomRelocalizeManual.
 */
#include "ar/RoomRelocalizeFail.h"

#include "ar/ViewSteps.h"

namespace zelto {

void RoomRelocalizeFail::Enter(State*, const std::string&) {
    ViewSteps::AfterPopupsGone([] { ViewSteps::SwitchMain("RoomRelocalizeManual"); });
}

}  // namespace zelto
