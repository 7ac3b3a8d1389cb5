#pragma once

// The retail-item information client, owned by the facade: a product's extra information, fetched once
// and then kept on the catalogue product (ProductModel::ExtraData), and the variants of a product group.
// Markets of service type TURKEY ask the alternative JSON product service instead, whose answer is
// converted into the same record. Only one extra-information request is followed at a time: a new one
// aborts the previous one while it runs. Main thread; answers arrive through the hub's action queue.

#include "catalogue/ApiEcommerceBase.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelto::Ruvo::Ecomm::Api::Ecommerce::ExtraProductInfo {
struct GenericProductCommunication;
struct ProductInfoResult;
struct RetailItemComm;
}  // namespace zelto::Ruvo::Ecomm::Api::Ecommerce::ExtraProductInfo

namespace zelto {

class ProductModel;

class ApiEcommerce : public ApiEcommerceBase {
public:
    using RetailItemComm = Ruvo::Ecomm::Api::Ecommerce::ExtraProductInfo::RetailItemComm;
    using GenericProductCommunication = Ruvo::Ecomm::Api::Ecommerce::ExtraProductInfo::GenericProductCommunication;
    using ProductInfoResult = Ruvo::Ecomm::Api::Ecommerce::ExtraProductInfo::ProductInfoResult;

    // The alternative service's path below the base address of the market "tr-TR".
    static constexpr std::string_view kTurkeyProductPath = "api/v0.11/catalog/product?sprCode=";
    static constexpr std::string_view kServicePath = "/retail/qorb/";

    ApiEcommerce() = default;
    explicit ApiEcommerce(RetailServiceSettings settings) : ApiEcommerceBase(std::move(settings)) {}

    // The service address for the current back end and catalogue market, ending in "/retail/qorb/".
    std::string BaseUrl() const;

    // `locale` is language, "-" and country in lower case ("en-us"); `itemType` the product's type code.
    // No call back for a product the catalogue lacks; at once when the product holds its record already;
    // with null after a failure of the retail-item service; none after a failure of the alternative one.
    void GetExtraData(const std::string& locale, const std::string& itemType, const std::string& globalProductId,
                      ResultCallback<RetailItemComm> onResult);
    // Not kept, and no call back when no answer came.
    void GetGenericProductGroup(const std::string& locale, const std::string& groupKeyId,
                                ResultCallback<GenericProductCommunication> onResult);
    void CancelGetExtraData();

    // Every "<p>" removed and every "</p>" made "<br>".
    static std::optional<std::string> StripParams(const std::optional<std::string>& text);
    // The text of each "<p>...</p>" on one line, in order.
    static std::vector<std::string> StripParamsToList(const std::optional<std::string>& text);
    // The alternative service's answer as a retail-item record; `careHeader` heads the first care text.
    static std::shared_ptr<RetailItemComm> Convert(const ProductInfoResult& result, const std::string& careHeader);

    RequestPtr extraDataRequest;
    RequestPtr productDropdownRequest;

private:
    RequestPtr RequestTurkeyProduct(const std::string& locale, const std::string& globalProductId,
                                    ResultCallback<RetailItemComm> onResult, std::shared_ptr<ProductModel> product);
};

}  // namespace zelto
