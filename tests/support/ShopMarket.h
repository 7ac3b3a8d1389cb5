#pragma once

// The web API set up for one market's shop: settings that list the market, the API on its locale, a store
// of the given catalogue and a sales-order service answered by the test server.

#include "catalogue/ApiV2.h"
#include "catalogue/ProductStore.h"
#include "catalogue/RuvoSettings.h"
#include "catalogue/WebAPI.h"
#include "shop/SalesOrderService.h"
#include "tests/support/LocalHttpServer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zelto::test {

inline void OpenShopMarket(std::shared_ptr<zelto::RuvoSettings> settings, const std::string& locale,
                           const zelto::Locale& market, std::string_view catalogue, const LocalHttpServer& server) {
    settings->Locales = std::vector<zelto::Locale>{market};
    auto& web = zelto::WebAPI::Instance();
    web.api->SetSettings(settings);
    web.api->SetApiLocale(locale);
    auto records = zelto::ParseCatalogue(catalogue);
    ASSERT_TRUE(records) << records.error().message;
    web.api->PublishStore(zelto::BuildProductStore(records.value(), false));
    web.salesOrderService = std::make_shared<zelto::SalesOrderService>(
        zelto::RetailServiceSettings{server.Url("/p"), server.Url("/t"), "example.org", "", ""});
}

}  // namespace zelto::test
