#pragma once

// One tile of the rooms gallery: the room's photo, name, date and product count. Its press handler
// (group ROOMVIEW) opens the room's detail view. Main thread.

#include "engine/Component.h"
#include "engine/GameObject.h"

#include <memory>

namespace ui {
class Image;
class ScrollRect;
class Text;
}  // namespace ui

namespace zelto {

class Room;

class RoomView : public engine::Behaviour {
    ENGINE_COMPONENT(RoomView)

public:
    // Scene settings (the tile template fills them).
    engine::Ref<ui::Image> _galleryPhoto;
    engine::Ref<ui::Text> _nameLabel;
    engine::Ref<ui::Text> _dateLabel;
    engine::Ref<ui::Text> _itemCountLabel;
    engine::Ref<engine::GameObject> _galleryImageOptions;

    const std::shared_ptr<zelto::Room>& Room() const { return _room; }
    ui::Image* GalleryPhoto() const { return _galleryPhoto.get(); }
    ui::Text* NameLabel() const { return _nameLabel.get(); }
    ui::Text* DateLabel() const { return _dateLabel.get(); }
    ui::Text* ItemCountLabel() const { return _itemCountLabel.get(); }

    void Initialize(std::shared_ptr<zelto::Room> r, ui::ScrollRect* scrollrect);
    void Load();
    void DeleteRoomModal();
    void DeleteRoom();
    void PreviewRoom();

private:
    std::shared_ptr<zelto::Room> _room;
};

}  // namespace zelto
