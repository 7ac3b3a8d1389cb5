#pragma once

// Photo search and the product detail view that every product list opens. First form: the state the
// other subsystems read and write, and its basket button; the search and the detail view come with
// visual search.

#include "engine/Component.h"
#include "engine/GameObject.h"

#include <memory>

namespace ui {
class Canvas;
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

    bool GotHereFromVS = false;
    bool GotHereFromSearch = false;
    std::shared_ptr<ProductModel> CurrentlyPreviewedProduct;
    int _quantity = 0;  // the quantity field's number; 0 while empty

    void Awake() override;
    void OnDestroy() override;

    int quantity() const { return _quantity > 0 ? _quantity : 1; }
    // Every image of the basket button on or off.
    void ToggleEcommerce(bool enable);
};

}  // namespace zelto
