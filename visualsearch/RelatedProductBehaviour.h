#pragma once

// A related-product tile of the detail page: name, design text, price, the new and 3D badges and the
// thumbnail with its loader and failure mark (whose tap loads it again); its tap opens the detail page for
// that product with the tile. Main thread only.

#include "engine/Component.h"
#include "engine/GameObject.h"

#include <functional>
#include <memory>
#include <string_view>

namespace ui {
class Button;
class RawImage;
class Text;
}  // namespace ui

namespace engine {
class Texture2D;
}  // namespace engine

namespace zelto {

class ApiDownloadChunk;
class ProductModel;

class RelatedProductBehaviour : public engine::Behaviour {
    ENGINE_COMPONENT(RelatedProductBehaviour)

public:
    engine::Ref<ui::Text> _name, _design, _price;
    engine::Ref<engine::GameObject> _newBadge, _has3D;
    engine::Ref<ui::RawImage> _thumbnail;
    engine::Ref<engine::GameObject> _loader, _reload;
    engine::Ref<ui::Button> _button;  // the tile's own button when absent

    std::shared_ptr<ProductModel> Product;

    void SetInformation(const std::shared_ptr<ProductModel>& product);
    void LoadThumbnail();
    void SetThumbnail(std::shared_ptr<engine::Texture2D> texture);
    void OnClick();
    void OnDestroy() override;
    std::function<void()> ResolveMethod(std::string_view name) override;

private:
    std::shared_ptr<ApiDownloadChunk> thumbnail_;
    bool bound_ = false;
};

}  // namespace zelto
