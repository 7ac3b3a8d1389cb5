#pragma once

// One row of the bag screen: a product of the order with its quantity and line id. First form: the
// texts of name and quantity; thumbnail, price and the edit controls come with the bag screen.

#include "catalogue/ProductModel.h"
#include "engine/Component.h"
#include "ui/Text.h"

#include <memory>
#include <string>

namespace zelto {

class ShoppingItem : public engine::Behaviour {
    ENGINE_COMPONENT(ShoppingItem)

public:
    engine::Ref<ui::Text> NameText;
    engine::Ref<ui::Text> QuantityText;

    ProductPtr product;
    int quantity = 0;
    std::string IdInSalesOrder;
    bool unavailable = false;

    void Fill() {
        if (NameText && product) NameText->SetText(product->ProductName);
        if (QuantityText) QuantityText->SetText(std::to_string(quantity));
    }
};

}  // namespace zelto
