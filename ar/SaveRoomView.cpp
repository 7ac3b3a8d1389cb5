/*
 * Brings in the capture button, the frame animation and the create-picture object, and takes them
 * out again on leaving.
 */
#include "ar/SaveRoomView.h"

#include "ar/SaveRoom2.h"
#include "ar/ViewSteps.h"
#include "core/AnimationAndSound.h"
#include "core/TilkController.h"

namespace zelto {

void SaveRoomView::Enter(State*, const std::string&) {
    ViewSteps::In(_captureButton);
    if (auto* hub = TilkController::instance; hub && hub->SaveRoomAas()) hub->SaveRoomAas()->AnimateIn();
    ViewSteps::Show(_pictureCreate, true);
}

void SaveRoomView::Leave(State* newState) {
    ViewSteps::Show(_pictureCreate, false);
    // The frame stays in when the captured picture follows; a null next state counts as any other
    // and animates it out.
    bool toCapture = newState && newState->TypeName() == SaveRoom2::StaticTypeName();
    if (auto* hub = TilkController::instance; hub && hub->SaveRoomAas() && !toCapture) hub->SaveRoomAas()->AnimateOut();
    ViewSteps::Out(_captureButton);
}

}  // namespace zelto
