#include "browse/FavoriteMenu.h"

#include "browse/FavoriteContainer.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"

namespace zelto {

void FavoriteMenu::AddFavorites(const std::string& productID, bool, bool) {
    if (productID.empty() || IsFavorite(productID)) return;
    auto& tile = gameObject().scene().CreateGameObject("Favorite " + productID, &transform());
    auto* container = tile.AddComponent<FavoriteContainer>();
    container->publicProductID = productID;
    container->menu = this;
    Favorites[productID] = container;
    SaveFavorites();
}

}  // namespace zelto
