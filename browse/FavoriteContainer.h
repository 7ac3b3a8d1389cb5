#pragma once

// One favourite, get-started or news tile: which product it stands for, opening its detail view and
// placing it, and taking the favourite away. Main thread only.

#include "browse/ProductItem.h"
#include "engine/Component.h"
#include "engine/GameObject.h"

#include <memory>
#include <string>

namespace zelto {

class FavoriteMenu;

class FavoriteContainer : public engine::Behaviour {
    ENGINE_COMPONENT(FavoriteContainer)

public:
    std::string publicProductID;
    engine::Ref<FavoriteMenu> menu;  // the list the tile belongs to; none for news tiles
    std::shared_ptr<ProductModel> product;
    CATEGORYTYPE catView = CATEGORYTYPE::NONE;
    bool useFrontPage = false;
    engine::Ref<engine::GameObject> _imageIn3D;  // may be absent

    // Binds the tile to its product; false, with the tile destroyed, when the product is not found.
    bool Create(FavoriteMenu* owner, std::shared_ptr<ProductModel> p, CATEGORYTYPE from, bool frontPage);
    // Whether the tile's product is still in the store (the tile goes when it is not).
    bool GetThumbnail();

    // The tap: the product's detail view.
    void OnVSMenuItemClick();
    // The place action: the product into the room.
    void OnMenuItemClick();

    // With `modal` the user confirms first.
    void Unfavorite(bool modal);
    void DeleteFavorite();

private:
    engine::Ref<engine::GameObject> _alert;  // the confirmation this tile opened
};

}  // namespace zelto
