#pragma once

// One row of the bag screen: a line of the order with its product, quantity and line id. The row's own
// quantity field changes the line; the edit panel (shared by all rows, held by the bag) changes its
// quantity or swaps the variant. The row slides sideways inside the bag's list to uncover its remove
// button.

#include "catalogue/ProductModel.h"
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Routine.h"
#include "ui/Image.h"
#include "ui/InputField.h"
#include "ui/ScrollRect.h"
#include "ui/Text.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zelto {

class ShoppingBag;

class ShoppingItem : public engine::Behaviour {
    ENGINE_COMPONENT(ShoppingItem)

public:
    // Scene settings. NameText is the collection label (the product name), QuantityText the shown quantity.
    engine::Ref<ui::Text> NameText;
    engine::Ref<ui::Text> QuantityText;
    engine::Ref<ui::Text> _itemName, _price, _description;
    engine::Ref<ui::InputField> _inputField;
    engine::Ref<ui::Image> _thumbnailImage;
    engine::Ref<engine::GameObject> _thrashButton;
    engine::Ref<ui::Image> _content;
    engine::Ref<ui::ScrollRect> _scrollEx;

    ProductPtr product;
    int quantity = 0;
    int _oldQuantityValue = 0;
    std::string IdInSalesOrder;
    std::optional<std::string> EditedProductId;
    int _newQuantity = 0;
    bool unavailable = false;

    // The text colour of a quantity that can be delivered.
    static constexpr float kQuantityColour[4] = {0.1019f, 0.2862f, 1.0f, 1.0f};

    void Awake() override;
    void OnDestroy() override;

    void UpdateItemInfo();
    // Kept for callers of the first form.
    void Fill() { UpdateItemInfo(); }
    void SetUnavailable(bool on);
    void SetThumbnail(std::shared_ptr<engine::Texture2D> sprite);
    void InputValueChange(const std::string& s);
    void InputDeselect(const std::string& s);
    void ScrollValueChange();
    void FillEditPanel();
    void OnEndEditPanelPrice();
    void ConfirmEdit();
    void ResetEditPanelItems();
    void DestroyThis();

    // A whole number typed by a person: blanks and zero-width spaces around it are ignored; anything else
    // (empty, a fraction, letters) is none.
    static std::optional<int> ReadWholeNumber(const std::string& text);

private:
    engine::Routine FillDropdown();
    ShoppingBag* Bag() const;
    void ListenToPanel();

    engine::Ref<ShoppingBag> _shoppingBag;
    std::vector<engine::Connection> connections_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace zelto
