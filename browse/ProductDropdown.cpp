/*
 * Offers the variants of a product as a list that opens below a fixed default row.
 * CreateDropdownItems clears the old rows and finds the variants, either in the product's own data
 * or through a product group request whose reply comes to Answer. Both routes end in FillDropdown,
 * which puts the current product on the default row and adds a row for each other variant found in
 * the catalogue, or hides the dropdown when there is no choice. ToggleVisible is the one place
 * that opens and closes the list, and the resize code keeps the dropdown aligned with its frame.
 */
#include "browse/ProductDropdown.h"

#include "browse/Favorite.h"
#include "catalogue/ApiEcommerce.h"
#include "catalogue/ApiV2.h"
#include "catalogue/ProductModel.h"
#include "catalogue/RetailItemRecords.h"
#include "catalogue/RuvoSettings.h"
#include "catalogue/WebAPI.h"
#include "core/Debug.h"
#include "core/TilkController.h"
#include "engine/Instantiate.h"
#include "engine/Scene.h"
#include "engine/Texture2D.h"
#include "shop/ShoppingBag.h"
#include "ui/Button.h"
#include "visualsearch/VisualSearch.h"

#include <algorithm>

namespace zelto {

using namespace Ruvo::Ecomm::Api::Ecommerce::ExtraProductInfo;

namespace {

// With shopping off only variants that are 3D products of the store are offered.
std::vector<ProductDropdown::Option> ShoppingFilter(std::vector<ProductDropdown::Option> options) {
    auto* hub = TilkController::instance;
    if (hub && hub->ECommerce()) return options;
    const auto& api = WebAPI::Instance().api;
    // The second half of an option is its product id. Without a catalogue nothing can be confirmed
    // as a 3D product, so every option is dropped.
    std::erase_if(options, [&](const ProductDropdown::Option& o) {
        auto p = api ? api->GetProductByGlobalProductId(o.second) : nullptr;
        return !p || !p->Has3DAsset();
    });
    return options;
}

// The row's icon becomes the product's 2D thumbnail when it arrives; nothing when it fails.
void ShowThumbnail(ProductDropdownItem* row, const ProductPtr& product) {
    if (!row || !row->Icon || !product) return;
    // The row may be destroyed by a refill before its picture arrives, hence a Ref in the
    // callback.
    engine::Ref<ProductDropdownItem> ref = row;
    product->GetThumbnail2D([ref](std::shared_ptr<engine::Texture2D> texture) {
        if (ref && ref->Icon && texture) ref->Icon->texture = std::move(texture);
    });
}

}  // namespace

void ProductDropdownItem::SetClickHandler(const std::string& productId, bool fromShoppingBag) {
    ProductId = productId;
    auto* button = GetComponent<ui::Button>();
    if (!button) return;
    engine::Ref<ProductDropdownItem> self = this;
    // The handler works with the id captured here, so changing ProductId later does not change
    // what a press opens. Within the shopping bag the press replaces the item being changed;
    // elsewhere it opens the product view.
    button->onClick.Bind(*this, [self, productId, fromShoppingBag] {
        if (fromShoppingBag) {
            if (ShoppingBag::instance) ShoppingBag::instance->SetChangedItem(productId);
        } else if (VisualSearch::Instance && self) {
            VisualSearch::Instance->OpenProductView(productId, self.get(), false, true);
        }
    });
}

std::function<void()> ProductDropdown::ResolveMethod(std::string_view name) {
    // OpenView schedules the resize under this same string, so the two must stay equal.
    static const engine::MethodTable<ProductDropdown> table{
        {"SetProductDropdownSize", &ProductDropdown::SetProductDropdownSize}};
    return table.Bind(this, name);
}

ui::ScrollRect* ProductDropdown::ScrollRect() {
    // Looked up on first use and kept; the result is null when the object has no scroll component,
    // so callers test it.
    if (!_scrollRect) _scrollRect = GetComponent<ui::ScrollRect>();
    return _scrollRect.get();
}

void ProductDropdown::CreateListeners() {
    engine::Ref<ProductDropdown> self = this;
    // The flag is set only once a default row exists, so a call made before that can still be
    // followed by one that wires it.
    if (!_listenersInitialized && _defaultDropdownItem) {
        _listenersInitialized = true;
        if (auto* top = _defaultDropdownItem->GetComponent<ui::Button>())
            top->onClick.Bind(*this, [self] {
                if (self) self->ToggleVisible();
            });
    }
    // A row's pick leaves the list closed, however often its rows were wired.
    for (auto& item : DropdownItems) {
        // Rows already wired since the last OpenView are skipped; OpenView empties this record,
        // after which they may be wired again.
        if (!item || std::find(_openedRows.begin(), _openedRows.end(), item) != _openedRows.end()) continue;
        _openedRows.push_back(item);
        if (auto* button = item->GetComponent<ui::Button>())
            button->onClick.Bind(*item, [self] {
                // Testing visibility before toggling is what makes repeated wiring harmless: the
                // first handler closes the list and a second one finds it closed, where a bare
                // toggle would open it again.
                if (self && self->_contentVisible) self->ToggleVisible();
            });
    }
}

void ProductDropdown::OpenView() {
    _openedRows.clear();
    if (auto* scroll = ScrollRect()) scroll->vertical = false;
    if (_optionsRectTransform) {
        // Cancelling first leaves a single pending resize when the view is opened several times in
        // quick succession.
        CancelInvoke("SetProductDropdownSize");
        Invoke("SetProductDropdownSize", 0.05);
    }
}

void ProductDropdown::SetProductDropdownSize() {
    auto* frame =
        _optionsRectTransform ? dynamic_cast<ui::RectTransform*>(&_optionsRectTransform->transform()) : nullptr;
    auto* self = dynamic_cast<ui::RectTransform*>(&transform());
    if (!frame || !self) return;
    // Width and position follow the frame, while the height stays at 84, the same height
    // ToggleVisible gives the closed viewport.
    self->SetSizeDelta({frame->sizeDelta().x, 84});
    self->SetAnchoredPosition(frame->anchoredPosition());
}

void ProductDropdownContainer::Update() {
    auto* own = dynamic_cast<ui::RectTransform*>(&transform());
    auto* picker = _dropdown ? dynamic_cast<ui::RectTransform*>(&_dropdown->transform()) : nullptr;
    if (!own || !picker) return;
    // The picker is written only when this object's position or size has changed. The _seen flag
    // forces the first pass, when the stored values may happen to match already.
    if (_seen && own->anchoredPosition() == _position && own->sizeDelta() == _size) return;
    _seen = true;
    _position = own->anchoredPosition();
    _size = own->sizeDelta();
    picker->SetSizeDelta({_size.x, 84});
    picker->SetAnchoredPosition(_position);
}

void RTransformHasChanged::Update() {
    if (!_rt || !_pd) return;
    float y = _rt->anchoredPosition().y;
    // Only the vertical position is watched; a change of width or horizontal position alone
    // triggers nothing.
    if (y == tempY) return;
    Debug::Log()(std::to_string(y));
    Debug::Log()("RT HAS CHANGED");
    tempY = y;
    _pd->SetProductDropdownSize();
}

void ProductDropdown::CreateDropdownItems(const std::shared_ptr<ProductModel>& product, bool last,
                                          bool fromShoppingBag) {
    RemoveItemsDropDown();
    if (!product) return;
    // Each fill gets its own number, which travels with the request so that Answer can recognise a
    // reply that has been overtaken by a newer fill.
    unsigned fill = ++_fill;
    _currentProduct = product->ProductId;
    const auto& api = WebAPI::Instance().api;
    const auto* market = api && api->Settings() ? api->Settings()->GetSettingLocale() : nullptr;
    if (market && market->ServiceType == Ruvo::Api::Settings::ServiceType::TURKEY) {
        // The conditional yields a temporary optional, and binding it to a const reference keeps
        // it alive for the rest of this block.
        const auto& unit = product->ExtraData ? product->ExtraData->ProductUnits : std::nullopt;
        if (unit && unit->Colors && unit->Colors->empty()) return;
        std::vector<Option> options;
        if (unit && unit->Colors)
            for (const auto& c : *unit->Colors) options.emplace_back(c.Text.value_or(""), c.SprCode.value_or(""));
        FillDropdown(ShoppingFilter(std::move(options)), *product, true, fromShoppingBag);
        return;
    }
    // Duplicates are removed in order of first appearance and the last distinct id is then used.
    // For 5, 7, 5 the distinct ids are 5, 7 and the group is 7, although the list ends in 5.
    std::vector<int> distinct;
    for (int id : product->ProductGroupIdList)
        if (std::find(distinct.begin(), distinct.end(), id) == distinct.end()) distinct.push_back(id);
    const ProductGroupingModel* grouping = nullptr;
    if (!distinct.empty() && api && api->AllData())
        for (const auto& g : api->AllData()->ProductGroups)
            if (g.ProductGroup.ProductGroupId == distinct.back()) {
                grouping = &g;
                break;
            }
    if (!grouping) {
        Hide();
        return;
    }
    (void)last;
    // The callback keeps the product alive by sharing it, but holds the dropdown only through a
    // Ref, since the dropdown may be gone when the reply comes.
    engine::Ref<ProductDropdown> self = this;
    std::string locale = TilkController::instance ? TilkController::instance->SetupLocale() : std::string();
    WebAPI::Instance().apie->GetGenericProductGroup(
        locale, grouping->ProductGroup.GroupKey,
        [self, fill, product, fromShoppingBag](std::shared_ptr<GenericProduct> g) {
            if (self) self->Answer(fill, product, g, fromShoppingBag);
        });
}

std::vector<ProductDropdown::Option> ProductDropdown::GenericOptions(const GenericProduct& generic) const {
    std::vector<std::string> codes;
    // Splits the filter at semicolons: "A;B" gives A and B. On the last piece find returns npos
    // and substr stops at the end of the text. An empty filter skips the loop and leaves no codes,
    // which lets every criterion through.
    for (size_t start = 0; !productTypeFilter.empty();) {
        size_t end = productTypeFilter.find(';', start);
        codes.push_back(productTypeFilter.substr(start, end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    std::vector<Option> options;
    if (!generic.GPRCommSelectionCriteriaList) return options;
    for (const auto& criterion : generic.GPRCommSelectionCriteriaList->GPRCommSelectionCriteria) {
        if (!codes.empty() &&
            std::find(codes.begin(), codes.end(), criterion.SelectionCriteriaCode.value_or("")) == codes.end())
            continue;
        if (!criterion.GPRCommSelectionCriteriaValueList) continue;
        for (const auto& v : criterion.GPRCommSelectionCriteriaValueList->GPRCommSelectionCriteraValue)
            options.emplace_back(
                v.SelectionCriteriaValue.value_or(""),
                v.ItemRefList && v.ItemRefList->ItemRef ? v.ItemRefList->ItemRef->ItemNo.value_or("") : std::string());
    }
    return options;
}

void ProductDropdown::Answer(unsigned fill, const std::shared_ptr<ProductModel>& product,
                             const std::shared_ptr<GenericProduct>& generic, bool fromShoppingBag) {
    // A late answer for an earlier product changes nothing.
    if (fill != _fill || !product || product->ProductId != _currentProduct) return;
    // A missing reply leaves the options empty, which makes FillDropdown hide the dropdown.
    std::vector<Option> options;
    if (generic) options = ShoppingFilter(GenericOptions(*generic));
    FillDropdown(std::move(options), *product, true, fromShoppingBag);
}

void ProductDropdown::FillDropdown(std::vector<Option> options, const ProductModel& product, bool last,
                                   bool fromShoppingBag) {
    if (fromShoppingBag && ShoppingBag::instance) ShoppingBag::instance->EditPanelUpdateSize();
    ClearRows();
    // The count is taken before the catalogue lookup: one option is no choice, whereas two options
    // pass even if one of them is then not found.
    if (options.size() <= 1) {
        Hide();
        return;
    }
    // Switches back on what an earlier Hide may have switched off.
    if (_spacer) _spacer->SetActive(true);
    if (_optionsRectTransform) _optionsRectTransform->SetActive(true);
    const auto& api = WebAPI::Instance().api;
    int added = 0;
    for (const auto& [label, id] : options) {
        ProductPtr found;
        if (api)
            for (const auto& p : api->ProductList())
                if (p && (p->GlobalProductId == id || p->ProductKeyId == id)) {
                    found = p;
                    break;
                }
        if (!found) continue;
        std::string shown = Favorite::FirstUpper(label);
        // The current product appears on the fixed default row, so it gets no row of its own and
        // does not advance the index of added rows.
        if (id == product.ProductKeyId) {
            if (_defaultDropdownItem && _defaultDropdownItem->Label) _defaultDropdownItem->Label->SetText(shown);
            ShowThumbnail(_defaultDropdownItem.get(), found);
            continue;
        }
        if (!_itemTemplate || !_content) continue;
        auto& row = engine::Instantiate(*_itemTemplate, _content.get());
        row.SetName("item " + label);
        row.SetActive(true);
        // Both callers here pass true, so each row goes to the end and the rows keep the order of
        // the options.
        if (last)
            row.transform().SetAsLastSibling();
        else
            row.transform().SetSiblingIndex(added);
        auto* item = row.GetComponent<ProductDropdownItem>();
        if (!item) item = row.AddComponent<ProductDropdownItem>();
        if (item->Label) item->Label->SetText(shown);
        ShowThumbnail(item, found);
        // The handler gets the catalogue product's own ProductId, not the option's id, which may
        // be a global id or a key.
        item->SetClickHandler(found->ProductId, fromShoppingBag);
        if (auto* button = row.GetComponent<ui::Button>()) {
            engine::Ref<ProductDropdown> self = this;
            button->onClick.Bind(row, [self] {
                if (self && self->_contentVisible) self->ToggleVisible();
            });
        }
        DropdownItems.push_back(item);
        ++added;
    }
}

void ProductDropdown::RemoveItemsDropDown() {
    ClearRows();
    // The old picture is dropped at once, so the default row does not show the previous product
    // while the new variants are being fetched.
    if (_defaultDropdownItem && _defaultDropdownItem->Icon) _defaultDropdownItem->Icon->texture.reset();
}

void ProductDropdown::ClearRows() {
    // Closing through ToggleVisible also resets the viewport height, scrolling and content
    // position before the rows go.
    if (_contentVisible) ToggleVisible();
    DropdownItems.clear();
    if (!_content) return;
    // The loop stops at index 1 because the first child is kept: with four children, 3, 2 and 1
    // are destroyed.
    for (int i = _content->childCount() - 1; i >= 1; --i)
        _content->GetChild(i)->gameObject().scene().Destroy(_content->GetChild(i)->gameObject());
}

void ProductDropdown::ToggleVisible() {
    // The flag and the scroll switch change even without a viewport, so the two stay in step.
    _contentVisible = !_contentVisible;
    if (auto* scroll = ScrollRect()) scroll->vertical = _contentVisible;
    if (!_viewport) return;
    if (_contentVisible) {
        auto* content = _content ? dynamic_cast<ui::RectTransform*>(_content.get()) : nullptr;
        float height = content ? content->sizeDelta().y : 0;
        // The open list is as tall as its content, up to 300: content of 200 gives 200, while 500
        // gives 300 and the rest is reached by scrolling.
        _viewport->SetSizeDelta({_viewport->sizeDelta().x, std::min(height, 300.f)});
        return;
    }
    _viewport->SetSizeDelta({_viewport->sizeDelta().x, 84});
    // A list closed while scrolled would otherwise stay shifted inside the small closed viewport.
    if (auto* content = _content ? dynamic_cast<ui::RectTransform*>(_content.get()) : nullptr)
        content->SetAnchoredPosition({0, 0});
}

void ProductDropdown::Hide() {
    // The frame and the spacer are separate references, so each is switched off along with the
    // dropdown's own object.
    if (_optionsRectTransform) _optionsRectTransform->SetActive(false);
    if (_spacer) _spacer->SetActive(false);
    gameObject().SetActive(false);
}

}  // namespace zelto
