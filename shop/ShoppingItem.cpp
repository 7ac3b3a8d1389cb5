/*
 * Ties one order line to its widgets and passes the user's changes on to the bag. Awake connects
 * the row's scroll view and quantity field, and subscribes to the panel quantity field that all
 * rows share. A change typed in the row goes straight to the bag, while FillEditPanel prepares the
 * shared panel and ConfirmEdit later sends its result. The bag's currentlyEditedProductId and the
 * row's EditedProductId decide whether a row answers the shared field, so both are cleared when an
 * edit ends.
 */
#include "shop/ShoppingItem.h"

#include "browse/ProductDropdown.h"
#include "core/PressHandler.h"
#include "core/StringExtensions.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "shop/ShoppingBag.h"

#include <charconv>
#include <cstdlib>

namespace zelto {

// The whole trimmed text has to be used up: "12" gives 12, while "1.5" stops at the point and
// gives none. A number too large for int gives none as well.
std::optional<int> ShoppingItem::ReadWholeNumber(const std::string& text) {
    std::string trimmed = StringExtensions::TrimWithZeroWidthSpace(text);
    if (trimmed.empty()) return std::nullopt;
    const char* begin = trimmed.data();
    const char* end = begin + trimmed.size();
    // from_chars accepts a minus sign but no plus sign, so a leading plus is stepped over first. A
    // plus alone leaves nothing to read and gives none.
    if (*begin == '+') ++begin;
    int value = 0;
    auto [at, ec] = std::from_chars(begin, end, value);
    if (ec != std::errc() || at != end || begin == end) return std::nullopt;
    return value;
}

// The bag found among the parents in Awake comes first, then the global instance. Both can be
// null, so callers check the result.
ShoppingBag* ShoppingItem::Bag() const {
    return _shoppingBag ? _shoppingBag.get() : ShoppingBag::instance;
}

void ShoppingItem::Awake() {
    if (auto* bag = gameObject().GetComponentInParent<ShoppingBag>()) _shoppingBag = bag;
    if (!_scrollEx) _scrollEx = GetComponentInChildren<ui::ScrollRect>(true);
    // The callbacks below hold this reference and test it before use, because they can be called
    // after the row has gone.
    engine::Ref<ShoppingItem> self(this);
    if (_scrollEx) {
        // Vertical drags on the row scroll the bag's list: the first scroll view among the row's parents.
        if (auto* nested = dynamic_cast<ui::NestedScrollRect*>(_scrollEx.get())) {
            auto* parent = gameObject().transform().parent();
            nested->parentScroller = parent ? parent->gameObject().GetComponentInParent<ui::ScrollRect>() : nullptr;
        }
        _scrollEx->onValueChanged.Bind(*this, [self](glm::vec2) {
            if (self) self->ScrollValueChange();
        });
    }
    if (_inputField) {
        _inputField->onEndEdit.Bind(*this, [self](const std::string& s) {
            if (self) self->InputValueChange(s);
        });
        _inputField->onDeselect.Bind(*this, [self](const std::string& s) {
            if (self) self->InputDeselect(s);
        });
    }
    ListenToPanel();
}

void ShoppingItem::ListenToPanel() {
    auto* bag = Bag();
    if (!bag || !bag->EditPanelQuantityInputField) return;
    engine::Ref<ShoppingItem> self(this);
    // Every row hears the one shared field; only the row whose edit is open reacts.
    connections_.push_back(bag->EditPanelQuantityInputField->onEndEdit.Subscribe([self](const std::string&) {
        if (self) self->OnEndEditPanelPrice();
    }));
}

void ShoppingItem::OnDestroy() {
    // The panel field belongs to the bag and is shared with other rows, so the row gives up its
    // subscription when it goes.
    connections_.clear();
}

void ShoppingItem::UpdateItemInfo() {
    if (!product) return;
    if (_itemName) _itemName->SetText(product->ProductTypeName);
    if (NameText) NameText->SetText(product->ProductName);
    if (_price) _price->SetText(product->DisplayPrice);
    if (_description) _description->SetText(product->ValidDesignText);
    if (QuantityText) QuantityText->SetText(std::to_string(quantity));
    if (_inputField) _inputField->text = std::to_string(quantity);
    engine::Ref<ShoppingItem> self(this);
    // The picture is delivered through a callback, which may come after the row has been
    // destroyed; hence the test of self.
    product->GetThumbnail2D([self](std::shared_ptr<engine::Texture2D> texture) {
        if (self) self->SetThumbnail(std::move(texture));
    });
}

void ShoppingItem::SetUnavailable(bool on) {
    // The flag is set even when the row has no quantity text to colour.
    unavailable = on;
    if (!QuantityText) return;
    QuantityText->color =
        on ? glm::vec4(1, 0, 0, 1)
           : glm::vec4(kQuantityColour[0], kQuantityColour[1], kQuantityColour[2], kQuantityColour[3]);
}

void ShoppingItem::SetThumbnail(std::shared_ptr<engine::Texture2D> sprite) {
    if (_thumbnailImage) _thumbnailImage->sprite = std::move(sprite);
}

void ShoppingItem::InputValueChange(const std::string& s) {
    // An emptied field is no change of quantity; InputDeselect puts the current number back.
    if (s.empty()) return;
    // What is not a whole number changes nothing: read as 0 it would delete the line.
    auto number = ReadWholeNumber(s);
    if (!number) {
        if (_inputField) _inputField->text = std::to_string(quantity);
        return;
    }
    // The old quantity is saved before it is overwritten, because the bag is given both. A minus
    // sign is dropped: with 2 in the row, typing -3 sends old 2 and new 3.
    _oldQuantityValue = quantity;
    quantity = std::abs(*number);
    if (auto* bag = Bag()) bag->UpdateItemQuantity(*this, _oldQuantityValue, quantity);
}

void ShoppingItem::InputDeselect(const std::string& s) {
    if (s.empty() && _inputField) _inputField->text = std::to_string(quantity);
}

void ShoppingItem::ScrollValueChange() {
    if (!_scrollEx) return;
    // The button counts as uncovered from 2% of the horizontal scroll range, so a tiny drag does
    // not show it.
    bool uncovered = _scrollEx->horizontalNormalizedPosition >= 0.02f;
    // Scrolling calls this repeatedly, so a report is raised only when the button is about to
    // change state. The test must therefore come before SetActive.
    if (_thrashButton && _thrashButton->activeSelf() != uncovered && product)
        ShoppingBag::OnReport.Raise(
            "row", {{"product", product->GlobalProductId}, {"remove button", uncovered ? "shown" : "hidden"}});
    if (_thrashButton) _thrashButton->SetActive(uncovered);
    if (_content) _content->SetEnabled(uncovered);
}

void ShoppingItem::FillEditPanel() {
    auto* bag = Bag();
    if (!bag || !product) return;
    // A variant chosen in an earlier edit must not carry over into this one, so both choices are
    // cleared before the panel is filled.
    EditedProductId.reset();
    bag->chosenEditedProductId.reset();
    if (bag->EditPanelQuantity) bag->EditPanelQuantity->SetText(std::to_string(quantity));
    if (bag->EditPanelQuantityInputField) bag->EditPanelQuantityInputField->text = std::to_string(quantity);
    StartCoroutine(FillDropdown());
    bag->SetEditPanelPrice(product->Price * quantity);
    // The confirm button acts on its sender, so this is what makes a click reach this row's
    // ConfirmEdit.
    if (bag->_confirmEditPressHandler) bag->_confirmEditPressHandler->sender = this;
    bag->currentlyEditedProductId = product->ProductId;
    ShoppingBag::OnReport.Raise("edit panel", {{"product", product->GlobalProductId},
                                               {"quantity", std::to_string(quantity)},
                                               {"price", bag->EditPanelPrice ? bag->EditPanelPrice->text : ""}});
}

engine::Routine ShoppingItem::FillDropdown() {
    auto* bag = Bag();
    if (!bag || !bag->_editDropdown) co_return;
    auto dropdown = bag->_editDropdown;
    dropdown->gameObject().SetActive(false);
    dropdown->CreateDropdownItems(product, true, true);
    dropdown->CreateListeners();
    co_await engine::WaitForSeconds(0.1);
    // The bag is looked up afresh after the wait, since it may have gone in the meantime.
    if (auto* b = Bag()) b->EditPanelUpdateSize();
}

void ShoppingItem::OnEndEditPanelPrice() {
    auto* bag = Bag();
    // Rows not being edited stop here: the panel must be open for this row's product and
    // EditedProductId must be set.
    if (!bag || !product || !EditedProductId || bag->currentlyEditedProductId != product->ProductId) return;
    auto n = bag->PanelQuantity();
    if (!n) return;
    _newQuantity = *n;
    // The chosen variant's price is used if the bag knows that product, otherwise the row's own. A
    // variant at 20 with a panel quantity of 3 shows 60.
    ProductPtr priced = product;
    if (bag->chosenEditedProductId) {
        if (auto chosen = bag->ProductById(*bag->chosenEditedProductId)) priced = chosen;
    }
    bag->SetEditPanelPrice(priced->Price * _newQuantity);
}

void ShoppingItem::ConfirmEdit() {
    auto* bag = Bag();
    if (!bag) return;
    // An empty or broken panel quantity sends nothing: read as 0 it would delete the line.
    if (auto n = bag->PanelQuantity()) {
        // The plain quantity update is sent only if CheckForChangedItem returns false. Unlike
        // InputValueChange, this does not assign quantity here; the bag gets the old and new
        // values.
        if (!bag->CheckForChangedItem(*n)) {
            int old = quantity;
            bag->UpdateItemQuantity(*this, old, *n);
        }
    }
    // The panel closes even when its quantity could not be read.
    ResetEditPanelItems();
    bag->ToggleEditPanelBlur(false, false);
    bag->AnimateEditPanel(false);
}

// With these ids cleared, OnEndEditPanelPrice ignores the shared field until another edit is set
// up.
void ShoppingItem::ResetEditPanelItems() {
    EditedProductId.reset();
    if (auto* bag = Bag()) {
        bag->chosenEditedProductId.reset();
        bag->currentlyEditedProductId.clear();
    }
}

void ShoppingItem::DestroyThis() {
    // The whole row object goes, not just this component.
    gameObject().scene().Destroy(gameObject());
}

}  // namespace zelto
