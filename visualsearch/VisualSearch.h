#pragma once

// Photo search and the product detail view that every product list opens. First form: the state the
// other subsystems read and write, and its basket button; the search and the detail view come with
// visual search.

#include "engine/Component.h"
#include "engine/GameObject.h"

#include <memory>
#include <string>

namespace engine {
class Texture2D;
}
namespace ui {
class Canvas;
class CanvasGroup;
class Image;
}  // namespace ui

namespace zelto {

class AnimationAndSound;
class ProductModel;

class VisualSearch : public engine::Behaviour {
    ENGINE_COMPONENT(VisualSearch)

public:
    static inline VisualSearch* Instance = nullptr;

    // Scene settings.
    engine::Ref<ui::Canvas> canvas;  // enabled while the visual search shows
    engine::Ref<ui::Image> FavoriteImage;
    engine::Ref<AnimationAndSound> ConfirmPanelAnimation;
    engine::Ref<AnimationAndSound> Aas;
    engine::Ref<engine::GameObject> _basketButton;
    engine::Ref<engine::GameObject> ScrollViewHalf;  // the half-height result drawer
    engine::Ref<ui::CanvasGroup> _confirmBlur;       // the add-to-bag confirmation's blur

    bool GotHereFromVS = false;
    bool GotHereFromSearch = false;
    bool FavoriteIconOn = false;  // the detail view's heart shows filled
    std::shared_ptr<ProductModel> CurrentlyPreviewedProduct;
    int _quantity = 0;  // the quantity field's number; 0 while empty

    void Awake() override;
    void OnDestroy() override;

    int quantity() const { return _quantity > 0 ? _quantity : 1; }
    // Every image of the basket button on or off.
    void ToggleEcommerce(bool enable);
    // The detail view of a product of the store; nothing for an unknown id. First form: the view shows
    // the product; its image slider and texts come with visual search.
    void OpenProductView(const std::string& productId, engine::Component* piORfc, bool isScrollable,
                         bool fromProductDropdown);
    // Starts a visual search: the result list with its loader. First form: the list; the crop-box service
    // comes with visual search.
    void TestVS(std::shared_ptr<engine::Texture2D> texture);
    void ToggleFavoriteIcon() { FavoriteIconOn = !FavoriteIconOn; }
    // Fades the confirmation blur in or out over 0.5 s; `enabled` sets whether it blocks touches.
    void ToggleConfirmBlur(bool active, bool enabled);
};

}  // namespace zelto
