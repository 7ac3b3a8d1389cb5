#pragma once

// The checkout screen. First form: the prices it takes over from the bag and the delivery time window
// chosen in its drawer; its address form, validation and order placement come with the checkout.

#include "engine/Component.h"
#include "shop/DateTimeDrawer.h"

#include <functional>
#include <optional>
#include <string>

namespace zelto {

class SalesOrderService;

class Checkout : public engine::Behaviour {
    ENGINE_COMPONENT(Checkout)

public:
    using TimeWindowPut = Api::Ecommerce::SalesOrder::DeliveryTimeWindowPut;
    // Sends a chosen window for a group; calls back with an error text on failure.
    using PutTimeWindow = std::function<void(const std::string& userId, const std::string& groupId,
                                             const TimeWindowPut& put, std::function<void(const std::string&)> failed)>;

    float ProductsCost = 0;
    float ShippingCost = 0;

    std::optional<DateTimeDrawer::Arrangement> _deliveryArrangement;
    std::optional<TimeFrame> truckTimeframe;
    std::string truckDateText = "Date";  // the truck date button's child "Date"
    std::string userId;                  // the bag's
    PutTimeWindow putTimeWindow;
    std::function<void(const std::string&)> logWarning;

    template <class Bag>
    void CopyPricingFromShoppingBag(const Bag& bag) {
        ProductsCost = bag.ProductsCost();
        ShippingCost = bag.ShippingCost();
    }

    // The truck date button: opens the drawer and takes its choices.
    void OpenDateTimeDrawer(DateTimeDrawer& drawer);
    void OnDateTimeSelected(const std::optional<TimeFrame>& frame);
    // The drawer's fetch and this checkout's put go to the sales-order client, which outlives both.
    void UseSalesOrderService(SalesOrderService& service, DateTimeDrawer& drawer);
};

}  // namespace zelto
