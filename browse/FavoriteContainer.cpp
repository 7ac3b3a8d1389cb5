/*
 * Runs a product tile: its thumbnail, its taps and its removal from the favourites. Create binds
 * the product and starts the thumbnail, and a tile whose product cannot be found destroys itself.
 * A failed picture schedules another attempt by method name, and a ticket counter drops answers
 * that belong to an earlier request. Taps go to the visual search or to the placement of the 3D
 * model, and removal goes through the owning menu when there is one.
 */
#include "browse/FavoriteContainer.h"

#include "browse/FavoriteMenu.h"
#include "browse/FocusOnItem.h"
#include "catalogue/ApiDownloadChunk.h"
#include "catalogue/ApiV2.h"
#include "catalogue/ProductModel.h"
#include "catalogue/WebAPI.h"
#include "core/AlertController.h"
#include "core/Debug.h"
#include "core/TilkController.h"
#include "engagement/TealiumInitializer.h"
#include "engine/Scene.h"
#include "placement/ExternalAssetController.h"
#include "ui/Button.h"
#include "visualsearch/VisualSearch.h"
#include "visualsearch/VisualSearchAPI.h"

#include <algorithm>

namespace zelto {

// A false result means that the tile has already been handed to the scene for destruction, so the
// caller must not keep it.
bool FavoriteContainer::Create(FavoriteMenu* owner, std::shared_ptr<ProductModel> p, CATEGORYTYPE from,
                               bool frontPage) {
    menu = owner;
    product = std::move(p);
    catView = from;
    useFrontPage = frontPage;
    // Without a product the id already on the tile stays, and GetThumbnail looks that one up.
    if (product) publicProductID = product->ProductId;
    if (_imageIn3D) _imageIn3D->SetActive(product && product->Has3DAsset());
    if (!GetThumbnail()) {
        Debug::Log()("Favorite '" + publicProductID + "' is not available in this locale: " +
                     (TilkController::instance ? TilkController::instance->Locale() : std::string()) + " !");
        return false;
    }
    return true;
}

std::function<void()> FavoriteContainer::ResolveMethod(std::string_view name) {
    // The key must stay equal to the text given to Invoke and CancelInvoke, or the delayed attempt
    // finds no method.
    static const engine::MethodTable<FavoriteContainer> table{{"GetThumbnail", &FavoriteContainer::RetryAfterDelay}};
    return table.Bind(this, name);
}

bool FavoriteContainer::GetThumbnail() {
    const auto& api = WebAPI::Instance().api;
    auto found = api ? api->GetProductById(publicProductID, useFrontPage) : nullptr;
    if (!found) {
        // Cancelled before the tile is destroyed, so that no answer reaches a tile on its way out.
        CancelThumbnail();
        gameObject().scene().Destroy(gameObject());
        return false;
    }
    CancelThumbnail();
    // Read after CancelThumbnail has raised the counter; a number taken earlier would make this
    // request's own answer look stale.
    const uint64_t ticket = _ticket;
    engine::Ref<FavoriteContainer> self = this;
    auto request = found->GetThumbnail2D([self, ticket](std::shared_ptr<engine::Texture2D> texture) {
        if (self && self->_ticket == ticket) self->SetThumbnail(std::move(texture));
    });
    // The answer may come inside the call above and start another fetch. The ticket has then moved
    // on, and this older request must not replace the newer one.
    if (request && ticket == _ticket) _request = std::move(request);
    // A tile without a button gets one here, since EnableItem and the tap block work through it.
    if (!_buttonFavorite) {
        _buttonFavorite = GetComponent<ui::Button>();
        if (!_buttonFavorite) _buttonFavorite = gameObject().AddComponent<ui::Button>();
    }
    return true;
}

void FavoriteContainer::CancelThumbnail() {
    // The ticket is raised before cancelling, so an answer set off by the cancelling itself is
    // already stale.
    ++_ticket;
    if (_request) _request->Cancel();
    _request.reset();
}

void FavoriteContainer::SetThumbnail(std::shared_ptr<engine::Texture2D> texture) {
    _request.reset();
    if (!_thumbnailLoader) return;
    _thumbnailLoader->SetActive(false);
    if (_thumbnailError) _thumbnailError->SetActive(false);
    if (!texture) {
        if (_thumbnailError) _thumbnailError->SetActive(true);
        if (_thumbnailImage) _thumbnailImage->gameObject().SetActive(false);
        // Clearing a waiting attempt first keeps at most one scheduled, however many failures
        // arrive.
        CancelInvoke("GetThumbnail");
        Invoke("GetThumbnail", kRetrySeconds);
        return;
    }
    if (_thumbnailImage) {
        _thumbnailImage->texture = std::move(texture);
        _thumbnailImage->gameObject().SetActive(true);
    }
}

// Tries at once instead of waiting for the scheduled attempt. Like any fetch, it destroys the tile
// if the product is no longer found.
void FavoriteContainer::RetryThumb() {
    CancelInvoke("GetThumbnail");
    GetThumbnail();
}

void FavoriteContainer::EnableItem(bool enable) {
    // A disabled tile keeps its picture at half opacity.
    if (_thumbnailImage) _thumbnailImage->color = {1, 1, 1, enable ? 1.f : 0.5f};
    if (_buttonFavorite) _buttonFavorite->interactable = enable;
}

void FavoriteContainer::OnDestroy() {
    CancelThumbnail();
    // The focus card's copy shares the picture while it shows.
    bool cardShows = FocusOnItem::instance && FocusOnItem::instance->IsActive();
    if (_thumbnailImage && !cardShows) _thumbnailImage->texture.reset();
}

namespace {

// Reports a tap with the way the product was found: "favorites" if it is among the favourites at
// that moment, otherwise "front". A tile without a product reports nothing.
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
    // The product is looked up afresh by id, because the tracking below needs the search data of
    // the store's entry; if it is gone, the tap does nothing.
    auto p = api ? api->GetItem(publicProductID) : nullptr;
    if (!p) return;
    auto* vs = VisualSearch::Instance;
    if (vs) vs->GotHereFromSearch = false;
    Debug::Log()("ID:" + publicProductID);
    // Sent only when the user came from the visual search, and before the product view opens.
    if (vs && vs->GotHereFromVS) api->VSApi().VisualSearchTracking(p->query_id, p->id, "V", p->PositionInVisualSearch);
    if (vs) vs->OpenProductView(publicProductID, this, false, false);
    TrackProduct(*this, "product_view");
}

void FavoriteContainer::OnMenuItemClick() {
    if (VisualSearch::Instance) VisualSearch::Instance->GotHereFromSearch = false;
    // Products without a 3D model cannot be placed, so the tap ends here without blocking the
    // button or reporting anything.
    if (!product || !product->Has3DAsset()) return;
    // The block begins before the product is handed over and lasts one second.
    StartCoroutine(DisableMenuItemFor(1));
    if (ExternalAssetController::instance)
        ExternalAssetController::instance->ProductSelectedFromMenu(publicProductID, catView);
    TrackProduct(*this, "product_chosen");
}

// A second tap while the first product is on its way would place it twice.
engine::Routine FavoriteContainer::DisableMenuItemFor(double seconds) {
    // The routine holds its own engine reference, as the button may be gone when the wait ends.
    engine::Ref<ui::Button> button = _buttonFavorite;
    if (!button) co_return;
    button->interactable = false;
    blocked_ = true;
    co_await engine::WaitForSeconds(seconds);
    blocked_ = false;
    if (button) button->interactable = true;
}

// Hiding the tile ends the block's routine; the tile must not come back blocked.
void FavoriteContainer::OnDisable() {
    // Only a block set by a tap is undone; a button switched off through EnableItem stays off.
    if (!blocked_) return;
    blocked_ = false;
    if (_buttonFavorite) _buttonFavorite->interactable = true;
}

// Asks first if modal is set and alerts are available, otherwise removes at once. The callbacks
// follow the order of the buttons: "No" does nothing, "Yes" deletes.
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
    // Remembers the alert now on top, so that DeleteFavorite can tell this confirmation from
    // others.
    _alert = alerts->_alertModals.empty() ? nullptr : alerts->_alertModals.back();
}

void FavoriteContainer::DeleteFavorite() {
    // Only the confirmation this tile opened is closed: another alert on top stays.
    if (auto* alerts = AlertController::instance;
        alerts && _alert && !alerts->_alertModals.empty() && alerts->_alertModals.back() == _alert)
        alerts->RemoveAlert();
    _alert = nullptr;
    // With an owning menu the removal is left to it; only a tile without one destroys itself here.
    if (menu) {
        menu->RemoveFavorites(publicProductID);
        return;
    }
    gameObject().scene().Destroy(gameObject());
}

}  // namespace zelto
