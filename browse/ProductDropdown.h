#pragma once

// The variant picker of the product detail view and of the bag's edit panel: the current variant on the
// top line and, opened, the product's other variants (criterion values of its generic product, or in
// TURKEY markets the colours of its retail-item information). Main thread only.

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "ui/RawImage.h"
#include "ui/RectTransform.h"
#include "ui/ScrollRect.h"
#include "ui/Text.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace zelto {

class ProductModel;
namespace Ruvo::Ecomm::Api::Ecommerce::ExtraProductInfo {
struct GenericProductCommunication;
}

class ProductDropdownItem : public engine::Behaviour {
    ENGINE_COMPONENT(ProductDropdownItem)

public:
    engine::Ref<ui::Text> Label;
    engine::Ref<ui::RawImage> Icon;
    std::string ProductId;

    // Binds the row's one action: the variant's detail view, or in the bag the bag item's change.
    void SetClickHandler(const std::string& productId, bool fromShoppingBag);
};

class ProductDropdown;

// Keeps a picker lined up with its own frame: whenever the frame moves or changes size the picker takes
// its width, the height 84 and its position.
class ProductDropdownContainer : public engine::Behaviour {
    ENGINE_COMPONENT(ProductDropdownContainer)

public:
    engine::Ref<ProductDropdown> _dropdown;
    void Update() override;

private:
    bool _seen = false;
    glm::vec2 _position{0.f}, _size{0.f};
};

// Re-fits a picker to its options frame whenever the watched frame moves up or down.
class RTransformHasChanged : public engine::Behaviour {
    ENGINE_COMPONENT(RTransformHasChanged)

public:
    engine::Ref<ui::RectTransform> _rt;
    engine::Ref<ProductDropdown> _pd;
    float tempY = 0;
    void Update() override;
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
    engine::Ref<ui::RectTransform> _viewport;
    engine::Ref<engine::GameObject> _spacer;  // may be absent
    std::string productTypeFilter;            // criterion codes separated by ";"; empty: every criterion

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
    // Opens and closes the list: open, as high as its content up to 300 and scrolling; closed, 84 high
    // at its top.
    void ToggleVisible();
    // The top line opens and closes the list (wired once); every row also closes it.
    void CreateListeners();
    void OpenView();
    void CloseView() {}
    // The picker takes the options frame's width, the height 84 and its position.
    void SetProductDropdownSize();
    ui::ScrollRect* ScrollRect();
    unsigned CurrentFill() const { return _fill; }
    std::function<void()> ResolveMethod(std::string_view name) override;

private:
    void Hide();
    // Closes the list and destroys every row but the current-variant line.
    void ClearRows();
    bool _contentVisible = false;
    bool _listenersInitialized = false;
    engine::Ref<ui::ScrollRect> _scrollRect;
    std::vector<engine::Ref<ProductDropdownItem>> _openedRows;  // rows already wired to close the list
    unsigned _fill = 0;
    std::string _currentProduct;
};

}  // namespace zelto
