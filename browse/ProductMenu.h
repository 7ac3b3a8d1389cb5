#pragma once

// The product grid of the browse screen and owner of the shared tile pool: every pooled product list (the
// grid, the sub-category rows, the variant row, visual-search results) takes its tiles from here and
// gives them back at once. It fills the grid with one page of a list and places a product chosen from a
// tile. Main thread only.

#include "browse/PoolManager.h"
#include "browse/ProductItem.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "ui/Text.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zelto {

class ProductMenu : public engine::Behaviour {
    ENGINE_COMPONENT(ProductMenu)

public:
    static constexpr int kPoolSize = 50;
    static constexpr double kSweepSeconds = 0.1;
    static constexpr float kThumbnailStagger = 0.15f;

    // Scene settings.
    engine::Ref<engine::GameObject> _productItemTemplate;  // the large tile, copied by the pool
    engine::Ref<engine::Transform> _productItemParent;     // the category view's row container
    engine::Ref<ui::Text> _title;
    engine::Ref<engine::Transform> parentPool;  // hidden: free tiles wait here
    engine::Ref<engine::Transform> gridParent;  // the grid's content node

    std::unique_ptr<PoolManager<ProductItem>> poolProducts;

    void Start() override;
    std::function<void()> ResolveMethod(std::string_view name) override;

    // Makes the pool now when it is not made yet (the menu's start, or a caller that comes earlier).
    PoolManager<ProductItem>* Pool();
    void DestroyPoolImages();

    // Fills the grid with the known products of `productIds`, tile n showing list position n.
    void LoadProductsTemp(std::function<void(std::vector<engine::GameObject*>)> onFinished,
                          const std::string* categoryName, const std::vector<std::string>& productIds, bool toggle);
    // Every tile back except those of the sub-category rows.
    void DeleteAllProducts();
    void ResetLabel() {
        if (_title) _title->SetText("");
    }
    void ForceRedraw() {}
    engine::Transform* ProductItemParent() const { return _productItemParent.get(); }

    // Places a product chosen from a tile.
    void OnMenuItemClick(const std::string& productId, CATEGORYTYPE isFromCategory);
};

}  // namespace zelto
