#pragma once

// The shopping bag on the hub's bag object. First form: its postcode bar and edit panel; the cart on the
// retailer's sales-order service comes with shopping.

#include "catalogue/ProductModel.h"
#include "core/Debug.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "ui/CanvasGroup.h"

#include <string>
#include <utility>
#include <vector>

namespace zelto {

class AnimationAndSound;
class ProductDropdown;

class ShoppingBag : public engine::Behaviour {
    ENGINE_COMPONENT(ShoppingBag)

public:
    // Scene settings.
    engine::Ref<engine::GameObject> _postCodeBar;
    engine::Ref<AnimationAndSound> EditPanelAas;
    engine::Ref<ui::CanvasGroup> _editPanelBlur;

    // First form of the cart: the items handed to it (global product id, quantity); sending them to the
    // sales-order service comes with shopping.
    std::vector<std::pair<std::string, int>> AddedItems;
    int ShippingCostRequests = 0;

    // The edit panel's variant picker. First form: the bag remembers the variant chosen there and the
    // picker refills for it; prices and the layout come with shopping.
    static inline ShoppingBag* instance = nullptr;
    engine::Ref<ProductDropdown> _editDropdown;
    std::string ChangedItem;
    void Awake() override {
        if (!instance) instance = this;
    }
    void OnDestroy() override {
        if (instance == this) instance = nullptr;
    }
    void SetChangedItem(const std::string& productId);
    void EditPanelUpdateSize() {}

    void AddToShoppingBag(const ProductModel& pm, int quantity) {
        Debug::Log()("Add to shopping bag: " + pm.GlobalProductId + " times " + std::to_string(quantity));
        AddedItems.emplace_back(pm.GlobalProductId, quantity);
    }
    // A press on the delivery row's postcode. First form: the bar opens; finding the link under the
    // press comes with shopping.
    void EditPostCode() { EnablePostCodeBar(); }
    // First form: the blur shows or hides at once; its fade comes with shopping.
    void ToggleEditPanelBlur(bool active, bool enabled) {
        if (!_editPanelBlur) return;
        _editPanelBlur->gameObject().SetActive(active);
        _editPanelBlur->alpha = active ? 1.f : 0.f;
        _editPanelBlur->blocksRaycasts = enabled;
    }
    // Asks again for the delivery cost of the accepted postcode. First form: counts the asks.
    void RecalculateShippingCosts() { ++ShippingCostRequests; }

    void EnablePostCodeBar() {
        if (_postCodeBar) _postCodeBar->SetActive(true);
    }
    void DisablePostCodeBar() {
        if (_postCodeBar) _postCodeBar->SetActive(false);
    }
};

}  // namespace zelto
