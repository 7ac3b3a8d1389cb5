#pragma once

// One horizontal row of product tiles (the product-type drawer's variants), taken from the browse screen's
// shared pool. The default tap swaps the active placed product for the chosen one where it stands. Main
// thread only.

#include "engine/Component.h"
#include "engine/GameObject.h"

#include <functional>
#include <memory>
#include <string>

namespace zelto {

class ProductModel;

class HorizontalVerticalScroll : public engine::Behaviour {
    ENGINE_COMPONENT(HorizontalVerticalScroll)

public:
    static constexpr float kImageOffset = -166;
    static constexpr float kImageSize = 156;

    // Scene settings.
    engine::Ref<engine::Transform> parent;  // where the row's tiles go
    bool OnlyARProducts = true;             // only products with a 3D model get a tile

    void AddProductItem(const std::string& globalProductId, std::function<void()> onClick);
    void AddProductItem(int productId, std::function<void()> onClick);
    void AddProductItem(const std::shared_ptr<ProductModel>& p, std::function<void()> onClick);
    // Every tile of the shared pool goes back, the grid's and the sub-category rows' too.
    void ClearAll();
    // The default tap: the active placed product gives way to `productId` at its pose.
    static void SwapActiveProduct(const std::string& productId);
};

}  // namespace zelto
