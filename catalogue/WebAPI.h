#pragma once

// The one facade through which the app reaches its back-end clients: the catalogue client and product
// store `api`. Made on first use, with its clients, and kept for the run (a new engine, a new run or test,
// gets a new one). The retail-item client `apie` and the sales-order client `salesOrderService` join it
// with their own work. Main thread.

#include "catalogue/AllDataBase.h"
#include "catalogue/ApiEcommerce.h"
#include "catalogue/ApiV2.h"

#include <memory>
#include <string>

namespace zelto {

class SalesOrderService;

class WebAPI {
public:
    static WebAPI& Instance();

    std::shared_ptr<ApiV2> api;
    std::shared_ptr<ApiEcommerce> apie = std::make_shared<ApiEcommerce>();
    // The one sales-order client, made with the facade.
    std::shared_ptr<SalesOrderService> salesOrderService;

    WebAPI();

    // The items of every named catalogue (type 3) called exactly so, catalogue after catalogue.
    LazySequence<AppCatalogueItem> GetCustomItemsByCatalogueName(const std::string& calatogueName) const;
    // The product is listed in the first new-products catalogue (type 1) by its key id.
    bool IsNewProduct(const std::string& id) const;
    // The local time as "yyyyMMddHHmmss".
    static std::string GenerateDayString();
};

}  // namespace zelto
