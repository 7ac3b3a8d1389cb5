#include "ar/SaveRoomView.h"

#include "ar/RoomController.h"
#include "catalogue/LanguageController.h"
#include "core/AnimationAndSound.h"
#include "core/App.h"
#include "core/PressManager.h"
#include "core/TilkController.h"
#include "ui/Image.h"
#include "ui/InputField.h"

namespace zelto {
namespace {

constexpr const char* kSaveContext = "SaveRoom2";

void In(const engine::Ref<AnimationAndSound>& a) {
    if (a) a->AnimateIn();
}
void Out(const engine::Ref<AnimationAndSound>& a) {
    if (a) a->AnimateOut();
}
void Show(const engine::Ref<engine::GameObject>& go, bool on) {
    if (go) go->SetActive(on);
}

std::string Translate(const std::string& key) {
    auto* languages = LanguageController::Instance();
    return languages ? languages->GetTranslation(key) : "#MISSING#" + key;
}

}  // namespace

void SaveRoomView::Enter(State*, const std::string&) {
    In(_captureButton);
    if (auto* hub = TilkController::instance; hub && hub->SaveRoomAas()) hub->SaveRoomAas()->AnimateIn();
    Show(_pictureCreate, true);
}

void SaveRoomView::Leave(State* newState) {
    Show(_pictureCreate, false);
    bool toCapture = newState && newState->TypeName() == SaveRoom2::StaticTypeName();
    if (auto* hub = TilkController::instance; hub && hub->SaveRoomAas() && !toCapture) hub->SaveRoomAas()->AnimateOut();
    Out(_captureButton);
}

void SaveRoom2::Enter(State*, const std::string&) {
    App::instance().SetContext(kSaveContext);
    if (auto* presses = PressManager::instance) presses->ProcessClick(nullptr, BUTTONENUM::FLASH, {});
    In(_reloadButton);
    Out(_captureButton);
    In(_checkButton);
    if (auto* rooms = RoomController::instance) {
        auto picture = rooms->Snapshot();
        if (_image) _image->sprite = picture;
    }
    Show(_pictureCheck, true);
}

void SaveRoom2::Leave(State*) {
    Show(_pictureCheck, false);
    Out(_checkButton);
    Out(_reloadButton);
    App::instance().SetContext("");
}

void SaveRoomName::Enter(State*, const std::string&) {
    App::instance().SetContext(kSaveContext);
    Show(_saveRoomName, true);
    if (_textField) {
        int id = RoomController::instance ? RoomController::instance->CurrentRoom->_id : 0;
        _textField->text = Translate("load_headline_update") + " " + std::to_string(id + 1);
        // The caret goes to the end of the line; the headless field keeps no caret.
        _textField->ActivateInputField();
    }
}

void SaveRoomName::Leave(State*) {
    Show(_saveRoomName, false);
    App::instance().SetContext("");
}

}  // namespace zelto
