/*
 * Turns a press on a heart into a product id and hands it to the hub, which decides between adding
 * and removing. ExecuteClick finds the id from the sender's type, flipping the matching heart icon
 * first where there is one. A favourite tile takes a longer path: before the toggle, a copy of it
 * is kept in the menu or the earlier copy dropped. That copy later stands in as the sender when
 * the visual search shows and the press brings none.
 */
#include "core/ToggleFavoriteButton.h"

#include "browse/Browse.h"
#include "browse/FavoriteContainer.h"
#include "browse/FavoriteMenu.h"
#include "browse/FocusOnItem.h"
#include "browse/ProductItem.h"
#include "catalogue/ProductModel.h"
#include "core/PressHandler.h"
#include "core/TilkController.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "ui/Canvas.h"
#include "ui/Image.h"
#include "visualsearch/VisualSearch.h"

#include <typeinfo>

namespace zelto {
namespace {

// The hub's menu comes first; the browse screen's is the fallback when there is no hub or the hub
// has no menu.
FavoriteMenu* Menu() {
    if (TilkController::instance && TilkController::instance->GetFavoriteMenu())
        return TilkController::instance->GetFavoriteMenu();
    return Browse::instance ? Browse::instance->FavoriteMenu.get() : nullptr;
}

// The hub uses this id only while no placed product is active; otherwise it toggles the placed
// one.
void Toggle(const std::string& productID) {
    if (TilkController::instance) TilkController::instance->ToggleFavorite(productID);
}

// Keeps a copy of a favourite tile that is about to go, so the detail view's heart can bring it back.
void KeepUnfavorited(FavoriteMenu& menu, const FavoriteContainer& tile) {
    if (!menu._tempFavoritesHolder) return;
    // Only the name, product id and menu are carried over, enough for ExecuteClick to treat the
    // copy as a favourite tile. Without a holder nothing is kept.
    auto& copy = menu.gameObject().scene().CreateGameObject(tile.gameObject().name(), menu._tempFavoritesHolder.get());
    auto* kept = copy.AddComponent<FavoriteContainer>();
    kept->publicProductID = tile.publicProductID;
    kept->menu = tile.menu;
    menu.LastUnfavoritedProduct = kept;
}

void ForgetUnfavorited(FavoriteMenu& menu) {
    if (auto* last = menu.LastUnfavoritedProduct.get()) last->gameObject().scene().Destroy(last->gameObject());
    menu.LastUnfavoritedProduct = nullptr;
}

void ToggleFavoriteTile(FavoriteContainer& tile) {
    auto* vs = VisualSearch::Instance;
    auto* heart = vs && vs->FavoriteImage ? vs->FavoriteImage->GetComponent<PressHandler>() : nullptr;
    // Must run before the toggle, because IsFavorite still tells the old state here: true means
    // the tile is about to go. It applies only when the visual search's heart has a sender set.
    if (auto* menu = Menu(); menu && heart && heart->sender) {
        if (menu->IsFavorite(tile.publicProductID))
            KeepUnfavorited(*menu, tile);
        else
            ForgetUnfavorited(*menu);
    }
    Toggle(tile.publicProductID);
}

}  // namespace

void ToggleFavoriteButton::ExecuteClick(engine::Component* sender) {
    auto* vs = VisualSearch::Instance;
    if (!sender) {
        // The AR screen's heart: the active placed product, unless the visual search shows.
        if (!vs || !vs->canvas || !vs->canvas->enabled()) {
            Toggle("");
            return;
        }
        auto* menu = Menu();
        sender = menu ? menu->LastUnfavoritedProduct.get() : nullptr;
        if (!sender) return;
    }

    // typeid matches the exact class only, so a class derived from ProductItem or
    // FavoriteContainer would fall to the last branch. The VisualSearch test uses dynamic_cast and
    // accepts derived classes too.
    if (typeid(*sender) == typeid(ProductItem)) {
        if (vs) vs->ToggleFavoriteIcon();
        auto* tile = sender->GetComponent<ProductItem>();
        if (tile && tile->productModel) Toggle(tile->productModel->ProductId);
    } else if (auto* search = dynamic_cast<VisualSearch*>(sender)) {
        search->ToggleFavoriteIcon();
        if (search->CurrentlyPreviewedProduct) Toggle(search->CurrentlyPreviewedProduct->ProductId);
    } else if (typeid(*sender) == typeid(FavoriteContainer)) {
        if (vs) vs->ToggleFavoriteIcon();
        if (auto* tile = sender->GetComponent<FavoriteContainer>()) ToggleFavoriteTile(*tile);
    } else {
        // The focused product card.
        auto* card = FocusOnItem::instance;
        if (card) card->ToggleFavoriteIcon();
        // A favourite tile below the sender supplies its own id. With only a ProductItem there,
        // the id comes from the focused card, so nothing is toggled without one.
        if (auto* tile = sender->GetComponentInChildren<FavoriteContainer>())
            Toggle(tile->publicProductID);
        else if (card && sender->GetComponentInChildren<ProductItem>())
            Toggle(card->productID);
    }
}

}  // namespace zelto
