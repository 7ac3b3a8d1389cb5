#pragma once

// The pooled product tile of every product list, reused by the visual search and the room's product list.
// First form: the tile's product and quantity; filling a tile comes with the product lists.

#include "engine/Component.h"
#include "engine/GameObject.h"

#include <memory>

namespace zelto {

class ProductModel;

// Where a product was chosen.
enum class CATEGORYTYPE { NONE = 0, MAINVIEW = 1, CATVIEW = 2, SUBCATVIEW = 3 };

class ProductItem : public engine::Behaviour {
    ENGINE_COMPONENT(ProductItem)

public:
    std::shared_ptr<ProductModel> productModel;
    int quantity = 1;
    engine::Ref<engine::GameObject> _quantityBadge;  // scene setting

    // One more of the tile's product; the badge shows from two on.
    void AddQuantity() {
        ++quantity;
        if (_quantityBadge && quantity > 1) _quantityBadge->SetActive(true);
    }
};

}  // namespace zelto
