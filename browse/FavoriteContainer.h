#pragma once

// One favourite tile.

#include "browse/ProductItem.h"
#include "engine/Component.h"

#include <memory>
#include <string>

namespace zelto {

class FavoriteMenu;

class FavoriteContainer : public engine::Behaviour {
    ENGINE_COMPONENT(FavoriteContainer)

public:
    std::string publicProductID;
    engine::Ref<FavoriteMenu> menu;  // the list the tile belongs to
    std::shared_ptr<ProductModel> product;
    CATEGORYTYPE catView = CATEGORYTYPE::NONE;
    bool useFrontPage = false;

    // Binds the tile to its product; the tap opens the product from there.
    void Create(FavoriteMenu* owner, std::shared_ptr<ProductModel> p, CATEGORYTYPE from, bool frontPage);

    // With `modal` false the favourite goes at once: out of the list, and the tile with it.
    void Unfavorite(bool modal);
};

}  // namespace zelto
