#include "browse/FavoriteContainer.h"

#include "browse/FavoriteMenu.h"
#include "catalogue/ProductModel.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"

namespace zelto {

void FavoriteContainer::Create(FavoriteMenu* owner, std::shared_ptr<ProductModel> p, CATEGORYTYPE from,
                               bool frontPage) {
    menu = owner;
    product = std::move(p);
    catView = from;
    useFrontPage = frontPage;
    if (product) publicProductID = product->ProductId;
}

void FavoriteContainer::Unfavorite(bool modal) {
    if (modal) return;  // the confirmation comes with the favourites screen
    if (menu) menu->Favorites.erase(publicProductID);
    gameObject().scene().Destroy(gameObject());
}

}  // namespace zelto
