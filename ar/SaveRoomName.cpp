#include "ar/SaveRoomName.h"

#include "ar/RoomController.h"
#include "ar/SaveRoom2.h"
#include "ar/ViewSteps.h"
#include "core/App.h"
#include "ui/InputField.h"

namespace zelto {

void SaveRoomName::Enter(State*, const std::string&) {
    App::instance().SetContext(SaveRoom2::Context);
    ViewSteps::Show(_saveRoomName, true);
    if (_textField) {
        int id = RoomController::instance ? RoomController::instance->CurrentRoom->_id : 0;
        _textField->text = ViewSteps::Translate("load_headline_update") + " " + std::to_string(id + 1);
        // The caret goes to the end of the line; the headless field keeps no caret.
        _textField->ActivateInputField();
    }
}

void SaveRoomName::Leave(State*) {
    ViewSteps::Show(_saveRoomName, false);
    App::instance().SetContext("");
}

}  // namespace zelto
