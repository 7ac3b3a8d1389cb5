#pragma once

// The checkout screen. First form: the prices it takes over from the bag; its address form, validation
// and order placement come with the checkout.

#include "engine/Component.h"

namespace zelto {

class Checkout : public engine::Behaviour {
    ENGINE_COMPONENT(Checkout)

public:
    float ProductsCost = 0;
    float ShippingCost = 0;

    template <class Bag>
    void CopyPricingFromShoppingBag(const Bag& bag) {
        ProductsCost = bag.ProductsCost();
        ShippingCost = bag.ShippingCost();
    }
};

}  // namespace zelto
