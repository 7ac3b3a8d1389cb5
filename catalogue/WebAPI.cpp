/*
 * Gives out one shared set of back-end clients and answers questions from the loaded catalogue
 * data. Instance makes the facade, or renews it for a new engine context, and gives it a catalogue
 * client if it has none. The lookups read that client's AllData, which may be null, and treat
 * missing data as nothing found.
 */
#include "catalogue/WebAPI.h"

#include "engine/MainThread.h"
#include "shop/SalesOrderService.h"
#include "engine/WallClock.h"

#include <ctime>

namespace zelto {

WebAPI::WebAPI() : salesOrderService(std::make_shared<SalesOrderService>()) {}

WebAPI& WebAPI::Instance() {
    static std::weak_ptr<engine::SyncContext> owner;
    static std::unique_ptr<WebAPI> facade;
    auto context = engine::MainThread::Current();
    // owner is weak and keeps no old context alive. Once that context is gone it locks to null,
    // which differs from a live context, so the facade is rebuilt.
    if (!facade || owner.lock() != context) {
        facade = std::make_unique<WebAPI>();
        owner = context;
    }
    if (!facade->api) facade->api = std::make_shared<ApiV2>();
    return *facade;
}

LazySequence<AppCatalogueItem> WebAPI::GetCustomItemsByCatalogueName(const std::string& calatogueName) const {
    std::weak_ptr<ApiV2> weak = api;
    // The store is held weakly, so a sequence read after the store is gone yields an empty list.
    return LazySequence<AppCatalogueItem>([weak, calatogueName] {
        std::vector<AppCatalogueItem> out;
        auto store = weak.lock();
        if (!store || !store->AllData()) return out;
        for (const auto& catalogue : store->AllData()->CustomCatalogues) {
            if (catalogue->AppCatalogueType != 3 || catalogue->CatalogueName != calatogueName) continue;
            const auto& items = catalogue->AppCatalogueGroup.Items;
            out.insert(out.end(), items.begin(), items.end());
        }
        return out;
    });
}

bool WebAPI::IsNewProduct(const std::string& id) const {
    auto product = api->GetItem(id);
    if (!product || !api->AllData()) return false;
    for (const auto& catalogue : api->AllData()->CustomCatalogues) {
        if (catalogue->AppCatalogueType != 1) continue;
        for (const auto& item : catalogue->AppCatalogueGroup.Items) {
            if (item.Value == product->ProductKeyId) return true;
        }
        return false;  // only the first new-products list counts
    }
    return false;
}

std::string WebAPI::GenerateDayString() {
    return engine::WallClock::FormatNow("%Y%m%d%H%M%S");
}

}  // namespace zelto
