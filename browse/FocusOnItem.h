#pragma once

// The focus card: an enlarged copy of a long-pressed product, favourite, get-started or news tile over a
// backdrop, with the favourite mark, a favourite toggle and a place button. Closes on the close button,
// the back key, the place action and every pause or resume of the app. Scene singleton; main thread.

#include "engine/Component.h"
#include "engine/GameObject.h"

#include <string>

namespace zelto {

class ProductItem;

class FocusOnItem : public engine::Behaviour {
    ENGINE_COMPONENT(FocusOnItem)

public:
    static inline FocusOnItem* instance = nullptr;

    // Scene settings.
    engine::Ref<engine::GameObject> FocusedItemBackground;  // active while a card is shown
    engine::Ref<engine::Transform> ItemHolder;              // holds the copy
    engine::Ref<engine::GameObject> FavoriteIconAnim;
    engine::Ref<engine::GameObject> _favoriteIcon;  // the favourite mark
    engine::Ref<engine::GameObject> PlaceFurnitureButton;

    std::string productID;  // of the last long-pressed product-list tile
    engine::Ref<ProductItem> productItemSelected;

    void Awake() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;

    bool IsActive() const { return FocusedItemBackground && FocusedItemBackground->activeInHierarchy(); }
    void SetFocusedItem(engine::GameObject& tile);
    void PlaceItem();
    void DestroyItem();
    void ToggleFavoriteIcon();
    void EnableFavoriteIcon();
    void DisableFavoriteIcon();
    void EnableFavoriteAnim();

private:
    engine::GameObject* Copy() const;
};

}  // namespace zelto
