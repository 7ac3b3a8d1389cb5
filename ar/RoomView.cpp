#include "ar/RoomView.h"

#include "ar/Room.h"
#include "ar/RoomController.h"
#include "core/AlertController.h"
#include "ui/Image.h"
#include "ui/Text.h"

namespace zelto {

void RoomView::Initialize(std::shared_ptr<zelto::Room> r, ui::ScrollRect*) {
    _room = std::move(r);
    if (!_room) return;
    if (_nameLabel) _nameLabel->text = _room->Name.value_or("");
    if (_dateLabel) _dateLabel->text = _room->StyleDate();
    if (_itemCountLabel) _itemCountLabel->text = _room->StyleItemCount();
    auto photo = _room->LoadPhoto();
    if (_galleryPhoto) _galleryPhoto->sprite = photo;
}

void RoomView::Load() {
    if (auto* rooms = RoomController::instance) rooms->Load(_room);
}

void RoomView::DeleteRoomModal() {
    auto* alerts = AlertController::instance;
    if (!alerts) return;
    std::vector<std::string> buttons{"modal_PrintedCatalogue_Button_No", "modal_PrintedCatalogue_Button_Yes"};
    engine::Ref<RoomView> self(this);
    alerts->CreateAlert("gallery_delete_message", buttons,
                        {[] {
                             if (AlertController::instance) AlertController::instance->RemoveAlert();
                         },
                         [self] {
                             if (self) self->DeleteRoom();
                         }},
                        true);
}

void RoomView::DeleteRoom() {
    if (auto* rooms = RoomController::instance) rooms->DeleteRoom(_room);
}

void RoomView::PreviewRoom() {
    if (!_room) return;
    if (auto* rooms = RoomController::instance) rooms->CurrentlyPreviewedRoom = _room;
    auto photo = _room->LoadPhoto();
    if (_galleryPhoto) _galleryPhoto->sprite = photo;
    if (_galleryImageOptions) _galleryImageOptions->SetActive(!_galleryImageOptions->activeSelf());
}

}  // namespace zelto
