#pragma once

// The product menu, owner of the product tiles of the current list. First form: its tiles and emptying
// the list; filling and paging come with the product lists.

#include "browse/ProductItem.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"

#include <vector>

namespace zelto {

class ProductMenu : public engine::Behaviour {
    ENGINE_COMPONENT(ProductMenu)

public:
    std::vector<engine::Ref<ProductItem>> Products;

    // Empties the product list: every tile goes.
    void DeleteAllProducts() {
        for (auto& tile : Products)
            if (tile) tile->gameObject().scene().Destroy(tile->gameObject());
        Products.clear();
    }
};

}  // namespace zelto
