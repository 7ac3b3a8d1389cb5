#pragma once

// The client of the retailer's sales-order service, on which the user's bag lives as the open order
// "@cart". It opens anonymous sessions (a user id plus the session cookies it keeps), changes the cart's
// items and reads, deletes, delivers and pays the order; what the answers mean is its callers' business.
// One instance, owned by the facade (WebAPI::salesOrderService). Main thread; successful answers are read
// on a worker and arrive through the hub's action queue, failures arrive at once.

#include "catalogue/ApiEcommerceBase.h"
#include "shop/SalesOrderRecords.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zelto {

// The service's paths, relative to the base URL; "{0}" is the session's user id.
class VUZ {
public:
    static constexpr std::string_view GetSessionContext = "customer/kyv/sessioncontext";
    static constexpr std::string_view PostSalesItemInCart = "customer/kyv/{0}/orders/@cart/items";
    static constexpr std::string_view PutSalesItemInCart = "customer/kyv/{0}/orders/@cart/items";
    static constexpr std::string_view GetSalesOrder = "customer/kyv/{0}/orders/@cart";
    static constexpr std::string_view PutDeliveryArrangement =
        "customer/kyv/{0}/orders/@cart/fulfilmentmethod/deliveryarrangement";
    static constexpr std::string_view PutDeliveryAddress = "customer/kyv/{0}/orders/@cart/deliveryaddress";
    static constexpr std::string_view PutFulfilmentMethod = "customer/kyv/{0}/orders/@cart/fulfilmentmethod";
    static constexpr std::string_view PutBillingAddress = "customer/kyv/{0}/orders/@cart/billingaddress";
    static constexpr std::string_view GetDeliveryTimeWindows =
        "customer/kyv/{0}/orders/@cart/fulfilmentmethod/deliveryarrangement/deliveryitemgroup/{1}/"
        "timewindows?from={2}&to={3}";
    static constexpr std::string_view PutDeliveryTimeWindow =
        "customer/kyv/{0}/orders/@cart/fulfilmentmethod/deliveryarrangement/deliveryitemgroup/{1}/timewindow";
    static constexpr std::string_view PutSalesOrderState = "customer/kyv/{0}/orders/@cart/state";
    static constexpr std::string_view PostPaymentGroup = "customer/kyv/{0}/orders/@cart/payments";
    static constexpr std::string_view kTemplatePath = "/{0}/{1}/retail/qorb/";

    // The base URL template: PROD the market's own, else the built-in production one; TEST always the
    // built-in test one. {0} the country, {1} the language.
    static std::string BaseUrl(const RetailServiceSettings& settings);
    // The base filled for the locale ("en-gb": .../gb/en/retail/qorb/), then the path with its
    // placeholders {0}, {1}, ... filled from `args`, each as one encoded path segment or query value.
    static std::string ConstructUrl(const RetailServiceSettings& settings, std::string_view path,
                                    const std::string& locale, const std::vector<std::string>& args = {});
    // "{n}" replaced by values[n], as they stand.
    static std::string Fill(std::string_view text, const std::vector<std::string>& values);
};

class SalesOrderService : public ApiEcommerceBase {
public:
    template <class T>
    using Callback = ResultCallback<T>;
    using Done = std::function<void()>;
    using ErrorList = Api::Ecommerce::SalesOrder::ErrorList;
    using ErrorListCustomerService = Api::Ecommerce::SalesOrder::ErrorListCustomerService;
    using Error = Tuple<int, std::string, std::shared_ptr<ErrorList>>;
    using ErrorCb = ErrorCallback<ErrorList>;
    using CustomerErrorCb = ErrorCallback<ErrorListCustomerService>;

    SalesOrderService() = default;
    explicit SalesOrderService(RetailServiceSettings settings) : ApiEcommerceBase(std::move(settings)) {}

    std::string RuvoConsumerId() const;
    std::string RuvoContractId() const;

    std::vector<Cookie> GetCookies() override;
    void AddCookie(Cookie cookie);

    // Starts a new session: the cookies held so far are dropped when the call is made, and those of the
    // answer are kept before the callback hears of it.
    RequestPtr GetSessionContext(Callback<Api::Ecommerce::SalesOrder::SessionContext> callback, ErrorCb errorCallback);
    RequestPtr AddItemToCart(const std::string& userId, const Api::Ecommerce::SalesOrder::SalesOrderItemList& items,
                             Callback<Api::Ecommerce::SalesOrder::SalesOrderItemList> callback, ErrorCb errorCallback);
    RequestPtr UpdateItemsInCart(const std::string& userId, const Api::Ecommerce::SalesOrder::SalesOrderItemList& items,
                                 Done callback, ErrorCb errorCallback);
    RequestPtr GetSalesOrder(const std::string& userId, Callback<Api::Ecommerce::SalesOrder::SalesOrderGet> callback,
                             ErrorCb errorCallback);
    RequestPtr DeleteSalesOrder(const std::string& userId, Callback<Api::Ecommerce::SalesOrder::SalesOrder> callback,
                                ErrorCb errorCallback);
    RequestPtr PutDeliveryArrangement(const std::string& userId,
                                      const Api::Ecommerce::SalesOrder::DeliveryArrangement& delivery,
                                      Callback<Api::Ecommerce::SalesOrder::DeliveryArrangement> callback,
                                      ErrorCb errorCallback);
    RequestPtr PutDeliveryAddress(const std::string& userId, const Api::Ecommerce::SalesOrder::DeliveryAddress& address,
                                  Done callback, CustomerErrorCb errorCallback);
    RequestPtr PutBillingAddress(const std::string& userId, const Api::Ecommerce::SalesOrder::BillingAddress& address,
                                 Done callback, CustomerErrorCb errorCallback);
    RequestPtr GetDeliveryTimeWindows(const std::string& userId, int deliveryItemGroup, int fromDay, int toDay,
                                      Callback<Api::Ecommerce::SalesOrder::DeliveryTimeWindowList> callback,
                                      ErrorCb errorCb);
    // Days 0 to 7.
    RequestPtr GetDeliveryTimeWindows(const std::string& userId, int deliveryItemGroup,
                                      Callback<Api::Ecommerce::SalesOrder::DeliveryTimeWindowList> callback,
                                      ErrorCb errorCb);
    RequestPtr PutDeliveryTimeWindow(const std::string& userId, const std::string& deliveryItemGroup,
                                     const Api::Ecommerce::SalesOrder::DeliveryTimeWindowPut& timeWindow, Done callback,
                                     ErrorCb errorCb);
    RequestPtr PutSalesOrderToProcessing(const std::string& userId, Done callback, ErrorCb errorCallback);
    RequestPtr PostPaymentGroupUnknown(const std::string& userId,
                                       Callback<Api::Ecommerce::SalesOrder::PaymentGroupResponse> callback,
                                       ErrorCb errorCallback);
    // The answer as text; null after a failure.
    RequestPtr PutFulfilmentMethod(const std::string& userId,
                                   const Api::Ecommerce::SalesOrder::FulfilmentMethod& method,
                                   std::function<void(std::shared_ptr<std::string>)> callback);

private:
    std::string Url(std::string_view path, std::initializer_list<std::string> args = {}) const;
    // An operation whose success is only its completion: the body is not read.
    // Lets the session's cookie hook know the client is still there.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
    template <class TBody, class TError>
    RequestPtr CallForCompletion(std::string url, platform::HttpMethod method, const TBody* body, Done callback,
                                 ErrorCallback<TError> errorCallback);
};

}  // namespace zelto
