#include "browse/FavoriteContainer.h"

#include "browse/FavoriteMenu.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"

namespace zelto {

void FavoriteContainer::Unfavorite(bool modal) {
    if (modal) return;  // the confirmation comes with the favourites screen
    if (menu) menu->Favorites.erase(publicProductID);
    gameObject().scene().Destroy(gameObject());
}

}  // namespace zelto
