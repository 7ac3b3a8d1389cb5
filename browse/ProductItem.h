#pragma once

// The pooled product tile of every product list (the grid, the sub-category rows, the variant row, the
// visual-search results), also made unpooled for the room's product list and the focus card. It shows a
// product's labels, badges and thumbnail, fetches the thumbnail on demand (cancelled before the tile is
// reused, retried every 5 s while shown), moves through a long list a page at a time, and opens or places
// its product when tapped. Main thread only.

#include "core/FSScrollController.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "ui/RawImage.h"
#include "ui/Text.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace engine {
class Texture2D;
}

namespace zelto {

class Favorite;
class ProductMenu;
class ProductModel;

// Where a product was chosen.
enum class CATEGORYTYPE { NONE = 0, MAINVIEW = 1, CATVIEW = 2, SUBCATVIEW = 3 };

class ProductItem : public ScrollerItem {
    ENGINE_COMPONENT(ProductItem)

public:
    static constexpr double kRetrySeconds = 5;

    // Scene settings.
    engine::Ref<ui::RawImage> _thumbnailImage;
    engine::Ref<engine::GameObject> _thumbnailLoader;
    engine::Ref<engine::GameObject> _thumbnailError;
    engine::Ref<engine::GameObject> _quantityBadge;
    engine::Ref<ui::Text> _quantityLabel;
    engine::Ref<Favorite> _favoriteScript;
    engine::Ref<engine::GameObject> _has3DImage;

    int idx = 0;  // position in the open list (grid tiles only)
    engine::Ref<ProductMenu> _menu;
    std::shared_ptr<ProductModel> productModel;
    CATEGORYTYPE _isFromCategory = CATEGORYTYPE::NONE;
    bool isFromFocusedItem = false;
    std::function<void()> OnMenuClick;  // after the tile opened the detail view
    int quantity = 1;

    void Awake() override;
    void OnDisable() override;
    std::function<void()> ResolveMethod(std::string_view name) override;

    ui::RawImage* ThumbnailImage() const { return _thumbnailImage.get(); }

    void Create(ProductMenu* menu, std::shared_ptr<ProductModel> product, CATEGORYTYPE isFromCategory, float delay);
    void VSCreate(ProductMenu* menu, std::shared_ptr<ProductModel> product, CATEGORYTYPE isFromCategory,
                  float imageOffset, float imageSize, int positionInVSResults);

    // The thumbnail cycle.
    void LoadThumbnail(float delay);
    void LoadThumbAfterDelay();
    void SetThumbnail(std::shared_ptr<engine::Texture2D> texture);
    void TryReload() { LoadThumbnail(0.001f); }
    void OnClickReload() { LoadThumbnail(0.001f); }
    void SetTarget(bool active, float delay);
    void ClearImage();
    void EnableItem(bool) {}

    // One page on or back in the open list; false (tile unchanged) past either end.
    bool LoadNext();
    bool LoadPrev();

    // Taps: the place-directly flow of the older UI, and the detail-view flow of the current one.
    void OnMenuItemClick();
    void OnVSMenuItemClick();

    void SetQuantity(int value);
    void AddQuantity() { SetQuantity(quantity + 1); }

private:
    void Refill(const std::shared_ptr<ProductModel>& product);
    void CancelThumbnail();
    // Bumped whenever the tile drops its request, so a late or cancelled answer for an earlier product
    // never lands on a reused tile.
    uint64_t thumbnailTicket_ = 0;
};

}  // namespace zelto
