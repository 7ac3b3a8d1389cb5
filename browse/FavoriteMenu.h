#pragma once

// The favourites list and the get-started row. First form: which products are favourites, and the
// favourite last taken away; storing and tiles come with the catalogue.

#include "engine/Component.h"
#include "engine/Object.h"

#include <map>
#include <string>

namespace zelto {

class FavoriteContainer;

class FavoriteMenu : public engine::Behaviour {
    ENGINE_COMPONENT(FavoriteMenu)

public:
    // Product id to its favourite tile.
    std::map<std::string, engine::Ref<FavoriteContainer>> Favorites;
    engine::Ref<engine::Component> LastUnfavoritedProduct;
    // Scene setting: where the copy of the favourite last taken away is kept.
    engine::Ref<engine::Transform> _tempFavoritesHolder;

    bool IsFavorite(const std::string& productID) const { return Favorites.count(productID) > 0; }
    // Adds a tile for a product that is not yet a favourite, then stores the favourites. First form: the
    // tile is a bare object under the menu.
    void AddFavorites(const std::string& productID, bool load, bool isGetStarted);
    // Reading and storing the favourites, and the get-started row. First form: the stored list and the
    // tiles come with the catalogue screens.
    void LoadFavorites() {}
    void SaveFavorites() {}
    void LoadGetStarted() {}
    // Removes the get-started tiles whose product left the store. First form: the row comes with the
    // catalogue screens.
    void RemoveNonExistingGetStarted() {}
};

}  // namespace zelto
