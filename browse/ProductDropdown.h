#pragma once

// The variant picker of the product detail view and of the bag's edit panel: the current variant on the
// top line and, opened, the product's other variants (criterion values of its generic product, or in
// TURKEY markets the colours of its retail-item information). Main thread only.

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "ui/Text.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace ui {
class RectTransform;
class ScrollRect;
}  // namespace ui

namespace zelto {

class ProductModel;
namespace Ruvo::Ecomm::Api::Ecommerce::ExtraProductInfo {
struct GenericProductCommunication;
}

class ProductDropdownItem : public engine::Behaviour {
    ENGINE_COMPONENT(ProductDropdownItem)

public:
    engine::Ref<ui::Text> Label;
    std::string ProductId;
};

class ProductDropdown : public engine::Behaviour {
    ENGINE_COMPONENT(ProductDropdown)

public:
    using Option = std::pair<std::string, std::string>;  // label, item number or colour code
    using GenericProduct = Ruvo::Ecomm::Api::Ecommerce::ExtraProductInfo::GenericProductCommunication;

    // Scene settings.
    engine::Ref<engine::Transform> _content;  // its first row is the current-variant line
    engine::Ref<ProductDropdownItem> _defaultDropdownItem;
    engine::Ref<engine::GameObject> _itemTemplate;          // carries a ProductDropdownItem
    engine::Ref<engine::GameObject> _optionsRectTransform;  // may be absent
    engine::Ref<engine::GameObject> _spacer;                // may be absent
    std::string productTypeFilter;                          // criterion codes separated by ";"; empty: every criterion
    engine::Ref<ui::RectTransform> _viewport;               // may be absent: the list's visible window
    engine::Ref<ui::ScrollRect> _scrollRect;                // may be absent: the list's scroll view
    static constexpr float kClosedHeight = 84;
    static constexpr float kOpenHeightLimit = 300;

    std::vector<engine::Ref<ProductDropdownItem>> DropdownItems;
    bool ContentVisible() const { return _contentVisible; }

    void CreateDropdownItems(const std::shared_ptr<ProductModel>& product, bool last, bool fromShoppingBag);
    // The options of a generic product: its filtered criteria's values in order.
    std::vector<Option> GenericOptions(const GenericProduct& generic) const;
    // The answer of the fill numbered `fill`; dropped unless that fill is the current one.
    void Answer(unsigned fill, const std::shared_ptr<ProductModel>& product,
                const std::shared_ptr<GenericProduct>& generic, bool fromShoppingBag);
    void FillDropdown(std::vector<Option> options, const ProductModel& product, bool last, bool fromShoppingBag);
    void RemoveItemsDropDown();
    // Opens the list (its window as tall as its rows, at most 300, scrolling on) or closes it (84 tall,
    // back at the top).
    void ToggleVisible();
    unsigned CurrentFill() const { return _fill; }
    // Once per picker: a tap on the current-variant line opens or closes the list.
    void CreateListeners();
    // The detail page's entry and leave hooks; nothing to prepare here.
    void OpenView() {}
    void CloseView() {}

private:
    void Hide();
    bool _contentVisible = false;
    bool _listenersCreated = false;
    unsigned _fill = 0;
    std::string _currentProduct;
};

}  // namespace zelto
