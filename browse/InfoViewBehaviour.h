#pragma once

// The room's product list: one row per catalogue product of the current room, in order of first
// placing, with " (xN)" for repeats; each row links to the product's shop page. Main thread only.

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "ui/RawImage.h"
#include "ui/Text.h"

#include <memory>
#include <string>

namespace zelto {

class ApiDownloadChunk;
class ProductModel;

class InfoViewItemBehaviour : public engine::Behaviour {
    ENGINE_COMPONENT(InfoViewItemBehaviour)

public:
    std::shared_ptr<ProductModel> _product;
    int _count = 1;
    engine::Ref<ui::Text> _infoLabel;
    engine::Ref<engine::GameObject> _thumbnailLoader;
    engine::Ref<engine::GameObject> _thumbnailError;
    engine::Ref<ui::RawImage> _thumbnailImage;

    void OnDestroy() override;
    void CreatePanel(std::shared_ptr<ProductModel> product);
    // A failed thumbnail shows the failure mark; the row does not retry.
    void UpdateThumbnail(std::shared_ptr<engine::Texture2D> texture);
    void AddCount();
    void UpdateText();
    // The row's rich text for a product placed `count` times.
    static std::string RowText(const ProductModel& product, int count);

private:
    std::shared_ptr<ApiDownloadChunk> _request;
};

class InfoViewBehaviour : public engine::Behaviour {
    ENGINE_COMPONENT(InfoViewBehaviour)

public:
    // Scene settings.
    engine::Ref<engine::GameObject> _rowTemplate;
    engine::Ref<engine::Transform> _parent;
    engine::Ref<engine::GameObject> _noProductsMessage;  // a child of the list

    void CreateProducts();
    void DeleteProducts();
};

// The article number as printed: 12345678 becomes 123.456.78; any other id stays as it is.
std::string IdToArticle(const std::string& id);

}  // namespace zelto
