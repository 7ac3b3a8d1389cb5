/*
 * Swaps the capture button for retake and accept and puts the room controller's snapshot into the
 * image; leaving withdraws both buttons and the picture check.
 */
#include "ar/SaveRoom2.h"

#include "ar/RoomController.h"
#include "ar/ViewSteps.h"
#include "core/App.h"
#include "core/PressManager.h"
#include "ui/Image.h"

namespace zelto {

void SaveRoom2::Enter(State*, const std::string&) {
    App::instance().SetContext(Context);
    // Sent after SetContext, because SaveRoomController, which starts the flash, listens under
    // this context.
    if (auto* presses = PressManager::instance) presses->ProcessClick(nullptr, BUTTONENUM::FLASH, {});
    ViewSteps::In(_reloadButton);
    ViewSteps::Out(_captureButton);
    ViewSteps::In(_checkButton);
    if (auto* rooms = RoomController::instance) {
        auto picture = rooms->Snapshot();
        if (_image) _image->sprite = picture;
    }
    ViewSteps::Show(_pictureCheck, true);
}

void SaveRoom2::Leave(State*) {
    ViewSteps::Show(_pictureCheck, false);
    ViewSteps::Out(_checkButton);
    ViewSteps::Out(_reloadButton);
    App::instance().SetContext("");
}

}  // namespace zelto
