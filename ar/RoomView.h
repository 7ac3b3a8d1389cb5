#pragma once

// One tile of the rooms gallery: the room's photo, name, date and product count. Its press handler
// (group ROOMVIEW) opens the room's detail view. The preview form of a tile shows the room's thumbnail
// and opens an options panel (an animator toggled by "Toggle") with the photo at its own aspect ratio.
// Main thread.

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
    engine::Ref<engine::GameObject> _galleryImageOptions;  // carries an animator; only the preview uses it

    const std::shared_ptr<zelto::Room>& Room() const { return _room; }
    ui::Image* GalleryPhoto() const { return _galleryPhoto.get(); }
    ui::Text* NameLabel() const { return _nameLabel.get(); }
    ui::Text* DateLabel() const { return _dateLabel.get(); }
    ui::Text* ItemCountLabel() const { return _itemCountLabel.get(); }

    void Initialize(std::shared_ptr<zelto::Room> r, ui::ScrollRect* scrollrect);
    // The preview tile's form.
    void Initialize(std::shared_ptr<zelto::Room> r, engine::GameObject* options, ui::Image* picture);
    void Load();
    void DeleteRoomModal();
    void DeleteRoom();
    void PreviewRoom();

    // Sizes a picture to the screen in pixels, its scale divided by the home canvas's horizontal scale (the
    // gallery's detail photo at start).
    static void SizeToScreen(ui::Image* picture);

private:
    std::shared_ptr<zelto::Room> _room;
};

}  // namespace zelto
