/*
 * Turns a list of product ids into tiles taken from a pool that is made on first use, and passes a
 * tap on a tile on to the placement code. Start() makes the pool and schedules a repeating sweep
 * by method name, which ResolveMethod() maps back to the member function. LoadProductsTemp() adds
 * its tiles to whatever the grid already holds.
 */
#include "browse/ProductMenu.h"

#include "browse/Browse.h"
#include "catalogue/ApiV2.h"
#include "catalogue/ProductModel.h"
#include "catalogue/WebAPI.h"
#include "core/Debug.h"
#include "core/TilkController.h"
#include "engine/Animator.h"
#include "placement/ExternalAssetController.h"
#include "visualsearch/VisualSearch.h"

#include <algorithm>

namespace zelto {

void ProductMenu::Start() {
    Pool();
    InvokeRepeating("DestroyPoolImages", kSweepSeconds, kSweepSeconds);
}

std::function<void()> ProductMenu::ResolveMethod(std::string_view name) {
    // The key must equal the string given to InvokeRepeating() in Start().
    static const engine::MethodTable<ProductMenu> table{{"DestroyPoolImages", &ProductMenu::DestroyPoolImages}};
    return table.Bind(this, name);
}

PoolManager<ProductItem>* ProductMenu::Pool() {
    // Without a template no pool is made and null is returned, so callers check the result; a
    // later call tries again.
    if (!poolProducts && _productItemTemplate)
        poolProducts = std::make_unique<PoolManager<ProductItem>>(*_productItemTemplate, parentPool.get(), kPoolSize);
    return poolProducts.get();
}

void ProductMenu::DestroyPoolImages() {
    if (poolProducts) poolProducts->ProcessDeleteThumb();
}

void ProductMenu::LoadProductsTemp(std::function<void(std::vector<engine::GameObject*>)> onFinished,
                                   const std::string* categoryName, const std::vector<std::string>& productIds,
                                   bool toggle) {
    if (categoryName && _title) {
        std::string upper = *categoryName;
        // The lambda takes unsigned char because std::toupper is undefined for negative values,
        // which bytes of non-ASCII text can be.
        std::transform(upper.begin(), upper.end(), upper.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        _title->SetText(upper);
    }
    if (toggle) {
        if (auto* animator = GetComponent<engine::Animator>()) animator->SetTrigger("Toggle");
    }
    auto& api = WebAPI::Instance().api;
    auto* pool = Pool();
    engine::Transform* grid = gridParent ? gridParent.get()
                              : Browse::instance && Browse::instance->RealProductItemParent
                                  ? Browse::instance->RealProductItemParent.get()
                                  : nullptr;
    int n = 0;
    float delay = 0;
    for (const auto& id : productIds) {
        // Skipped ids use up neither an index nor a delay: for a known, an unknown and a known id,
        // the tiles get idx 0 and 1 and delays 0 and 0.15.
        if (!api || !api->ProductDictionary().Contains(id)) continue;
        auto product = api->ProductDictionary().Find(id);
        if (!product) {
            Debug::Log()("Product not found: " + id);
            continue;
        }
        ProductItem* tile = pool ? pool->GetNextObject() : nullptr;
        // A missing or exhausted pool ends the fill early; tiles made so far stay and onFinished
        // still runs.
        if (!tile) break;
        tile->transform().SetParent(grid, false);
        tile->gameObject().SetName(product->ProductName);
        tile->canCheckScroll = true;
        tile->filter = 0;
        tile->idx = n;
        tile->Create(this, product, CATEGORYTYPE::CATVIEW, delay);
        ++n;
        delay += kThumbnailStagger;
    }
    // The list passed is empty, so the call tells just that the loop has ended.
    if (onFinished) onFinished({});
}

void ProductMenu::DeleteAllProducts() {
    if (poolProducts) poolProducts->NewList(parentPool.get(), 100);
}

void ProductMenu::OnMenuItemClick(const std::string& productId, CATEGORYTYPE isFromCategory) {
    auto& api = WebAPI::Instance().api;
    auto product = api ? api->GetItem(productId) : nullptr;
    // With LoadProductsWithAssetsOnly off, even an id the catalogue doesn't know is passed on.
    bool placeable = (product && product->Has3DAsset()) || !TilkController::LoadProductsWithAssetsOnly;
    if (!placeable || !ExternalAssetController::instance) return;
    bool fromSearch = VisualSearch::Instance && VisualSearch::Instance->GotHereFromSearch;
    ExternalAssetController::instance->ProductSelectedFromMenu(productId,
                                                               fromSearch ? CATEGORYTYPE::NONE : isFromCategory);
}

}  // namespace zelto
