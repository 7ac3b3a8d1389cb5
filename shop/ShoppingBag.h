#pragma once

// The shopping bag on the hub's bag object. First form: its postcode bar and edit panel; the cart on the
// retailer's sales-order service comes with shopping.

#include "engine/Component.h"
#include "engine/GameObject.h"

namespace zelto {

class AnimationAndSound;

class ShoppingBag : public engine::Behaviour {
    ENGINE_COMPONENT(ShoppingBag)

public:
    // Scene settings.
    engine::Ref<engine::GameObject> _postCodeBar;
    engine::Ref<AnimationAndSound> EditPanelAas;

    void EnablePostCodeBar() {
        if (_postCodeBar) _postCodeBar->SetActive(true);
    }
    void DisablePostCodeBar() {
        if (_postCodeBar) _postCodeBar->SetActive(false);
    }
};

}  // namespace zelto
