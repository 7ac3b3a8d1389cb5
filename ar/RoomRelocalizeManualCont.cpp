/*
 * Enter has the room placed by hand, shows a hint bubble and brings in the check button; Leave
 * takes away the bubbles, the button and the bus context. A missing room skips only the placement
 * step.
 */
#include "ar/RoomRelocalizeManualCont.h"

#include "ar/Room.h"
#include "ar/RoomController.h"
#include "ar/RoomRelocalizeManual.h"
#include "ar/ViewSteps.h"
#include "core/AnimationAndSound.h"
#include "core/App.h"
#include "core/UIController.h"
#include "engine/GameObject.h"
#include "ui/RectTransform.h"

namespace zelto {
namespace {

void AnimateCheckButton(bool in) {
    auto* item = UIController::GetUIItem("Check Button");
    auto* anim = item ? item->gameObject().GetComponent<AnimationAndSound>() : nullptr;
    if (!anim) return;
    if (in)
        anim->AnimateIn();
    else
        anim->AnimateOut();
}

}  // namespace

void RoomRelocalizeManualCont::Enter(State*, const std::string&) {
    auto room = RoomController::instance ? RoomController::instance->RoomToRelocalize : nullptr;
    if (room) room->RelocalizeManual();
    ViewSteps::ShowFirstMessage("popup_place_product");
    // RoomRelocalizeManual::Leave clears this same context, so it is set again here.
    App::instance().SetContext(RoomRelocalizeManual::Context);
    AnimateCheckButton(true);
}

void RoomRelocalizeManualCont::Leave(State*) {
    // No callback is passed, since nothing has to follow the removal.
    ViewSteps::AfterPopupsGone(nullptr);
    AnimateCheckButton(false);
    App::instance().SetContext("");
}

}  // namespace zelto
