#include "browse/FavoriteContainer.h"

#include "browse/FavoriteMenu.h"
#include "catalogue/ApiV2.h"
#include "catalogue/ProductModel.h"
#include "catalogue/WebAPI.h"
#include "core/AlertController.h"
#include "core/Debug.h"
#include "core/TilkController.h"
#include "engagement/TealiumInitializer.h"
#include "engine/Scene.h"
#include "placement/ExternalAssetController.h"
#include "visualsearch/VisualSearch.h"
#include "visualsearch/VisualSearchAPI.h"

#include <algorithm>

namespace zelto {

bool FavoriteContainer::Create(FavoriteMenu* owner, std::shared_ptr<ProductModel> p, CATEGORYTYPE from,
                               bool frontPage) {
    menu = owner;
    product = std::move(p);
    catView = from;
    useFrontPage = frontPage;
    if (product) publicProductID = product->ProductId;
    if (_imageIn3D) _imageIn3D->SetActive(product && product->Has3DAsset());
    if (!GetThumbnail()) {
        Debug::Log()("Favorite '" + publicProductID + "' is not available in this locale: " +
                     (TilkController::instance ? TilkController::instance->Locale() : std::string()) + " !");
        return false;
    }
    return true;
}

bool FavoriteContainer::GetThumbnail() {
    const auto& api = WebAPI::Instance().api;
    if (!api || !api->GetProductById(publicProductID, useFrontPage)) {
        gameObject().scene().Destroy(gameObject());
        return false;
    }
    return true;
}

namespace {

void TrackProduct(const FavoriteContainer& tile, const char* contentEvent) {
    if (!TealiumInitializer::Instance || !tile.product) return;
    auto* hub = TilkController::instance;
    bool favourite = hub && hub->GetFavoriteMenu() && hub->GetFavoriteMenu()->IsFavorite(tile.publicProductID);
    TealiumInitializer::Instance->TrackEvent({"product_view"}, "product_listing", "tap", contentEvent,
                                             {{"product_finding_method", favourite ? "favorites" : "front"}},
                                             tile.product->GlobalProductId, false);
}

}  // namespace

void FavoriteContainer::OnVSMenuItemClick() {
    const auto& api = WebAPI::Instance().api;
    auto p = api ? api->GetItem(publicProductID) : nullptr;
    if (!p) return;
    auto* vs = VisualSearch::Instance;
    if (vs) vs->GotHereFromSearch = false;
    Debug::Log()("ID:" + publicProductID);
    if (vs && vs->GotHereFromVS) api->VSApi().VisualSearchTracking(p->query_id, p->id, "V", p->PositionInVisualSearch);
    if (vs) vs->OpenProductView(publicProductID, this, false, false);
    TrackProduct(*this, "product_view");
}

void FavoriteContainer::OnMenuItemClick() {
    if (VisualSearch::Instance) VisualSearch::Instance->GotHereFromSearch = false;
    if (!product || !product->Has3DAsset()) return;
    if (ExternalAssetController::instance)
        ExternalAssetController::instance->ProductSelectedFromMenu(publicProductID, catView);
    TrackProduct(*this, "product_chosen");
}

void FavoriteContainer::Unfavorite(bool modal) {
    auto* alerts = AlertController::instance;
    if (!modal || !alerts) {
        DeleteFavorite();
        return;
    }
    std::vector<std::string> buttons{"modal_PrintedCatalogue_Button_No", "modal_PrintedCatalogue_Button_Yes"};
    engine::Ref<FavoriteContainer> self = this;
    alerts->CreateAlert("favourite_delete_modal", buttons,
                        {[] {},
                         [self] {
                             if (self) self->DeleteFavorite();
                         }},
                        true);
    _alert = alerts->_alertModals.empty() ? nullptr : alerts->_alertModals.back();
}

void FavoriteContainer::DeleteFavorite() {
    // Only the confirmation this tile opened is closed: another alert on top stays.
    if (auto* alerts = AlertController::instance;
        alerts && _alert && !alerts->_alertModals.empty() && alerts->_alertModals.back() == _alert)
        alerts->RemoveAlert();
    _alert = nullptr;
    if (menu) {
        menu->RemoveFavorites(publicProductID);
        return;
    }
    gameObject().scene().Destroy(gameObject());
}

}  // namespace zelto
