#pragma once

// The focused product card that a long press on a tile opens. First form: the card's background and
// product, and closing it.

#include "engine/Component.h"
#include "engine/GameObject.h"

#include <string>

namespace zelto {

class FocusOnItem : public engine::Behaviour {
    ENGINE_COMPONENT(FocusOnItem)

public:
    static inline FocusOnItem* instance = nullptr;

    engine::Ref<engine::GameObject> FocusedItemBackground;  // active while a card is shown
    std::string productID;
    engine::Ref<engine::GameObject> _favoriteIcon;  // the card's filled heart

    void Awake() override {
        if (!instance) instance = this;
    }
    void OnDestroy() override {
        if (instance == this) instance = nullptr;
    }

    // Places the card's product as a tap on its tile would, and closes the card. First form: the card
    // closes; the placing comes with the product lists.
    void PlaceItem() { DestroyItem(); }
    void ToggleFavoriteIcon() {
        if (_favoriteIcon) _favoriteIcon->SetActive(!_favoriteIcon->activeSelf());
    }
    // Removes the card's item and hides the card.
    void DestroyItem() {
        productID.clear();
        if (FocusedItemBackground) FocusedItemBackground->SetActive(false);
    }
};

}  // namespace zelto
