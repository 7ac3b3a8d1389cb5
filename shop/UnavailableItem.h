#pragma once

// One row of the error drawer: a product that cannot be bought online, with the quantity concerned.

#include "catalogue/ProductModel.h"
#include "engine/Component.h"
#include "ui/Image.h"
#include "ui/Text.h"

#include <memory>

namespace zelto {

class UnavailableItem : public engine::Behaviour {
    ENGINE_COMPONENT(UnavailableItem)

public:
    engine::Ref<ui::Text> _itemName, _collection, _price, _description, _quantity;
    engine::Ref<ui::Image> _thumbnailImage;
    int quantityValue = 0;
    ProductPtr product;

    // A given product replaces the shown one; none shows the previous one again.
    void UpdateItemInfo(ProductPtr newProduct);
    void DestroyThis();
};

}  // namespace zelto
