/*
 * Binds a reusable tile to a product, loads its picture and answers taps. Create fills the tile
 * and starts a load, whereas VSCreate fills and positions it but leaves loading to a separate
 * call. A load runs from LoadThumbnail through the delayed LoadThumbAfterDelay to SetThumbnail; an
 * inactive tile or a null texture leads back through TryReload. A ticket ties each answer to its
 * request, so starting or cancelling a load makes earlier answers stale. LoadNext and LoadPrev
 * rebind the same tile to the product one page away.
 */
#include "browse/ProductItem.h"

#include "browse/Browse.h"
#include "browse/CategoryMenu.h"
#include "browse/Favorite.h"
#include "browse/ProductMenu.h"
#include "browse/SearchBehaviour.h"
#include "catalogue/ProductModel.h"
#include "catalogue/WebAPI.h"
#include "core/Debug.h"
#include "core/FiniteStateMachine.h"
#include "core/PressHandler.h"
#include "core/PressManager.h"
#include "core/TilkController.h"
#include "engagement/TealiumInitializer.h"
#include "engine/Texture2D.h"
#include "placement/ExternalAssetController.h"
#include "ui/Image.h"
#include "ui/RectTransform.h"
#include "visualsearch/VisualSearch.h"

#include <string>

namespace zelto {
namespace {

CategoryMenu* ListMenu() {
    return Browse::instance ? Browse::instance->CatMenu.get() : nullptr;
}

void Track(const std::string& contentEvent, const platform::AnalyticsData& data, const std::string& productId,
           bool newView) {
    if (auto* analytics = TealiumInitializer::Instance)
        analytics->TrackEvent({"product_listing"}, "camera_view", "products", contentEvent, data, productId, newView);
}

void ReleasePress() {
    if (PressManager::instance) PressManager::instance->PointerExit();
}

// Gives an empty string when there is no hub, state machine or current state, so a comparison with
// a view name simply fails.
std::string CurrentView() {
    auto* hub = TilkController::instance;
    return hub && hub->FSM && hub->FSM->CurrentState ? std::string(hub->FSM->CurrentState->TypeName()) : std::string();
}

}  // namespace

void ProductItem::Awake() {
    // Both flags must be set before Awake runs, because the tile registers for list scrolling
    // nowhere else in this class.
    if (isFromFocusedItem || !canCheckScroll) return;
    if (auto* menu = ListMenu()) menu->listScroll.emplace_back(this);
}

void ProductItem::OnDisable() {
    CancelThumbnail();
}

std::function<void()> ProductItem::ResolveMethod(std::string_view name) {
    // Methods handed to Invoke by name need an entry here, so renaming one means changing both the
    // table and the calls.
    static const engine::MethodTable<ProductItem> table{{"LoadThumbAfterDelay", &ProductItem::LoadThumbAfterDelay},
                                                        {"TryReload", &ProductItem::TryReload}};
    return table.Bind(this, name);
}

// A null product is stored but leaves the previous labels in place. A hidden price is passed on as
// an empty string.
void ProductItem::Refill(const std::shared_ptr<ProductModel>& product) {
    productModel = product;
    if (!_favoriteScript || !product) return;
    bool hidden = TilkController::instance && TilkController::instance->HiddenPrice();
    _favoriteScript->FillMenuItemLabels(product->ProductName, product->ValidDesignText,
                                        hidden ? std::string() : product->DisplayPrice);
    auto& web = WebAPI::Instance();
    _favoriteScript->SetNew(web.api && web.IsNewProduct(product->ProductId));
}

void ProductItem::Create(ProductMenu* menu, std::shared_ptr<ProductModel> product, CATEGORYTYPE isFromCategory,
                         float delay) {
    _menu = menu;
    _isFromCategory = isFromCategory;
    Refill(product);
    LoadThumbnail(delay);
    if (targetObj) targetObj->SetActive(true);
    if (_has3DImage) _has3DImage->SetActive(productModel && productModel->Has3DAsset());
}

// The image, loader and error parts get the same offset because they take turns in one spot. The
// unnamed float is ignored: the picture is set to 156 by 156 regardless.
void ProductItem::VSCreate(ProductMenu* menu, std::shared_ptr<ProductModel> product, CATEGORYTYPE isFromCategory,
                           float imageOffset, float, int positionInVSResults) {
    _menu = menu;
    _isFromCategory = isFromCategory;
    Refill(product);
    for (engine::GameObject* part :
         {_thumbnailImage ? &_thumbnailImage->gameObject() : nullptr, _thumbnailLoader.get(), _thumbnailError.get()}) {
        if (auto* rt = part ? dynamic_cast<ui::RectTransform*>(&part->transform()) : nullptr)
            rt->SetAnchoredPosition({0, imageOffset});
    }
    if (auto* rt = _thumbnailImage ? dynamic_cast<ui::RectTransform*>(&_thumbnailImage->transform()) : nullptr)
        rt->SetSizeDelta({156, 156});
    if (targetObj) targetObj->SetActive(true);
    if (_has3DImage) _has3DImage->SetActive(productModel && productModel->Has3DAsset());
    if (productModel) productModel->PositionInVisualSearch = positionInVSResults;
}

// ---- thumbnail ----

void ProductItem::CancelThumbnail() {
    // The ticket moves on before the download is cancelled, so an answer delivered during the
    // cancellation already counts as stale.
    ++thumbnailTicket_;
    CancelDownload();
}

void ProductItem::LoadThumbnail(float delay) {
    if (_thumbnailLoader) _thumbnailLoader->SetActive(true);
    if (_thumbnailImage) _thumbnailImage->gameObject().SetActive(false);
    if (_thumbnailError) _thumbnailError->SetActive(false);
    CancelThumbnail();
    // Drops a delayed start that is still waiting, so two quick calls lead to one request.
    CancelInvoke("LoadThumbAfterDelay");
    Invoke("LoadThumbAfterDelay", delay);
}

void ProductItem::LoadThumbAfterDelay() {
    // An inactive tile sends no request; it goes through the whole cycle again after the retry
    // interval.
    if (!gameObject().activeInHierarchy()) {
        Invoke("TryReload", kRetrySeconds);
        return;
    }
    if (!productModel) return;
    CancelThumbnail();
    // Read after CancelThumbnail has raised it: if that made it 5, only an answer carrying 5 is
    // shown, and a later cancel makes it 6. The callback also tests self, since the tile may be
    // gone by then.
    const uint64_t ticket = thumbnailTicket_;
    engine::Ref<ProductItem> self(this);
    auto request = productModel->GetThumbnail2D([self, ticket](std::shared_ptr<engine::Texture2D> texture) {
        if (self && self->thumbnailTicket_ == ticket) self->SetThumbnail(std::move(texture));
    });
    // An answer that came at once has already been shown and left no request behind.
    if (request && ticket == thumbnailTicket_) loader = std::move(request);
}

void ProductItem::SetThumbnail(std::shared_ptr<engine::Texture2D> texture) {
    loader.reset();
    CancelInvoke("TryReload");
    if (!_thumbnailImage) return;
    // The focused item holds on to its old picture until a new one replaces it.
    if (!isFromFocusedItem) _thumbnailImage->texture.reset();
    if (_thumbnailLoader) _thumbnailLoader->SetActive(false);
    if (_thumbnailError) _thumbnailError->SetActive(false);
    if (!texture) {
        if (_thumbnailError) _thumbnailError->SetActive(true);
        _thumbnailImage->gameObject().SetActive(false);
        Invoke("TryReload", kRetrySeconds);
        return;
    }
    _thumbnailImage->texture = std::move(texture);
    _thumbnailImage->gameObject().SetActive(true);
}

// Deactivating drops the request and, except for the focused item, the texture. Activating loads
// only when there is neither a texture nor a request under way, so repeated calls do not restart a
// download.
void ProductItem::SetTarget(bool active, float) {
    if (!active) {
        CancelThumbnail();
        if (!isFromFocusedItem) ClearImage();
    } else if (_thumbnailImage && !_thumbnailImage->texture && !loader) {
        LoadThumbnail(0.001f);
    }
    if (targetObj) targetObj->SetActive(active);
}

void ProductItem::ClearImage() {
    if (_thumbnailImage) _thumbnailImage->texture.reset();
}

// ---- paging ----

bool ProductItem::LoadNext() {
    auto* menu = ListMenu();
    if (!menu || !_menu) return false;
    // With idx 7 and a page size of 20 this asks for entry 27. idx changes only once a product is
    // found, so a tile at the end keeps its place.
    auto product = menu->GetData(idx + menu->pageSize);
    if (!product) return false;
    idx += menu->pageSize;
    float y = 0;
    // The current height is handed back to VSCreate, which would otherwise move the picture.
    if (auto* rt = _thumbnailImage ? dynamic_cast<ui::RectTransform*>(&_thumbnailImage->transform()) : nullptr)
        y = rt->anchoredPosition().y;
    VSCreate(_menu.get(), product, _isFromCategory, y, y, product->PositionInVisualSearch);
    LoadThumbnail(0.001f);
    return true;
}

bool ProductItem::LoadPrev() {
    auto* menu = ListMenu();
    // An idx below the page size has no earlier page: with size 20, 7 stops here while 27 goes
    // back to 7.
    if (!menu || !_menu || idx < menu->pageSize) return false;
    auto product = menu->GetData(idx - menu->pageSize);
    if (!product) return false;
    idx -= menu->pageSize;
    float y = 0;
    if (auto* rt = _thumbnailImage ? dynamic_cast<ui::RectTransform*>(&_thumbnailImage->transform()) : nullptr)
        y = rt->anchoredPosition().y;
    VSCreate(_menu.get(), product, _isFromCategory, y, y, product->PositionInVisualSearch);
    LoadThumbnail(0.001f);
    return true;
}

// ---- taps ----

void ProductItem::OnMenuItemClick() {
    if (!productModel) return;
    auto* press = PressManager::instance;
    if (press && press->CanClick()) {
        Debug::Log()("ID:" + productModel->ProductId);
        Track("product_chosen", {}, productModel->GlobalProductId, false);
        if (auto* vs = VisualSearch::Instance; vs && vs->GotHereFromVS) {
            if (auto& api = WebAPI::Instance().api)
                api->VSApi().VisualSearchTracking(productModel->query_id, productModel->id, "A",
                                                  productModel->PositionInVisualSearch);
        }
    } else if (press && CurrentView() != "ProductGroupsView") {
        ReleasePress();
        return;
    }
    if (_menu) _menu->OnMenuItemClick(productModel->ProductId, _isFromCategory);
    ReleasePress();
}

void ProductItem::OnVSMenuItemClick() {
    if (!productModel) return;
    Debug::Log()("ID:" + productModel->ProductId);
    auto* vs = VisualSearch::Instance;
    if (vs && vs->GotHereFromVS) {
        if (auto& api = WebAPI::Instance().api)
            api->VSApi().VisualSearchTracking(productModel->query_id, productModel->id, "V",
                                              productModel->PositionInVisualSearch);
    }
    bool inSearch = false;
    if (auto* search = SearchBehaviour::instance; search && search->FsmSearch)
        inSearch = search->FsmSearch->IsCurrentState("FsmSearchEnter");
    // Search takes precedence: a tap during search reports "search" even if GotHereFromVS is also
    // set.
    const char* method = inSearch ? "search" : vs && vs->GotHereFromVS ? "visual_search" : "browse";
    if (vs) vs->GotHereFromSearch = inSearch;
    platform::AnalyticsData data{{"product_finding_method", method}};
    const std::string& id = productModel->ProductId;
    // Matches the marker anywhere in the id. Such products are placed directly if they have a 3D
    // asset, and the early return skips the detail view and OnMenuClick.
    if (id.find("CUSTOM_") != std::string::npos) {
        if (PressManager::instance) PressManager::instance->UnlockClick();
        if (productModel->Has3DAsset() && ExternalAssetController::instance)
            ExternalAssetController::instance->ProductSelectedFromMenu(id, _isFromCategory);
        Track("product_view", data, id, false);
        return;
    }
    if (vs) {
        vs->OpenProductView(id, this, false, false);
        if (vs->FavoriteImage) {
            // Makes this tile the sender for presses on the detail view's favourite image.
            if (auto* handler = vs->FavoriteImage->GetComponent<PressHandler>()) handler->sender = this;
        }
    }
    if (OnMenuClick) OnMenuClick();
    Track("product_view", data, productModel->GlobalProductId, false);
}

void ProductItem::SetQuantity(int value) {
    quantity = value;
    // A quantity of 1 or less is stored without touching the badge; AddQuantity from 1 gives 2 and
    // shows "2".
    if (quantity <= 1 || !_quantityBadge) return;
    _quantityBadge->SetActive(true);
    if (_quantityLabel) _quantityLabel->SetText(std::to_string(quantity));
}

}  // namespace zelto
