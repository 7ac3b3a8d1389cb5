/*
 * Shows one saved room in a tile or in the preview and passes the user's choices on to
 * RoomController. One of the two Initialize forms has to run first, since it stores the shared
 * `_room` that loading, deleting and previewing use. The gallery form fills labels and photo at
 * once; the preview form shows a thumbnail and leaves the photo to PreviewRoom. Deleting goes
 * through a question first.
 */
#include "ar/RoomView.h"

#include "ar/Room.h"
#include "ar/RoomController.h"
#include "core/AlertController.h"
#include "core/TilkController.h"
#include "engine/Animator.h"
#include "engine/Application.h"
#include "engine/Transform.h"
#include "ui/AspectRatioFitter.h"
#include "ui/Image.h"
#include "ui/RectTransform.h"
#include "ui/Text.h"

namespace zelto {

void RoomView::Initialize(std::shared_ptr<zelto::Room> r, ui::ScrollRect*) {
    _room = std::move(r);
    // A null room is still stored, but the labels and the photo keep what they had.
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
    // The alert may stay open longer than the tile lives, so the callback holds a Ref and tests it
    // instead of using `this`.
    engine::Ref<RoomView> self(this);
    // The callbacks follow the order of `buttons`: No closes the alert, Yes deletes the room.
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

void RoomView::Initialize(std::shared_ptr<zelto::Room> r, engine::GameObject* options, ui::Image* picture) {
    _room = std::move(r);
    _galleryImageOptions = options;
    _galleryPhoto = picture;
    if (!_room) return;
    // Loads only when no thumbnail is held yet, so binding the same room again costs no second
    // load.
    if (!_room->GetThumbnail()) _room->LoadThumbnails();
    if (auto* first = GetComponentInChildren<ui::Image>(true)) first->sprite = _room->GetThumbnail();
}

void RoomView::PreviewRoom() {
    if (!_room) return;
    if (auto* rooms = RoomController::instance) rooms->CurrentlyPreviewedRoom = _room;
    auto photo = _room->LoadPhoto();
    if (_galleryPhoto) _galleryPhoto->sprite = photo;
    if (!_galleryImageOptions) return;
    if (auto* animator = _galleryImageOptions->GetComponent<engine::Animator>()) animator->SetTrigger("Toggle");
    // A missing photo file leaves the box at the ratio it had rather than failing the preview.
    if (!photo || photo->height() <= 0) return;
    // The casts keep the fraction: a 1600 by 1200 photo gives about 1.33, where integer division
    // would give 1.
    if (auto* box = _galleryImageOptions->transform().Find("Container/Photo Box"))
        if (auto* fitter = box->gameObject().GetComponent<ui::AspectRatioFitter>())
            fitter->aspectRatio = static_cast<float>(photo->width()) / static_cast<float>(photo->height());
}

void RoomView::SizeToScreen(ui::Image* picture) {
    auto* rt = picture ? dynamic_cast<ui::RectTransform*>(&picture->transform()) : nullptr;
    if (!rt) return;
    rt->SetSizeDelta({static_cast<float>(engine::Screen::width), static_cast<float>(engine::Screen::height)});
    auto* hub = TilkController::instance;
    float canvasScale = hub && hub->HomeCanvas() ? hub->HomeCanvas()->localScale().x : 1.f;
    // Cancels the canvas's own scale: at canvas scale 2 a width of 1080 gets local scale 0.5 and
    // still covers 1080 pixels. The current scale is divided on each call, so a second call
    // applies the factor again. A zero scale is skipped to avoid dividing by it.
    if (canvasScale > 0) rt->SetLocalScale(rt->localScale() / canvasScale);
}

}  // namespace zelto
