#pragma once

// The older generation of product UI, which the current screens no longer call: the product record it
// shows, its info panel, the product button, the empty product bar and the colour strip. Kept whole for
// scenes that still bind them. Main thread only.

#include "catalogue/ProductModel.h"
#include "core/ButtonSwapBehaviour.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "ui/Mask.h"
#include "ui/RawImage.h"
#include "ui/ScrollRect.h"
#include "ui/Text.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace engine {
class Texture2D;
}

namespace zelto {

class ApiDownloadChunk;
class ColorPickerBehaviour;

// The older product record, a plain data class.
class Product {
public:
    using Callback = std::function<void(std::shared_ptr<engine::Texture2D>)>;

    std::string Id, Name, Facts;
    std::vector<int> Categories;
    std::string Price;
    double RealPrice = 0;
    std::string ImageUrl;
    std::string Url, GlobalId, Article_number, textureUrl;
    std::string MetricWidth, MetricDepth, MetricHeight, search, ImperialWidth, ImperialDepth, ImperialHeight;
    std::vector<zelto::ImageUrl> ImageUrls;
    glm::vec3 Sizes{0.f};
    std::string AssetBundleUrl;
    int AssetBundleVersion = 0;
    uint32_t AssetBundleChecksum = 0;
    std::shared_ptr<engine::Texture2D> _imageSprite;
    std::shared_ptr<engine::Texture2D> _thumbnailSprite;  // the cached thumbnail

    // The address of the image with the lowest sort number; empty without images. The setter's value is
    // kept but never read back.
    std::string ThumbnailUrl() const;
    void SetThumbnailUrl(std::string url) { _thumbnailUrl = std::move(url); }
    bool HasCategory(int category) const;
    // The thumbnail: a cached one goes to the callback at once; a fetched one is cached and set on
    // `source` when given, else handed to the callback; a failure hands the callback null.
    void GetThumbnail(Callback callback, ui::RawImage* source);

private:
    std::string _thumbnailUrl;
    std::shared_ptr<ApiDownloadChunk> _request;
};

// The older info panel.
class ProductInfoBehaviour : public engine::Behaviour {
    ENGINE_COMPONENT(ProductInfoBehaviour)

public:
    engine::Ref<ui::Text> _idText, _titleText, _typeText, _priceText;  // the price is never filled
    engine::Ref<ui::RawImage> _thumbnailImage;
    engine::Ref<ButtonSwapBehaviour> _favoriteButton;

    // The picture is the built-in "ProductImages/<id>.png", read before this returns.
    void SetProduct(const Product& product);
};

// The older product button.
class ProductBehaviour : public engine::Behaviour {
    ENGINE_COMPONENT(ProductBehaviour)

public:
    std::shared_ptr<ProductModel> _product;
    engine::Ref<engine::GameObject> _loader;  // shown while the product loads

    void SetProduct(std::shared_ptr<ProductModel> product) { _product = std::move(product); }
    // Nothing while any button under the same parent loads; otherwise the product becomes the active one.
    void SetActiveProduct();
    bool IsLoading() const { return _loader && _loader->activeSelf(); }
    void FinishedLoading() {
        if (_loader) _loader->SetActive(false);
    }
};

// The older, empty product bar.
class ProductBarBehaviour : public engine::Behaviour {
    ENGINE_COMPONENT(ProductBarBehaviour)
};

// One colour of the strip: its thumbnail and selection mark.
class ColorPickerItem : public engine::Behaviour {
    ENGINE_COMPONENT(ColorPickerItem)

public:
    engine::Ref<ui::RawImage> _image;
    engine::Ref<engine::GameObject> _selected;
    std::string GlobalId;

    void SetSelected(bool selected) {
        if (_selected) _selected->SetActive(selected);
    }
    // The press: the strip above moves its selection mark here.
    void OnClick();
    std::function<void()> ResolveMethod(std::string_view name) override;
};

// A horizontal strip of colour thumbnails for the older product record.
class ColorPickerBehaviour : public engine::Behaviour {
    ENGINE_COMPONENT(ColorPickerBehaviour)

public:
    engine::Ref<ui::ScrollRect> _scrollRect;
    engine::Ref<engine::GameObject> _viewport;      // a RectTransform
    engine::Ref<engine::GameObject> _content;       // a RectTransform holding the items
    engine::Ref<engine::GameObject> _itemTemplate;  // carries a ColorPickerItem
    engine::Ref<engine::GameObject> _outline;
    engine::Ref<ui::Mask> _mask;  // its graphic shows only while the strip scrolls

    std::vector<engine::Ref<ColorPickerItem>> items;

    void OnEnable() override;
    // One item per product, the selection on the one whose global id is `activeId`.
    void SetColorOptions(const std::string& activeId, std::vector<std::shared_ptr<Product>> products);
    void SwitchItem(ColorPickerItem& item);
    // Wider content scrolls elastically with outline and mask graphic shown; narrower is clamped and
    // centred with both hidden.
    void Layout();

private:
    std::vector<std::shared_ptr<Product>> _products;
};

}  // namespace zelto
