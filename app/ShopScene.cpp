/*
 * Builds the shop's interface in code and opens it to scripts and the trace. AddShop finds the
 * ShoppingBag component, creates the panel with its list, totals, edit panel, error drawer and
 * postcode bar, and stores pointers to the parts in the bag's fields, which are the link between
 * this layout and the bag's own logic. Presses are told apart by a group value on each
 * PressHandler, while input fields and the drawer's review button use bound callbacks. Row and
 * option templates, overlays and the panel itself start inactive. ShopTrace turns the bag's
 * reports into "bag" trace lines and adds script verbs that act on the same components.
 */
#include "app/ShopScene.h"

#include "app/CheckoutScene.h"
#include "app/SceneItems.h"
#include "browse/ProductDropdown.h"
#include "catalogue/ApiV2.h"
#include "catalogue/WebAPI.h"
#include "core/AnimationAndSound.h"
#include "core/KeyboardHandler.h"
#include "core/PressHandler.h"
#include "core/TilkController.h"
#include "engine/Input.h"
#include "shop/Checkout.h"
#include "shop/CheckoutView.h"
#include "shop/ErrorDrawer.h"
#include "shop/ShoppingBag.h"
#include "shop/ShoppingBagView.h"
#include "shop/ShoppingItem.h"
#include "shop/UnavailableItem.h"
#include "ui/Button.h"
#include "ui/CanvasGroup.h"
#include "ui/Image.h"
#include "ui/InputField.h"
#include "ui/LayoutGroup.h"
#include "ui/Mask.h"
#include "ui/RectTransform.h"
#include "ui/ScrollRect.h"
#include "ui/Text.h"
#include "ui/TextLinkPress.h"

#include <charconv>

namespace zelto::app {
namespace {

// The finger number of the `link` verb's touch. Begin and end must use the same one, or the
// release would not belong to the press.
constexpr int kLinkFinger = 0;

// Makes a dark text label of 600 by 60 that does not take presses, so a label lying on a button
// leaves the press to the button. Callers that need another size, colour or a pressable label
// change the returned component afterwards.
ui::Text* Label(engine::Scene& scene, engine::Transform& parent, const std::string& name, glm::vec2 position,
                float fontSize) {
    auto& rt = AddItem(scene, name, parent);
    rt.SetAnchoredPosition(position);
    rt.SetSizeDelta({600, 60});
    auto* text = rt.gameObject().AddComponent<ui::Text>();
    text->fontSize = fontSize;
    text->color = {0.1f, 0.1f, 0.1f, 1};
    text->raycastTarget = false;
    return text;
}

// An orange badge with the bag's line count at the top right of a button.
std::pair<engine::GameObject*, ui::Text*> Badge(engine::Scene& scene, engine::GameObject* button) {
    // A missing button gives two nulls, which AddShop stores in the bag unchanged, so the badge
    // fields may be null.
    if (!button) return {nullptr, nullptr};
    auto& badge = AddItem(scene, "Badge", button->transform());
    // Both anchors on the corner (1, 1) keep the badge at the button's top right whatever the
    // button's size.
    badge.SetAnchors({1, 1}, {1, 1});
    badge.SetSizeDelta({36, 36});
    auto* image = badge.gameObject().AddComponent<ui::Image>();
    image->color = {1.f, 0.55f, 0.f, 1};
    image->raycastTarget = false;
    auto* count = Label(scene, badge, "Badge Count", {0, 0}, 22);
    count->color = {1, 1, 1, 1};
    badge.gameObject().SetActive(false);
    return {&badge.gameObject(), count};
}

// Searches the bag's rows in order and gives the first whose product has this ID. Null means
// either that there is no bag or that no row matches; empty rows and rows without a product are
// passed over. The caller does not own the result.
ShoppingItem* RowOf(const std::string& productId) {
    auto* bag = ShoppingBag::instance;
    if (!bag) return nullptr;
    for (const auto& row : bag->Rows()) {
        if (row && row->product && row->product->ProductId == productId) return row.get();
    }
    return nullptr;
}

// Makes a coloured rectangle, the base of the buttons, fields and sheets here. Unlike Label it
// leaves the image's press setting alone, so callers turn it off for plain pictures such as the
// row thumbnail and the postcode flag.
ui::RectTransform& Box(engine::Scene& scene, engine::Transform& parent, const std::string& name, glm::vec2 position,
                       glm::vec2 size, glm::vec4 colour) {
    auto& rt = AddItem(scene, name, parent);
    rt.SetAnchoredPosition(position);
    rt.SetSizeDelta(size);
    rt.gameObject().AddComponent<ui::Image>()->color = colour;
    return rt;
}

// The group says what a press means and the sender which object it concerns: a row's buttons pass
// their ShoppingItem, the checkout button passes the bag, and buttons without a subject pass null.
// The handler is returned so that the caller can keep it or set more on it.
PressHandler* Press(engine::GameObject& go, BUTTONENUM group, engine::Component* sender) {
    auto* press = go.AddComponent<PressHandler>();
    press->_group = group;
    press->sender = sender;
    return press;
}

// A dimming layer with a canvas group; a press on it sends `group`.
ui::CanvasGroup* Dimmer(engine::Scene& scene, engine::Transform& parent, const std::string& name, BUTTONENUM group) {
    auto* look = FadedDimming(scene, name, parent, 0.5f);
    Press(look->gameObject(), group, nullptr);
    // Inactive from the start, so that the layer does not catch presses meant for the controls it
    // covers until it is switched on.
    look->gameObject().SetActive(false);
    return look;
}

// The row template: a sideways scroller whose content holds the product's texts, thumbnail, quantity
// field and edit button, with the remove button just beyond the row's right edge.
void AddRowTemplate(engine::Scene& scene, engine::Transform& panel, ShoppingBag& bag) {
    // The content is kWidth + kRemoveWidth = 850 wide inside a scroller of 700, so a row can slide
    // by 150 units, just enough to bring the remove button into view. Changing one width alone
    // moves the button's place as well, since its position is worked out from kWidth.
    constexpr float kWidth = 700, kHeight = 150, kRemoveWidth = 150;
    auto& row = AddItem(scene, "Shopping Bag Row", panel);
    row.SetSizeDelta({kWidth, kHeight});
    auto* item = row.gameObject().AddComponent<ShoppingItem>();
    auto& scroller = AddItem(scene, "Row Scroller", row);
    scroller.SetSizeDelta({kWidth, kHeight});
    scroller.gameObject().AddComponent<ui::Image>()->color = {0.97f, 0.97f, 0.97f, 1};
    // Cuts off what lies outside the 700 units of the row, which is what keeps the far end of the
    // content out of sight.
    scroller.gameObject().AddComponent<ui::Mask>();
    auto* scroll = scroller.gameObject().AddComponent<ui::NestedScrollRect>();
    scroll->vertical = false;
    // Clamped stops the slide at the content's ends, so a row cannot be dragged past its remove
    // button or away from its left edge.
    scroll->movementType = ui::ScrollRect::MovementType::Clamped;
    item->_scrollEx = scroll;
    auto& content = AddItem(scene, "Row Content", scroller);
    // Anchored and pivoted at the left middle, the content starts flush with the row's left edge
    // and its surplus width hangs out to the right.
    content.SetAnchors({0, 0.5f}, {0, 0.5f});
    content.SetPivot({0, 0.5f});
    content.SetSizeDelta({kWidth + kRemoveWidth, kHeight});
    scroll->content = &content;
    item->_content = content.gameObject().AddComponent<ui::Image>();
    item->_content->color = {1, 0.92f, 0.92f, 1};
    item->_content->raycastTarget = false;
    // The pink tint is set up but switched off, so the row shows the scroller's light grey until
    // this image is enabled.
    item->_content->SetEnabled(false);
    // Children are placed from the content's centre, which is 425 units from its left edge. The
    // thumbnail's centre is thus at 425 - 365 = 60, and its 120 units run from 0 to 120.
    auto& thumb = Box(scene, content, "Row Thumbnail", {-365, 0}, {120, 120}, {1, 1, 1, 1});
    item->_thumbnailImage = thumb.gameObject().GetComponent<ui::Image>();
    item->_thumbnailImage->raycastTarget = false;
    auto text = [&](const std::string& name, glm::vec2 at, float size) {
        auto* label = Label(scene, content, name, at, size);
        // Label's own width of 600 would run under the quantity field. With 260 the texts, centred
        // at 425 - 180 = 245, span 115 to 375, and the field begins at 420.
        label->gameObject().GetComponent<ui::RectTransform>()->SetSizeDelta({260, 34});
        return label;
    };
    item->_itemName = text("Row Type", {-180, 50}, 22);
    item->NameText = text("Row Name", {-180, 15}, 28);
    item->_price = text("Row Price", {-180, -20}, 24);
    item->_description = text("Row Design", {-180, -52}, 20);
    auto& field = Box(scene, content, "Row Quantity Field", {40, 0}, {90, 60}, {1, 1, 1, 1});
    item->_inputField = field.gameObject().AddComponent<ui::InputField>();
    item->QuantityText = Label(scene, field, "Row Quantity", {0, 0}, 28);
    item->QuantityText->gameObject().GetComponent<ui::RectTransform>()->SetSizeDelta({90, 60});
    auto& edit = Box(scene, content, "Row Edit Button", {185, 0}, {110, 60}, {0.0f, 0.35f, 0.65f, 1});
    Press(edit.gameObject(), BUTTONENUM::EDITSHOPPINGITEM, item);
    Label(scene, edit, "Row Edit Label", {0, 0}, 22)->SetText("Edit");
    // The content's last 150 units, beyond the row's right edge until the row slides.
    auto& remove =
        Box(scene, content, "Row Remove Button", {kWidth / 2, 0}, {kRemoveWidth, kHeight}, {0.85f, 0.1f, 0.1f, 1});
    Press(remove.gameObject(), BUTTONENUM::SHOPINGBAGREMOVE, item);
    Label(scene, remove, "Row Remove Label", {0, 0}, 22)->SetText("Remove");
    remove.gameObject().SetActive(false);
    item->_thrashButton = &remove.gameObject();
    // The template stays inactive and hangs on the panel, not in the row container, so the
    // container's layout and height do not count it.
    row.gameObject().SetActive(false);
    bag.RowTemplate = item;
}

// The bottom menu's presses: the delivery row label (its underlined postcode is link 0), the delivery
// value (adds or recalculates the delivery cost) and the checkout button.
void AddBottomMenuControls(engine::Scene& scene, engine::Transform& bottom, ShoppingBag& bag) {
    // Finds the labels by the names AddShop gave them when it made the bottom menu, so this has to
    // run after those labels exist and the names must stay equal in both places. A label that is
    // not found gives null.
    auto label = [&](const std::string& name) {
        auto* t = bottom.Find(name);
        return t ? t->gameObject().GetComponent<ui::Text>() : nullptr;
    };
    bag.ProductsLabel = label("Products Label");
    bag.DeliveryLabel = label("Delivery Label");
    bag.TotalLabel = label("Total Label");
    if (bag.DeliveryLabel) {
        auto& go = bag.DeliveryLabel->gameObject();
        // Label and value both take presses, so they must not overlap as two labels of 600 would.
        // The label spans -390 to 110 and the value 150 to 350, which leaves a gap of 40 between
        // them.
        go.GetComponent<ui::RectTransform>()->SetSizeDelta({500, 60});
        go.GetComponent<ui::RectTransform>()->SetAnchoredPosition({-140, 0});
        // Label switched this off; without turning it on again the press handler added next would
        // get no presses.
        bag.DeliveryLabel->raycastTarget = true;
        bag.DeliveryLabelPress = Press(go, BUTTONENUM::EDITPOSTCODE, nullptr);
        bag.DeliveryLabelPress->isSimpleButton = true;
        engine::Ref<ShoppingBag> owner(&bag);
        // Records which link of the label was pressed, or nothing when the press hit no link, so a
        // tap on the underlined postcode can be told from one on the rest of the label. The Ref is
        // tested at the time of the call because the bag may be gone by then.
        go.AddComponent<ui::TextLinkPress>()->onLinkPressed.Bind(bag, [owner](const std::optional<ui::Text::Link>& l) {
            if (owner) owner->PressedLink = l ? std::optional<int>(l->index) : std::nullopt;
        });
    }
    if (bag.DeliveryValue) {
        auto& go = bag.DeliveryValue->gameObject();
        go.GetComponent<ui::RectTransform>()->SetSizeDelta({200, 60});
        go.GetComponent<ui::RectTransform>()->SetAnchoredPosition({250, 0});
        bag.DeliveryValue->raycastTarget = true;
        bag.DeliveryValuePress = Press(go, BUTTONENUM::ADDPOSTCODE, nullptr);
    }
    auto& checkout = Box(scene, bottom, "Shopping Bag Checkout", {0, -150}, {600, 90}, {0.0f, 0.35f, 0.65f, 1});
    Press(checkout.gameObject(), BUTTONENUM::TOCHECKOUT, &bag);
    auto* text = Label(scene, checkout, "Shopping Bag Checkout Label", {0, 0}, 30);
    text->SetText("Continue to checkout");
    text->color = {1, 1, 1, 1};
}

// The shared edit panel: its dimming (a press on it cancels), the variant picker in its options row, the
// quantity field, the price and the confirm and cancel buttons.
void AddEditPanel(engine::Scene& scene, engine::Transform& panel, ShoppingBag& bag) {
    bag._editPanelBlur = Dimmer(scene, panel, "Edit Panel Blur", BUTTONENUM::EDITPANELBLUR);
    auto& edit = Box(scene, panel, "Shopping Bag Edit Panel", {0, -500}, {760, 520}, {1, 1, 1, 1});
    bag.EditPanelAas = SlidesUp(edit.gameObject());
    auto& viewport = AddItem(scene, "Edit Panel Viewport", edit);
    // Hung from the sheet's top edge. The sheet is 520 high, so the viewport's 380 units end at
    // -120 from its centre, and the buttons below, at -200 and 80 high, begin at -160.
    viewport.SetAnchors({0.5f, 1}, {0.5f, 1});
    viewport.SetPivot({0.5f, 1});
    viewport.SetSizeDelta({700, 380});
    // The layout group places the options row, the quantity field and the price in the order they
    // are created, so the zero positions passed for them have no say. Their heights of 84, 70 and
    // 50, two gaps of 12 and the top padding of 20 come to 248, which fits the viewport's 380.
    auto* layout = viewport.gameObject().AddComponent<ui::VerticalLayoutGroup>();
    layout->padding.top = 20;
    layout->spacing = 12;
    bag.EditPanelViewport = &viewport;
    bag.EditPanelVLayout = layout;

    auto& options = AddItem(scene, "Edit Panel Options", viewport);
    options.SetSizeDelta({690, 84});
    bag.Options = options.gameObject().AddComponent<ui::LayoutElement>();
    // The height of one variant entry; the layout may not squeeze the options row below it.
    bag.Options->minHeight = 84;
    auto& picker = AddItem(scene, "Edit Panel Variants", options);
    picker.SetSizeDelta({690, 84});
    auto* dropdown = picker.gameObject().AddComponent<ProductDropdown>();
    auto& choices = AddItem(scene, "Edit Variant Options", picker);
    choices.SetSizeDelta({690, 84});
    choices.gameObject().AddComponent<ui::VerticalLayoutGroup>();
    dropdown->_content = &choices;
    dropdown->_viewport = &picker;
    // The picker is its own options frame: filling shows it when the product has other variants.
    dropdown->_optionsRectTransform = &picker.gameObject();
    picker.gameObject().AddComponent<ui::Mask>();
    auto* pickerScroll = picker.gameObject().AddComponent<ui::ScrollRect>();
    pickerScroll->content = &choices;
    // With both directions off a drag does not move the choices. The mask shows 84 units, the
    // height of a single entry, for as long as the picker keeps this size.
    pickerScroll->horizontal = pickerScroll->vertical = false;
    auto& current = Box(scene, choices, "Edit Variant Current", {0, 0}, {690, 84}, {0.93f, 0.93f, 0.93f, 1});
    current.gameObject().AddComponent<ui::Button>();
    auto* currentItem = current.gameObject().AddComponent<ProductDropdownItem>();
    currentItem->Label = Label(scene, current, "Edit Variant Current Label", {0, 0}, 24);
    currentItem->Label->SetText("Colour");  // kept when no option is the row's own product
    dropdown->_defaultDropdownItem = currentItem;
    // Parented to the picker, not to the choices, so that the layout group there leaves no slot
    // for the inactive template.
    auto& option = Box(scene, picker, "Edit Variant Option", {0, 0}, {690, 84}, {1, 1, 1, 1});
    option.gameObject().AddComponent<ui::Button>();
    option.gameObject().AddComponent<ProductDropdownItem>()->Label =
        Label(scene, option, "Edit Variant Option Label", {0, 0}, 24);
    option.gameObject().SetActive(false);
    dropdown->_itemTemplate = &option.gameObject();
    picker.gameObject().SetActive(false);
    bag._editDropdown = dropdown;

    auto& field = Box(scene, viewport, "Edit Panel Quantity Field", {0, 0}, {200, 70}, {0.95f, 0.95f, 0.95f, 1});
    bag.EditPanelQuantityInputField = field.gameObject().AddComponent<ui::InputField>();
    bag.EditPanelQuantity = Label(scene, field, "Edit Panel Quantity", {0, 0}, 30);
    bag.EditPanelQuantity->gameObject().GetComponent<ui::RectTransform>()->SetSizeDelta({200, 70});
    // Copies the typed text into the visible label on each change. The Ref guards against a label
    // that has been destroyed while the field still reports.
    bag.EditPanelQuantityInputField->onValueChanged.Bind(
        bag, [q = engine::Ref<ui::Text>(bag.EditPanelQuantity.get())](const std::string& typed) {
            if (q) q->SetText(typed);
        });
    bag.EditPanelPrice = Label(scene, viewport, "Edit Panel Price", {0, 0}, 30);
    bag.EditPanelPrice->gameObject().GetComponent<ui::RectTransform>()->SetSizeDelta({690, 50});

    auto& confirm = Box(scene, edit, "Edit Panel Confirm", {170, -200}, {300, 80}, {0.0f, 0.35f, 0.65f, 1});
    // One panel serves all rows, so no row can be named as the sender while the scene is built.
    // The handler is kept in the bag instead.
    bag._confirmEditPressHandler = Press(confirm.gameObject(), BUTTONENUM::CONFIRMEDIT, nullptr);
    Label(scene, confirm, "Edit Panel Confirm Label", {0, 0}, 26)->SetText("Confirm");
    auto& cancel = Box(scene, edit, "Edit Panel Cancel", {-170, -200}, {300, 80}, {0.9f, 0.9f, 0.9f, 1});
    // Sends the same group as a press on the dimming, so both ways of cancelling take one path.
    Press(cancel.gameObject(), BUTTONENUM::EDITPANELBLUR, nullptr);
    Label(scene, cancel, "Edit Panel Cancel Label", {0, 0}, 26)->SetText("Cancel");
    edit.gameObject().SetActive(false);
}

// The error drawer: its dimming, the message, the list of items that cannot be bought online with its
// row template, and the review and try-again buttons.
void AddErrorDrawer(engine::Scene& scene, engine::Transform& panel, ShoppingBag& bag) {
    auto& holder = FullScreen(scene, "Shopping Bag Drawer", panel);
    auto* drawer = holder.gameObject().AddComponent<ErrorDrawer>();
    drawer->Blur = FadedDimming(scene, "Drawer Blur", holder, 0.5f);
    auto& sheet = Box(scene, holder, "Drawer Sheet", {0, -760}, {1080, 400}, {1, 1, 1, 1});
    // With the pivot on its bottom edge the sheet stands at -760 and reaches up 400 units to -360.
    // A change of height then moves the top edge while the bottom stays in place.
    sheet.SetPivot({0.5f, 0});
    drawer->Drawer = &sheet;
    SlidesUp(sheet.gameObject())->OnScreenStart = true;
    drawer->MessageText = Label(scene, sheet, "Drawer Message", {0, 0}, 26);
    drawer->MessageText->gameObject().GetComponent<ui::RectTransform>()->SetSizeDelta({960, 90});
    // Tied to the sheet's top edge, so the message keeps its distance from it if the sheet's
    // height changes. At -60 and 90 high it covers -15 to -105, and the item list below starts at
    // -120.
    drawer->MessageText->gameObject().GetComponent<ui::RectTransform>()->SetAnchors({0.5f, 1}, {0.5f, 1});
    drawer->MessageText->gameObject().GetComponent<ui::RectTransform>()->SetAnchoredPosition({0, -60});
    auto& list = AddItem(scene, "Drawer Items", sheet);
    list.SetAnchors({0.5f, 1}, {0.5f, 1});
    list.SetPivot({0.5f, 1});
    list.SetAnchoredPosition({0, -120});
    list.SetSizeDelta({960, 400});
    list.gameObject().AddComponent<ui::VerticalLayoutGroup>()->spacing = 8;
    drawer->UnavailableItemsContainer = &list;
    // Like the other templates this row is kept out of its list, here under the holder, so that
    // the list's layout does not count it.
    auto& itemRow = Box(scene, holder, "Drawer Item", {0, 0}, {960, 110}, {0.97f, 0.97f, 0.97f, 1});
    auto* item = itemRow.gameObject().AddComponent<UnavailableItem>();
    item->_itemName = Label(scene, itemRow, "Drawer Item Type", {-100, 30}, 20);
    item->_collection = Label(scene, itemRow, "Drawer Item Name", {-100, 0}, 24);
    item->_description = Label(scene, itemRow, "Drawer Item Design", {-100, -30}, 18);
    item->_price = Label(scene, itemRow, "Drawer Item Price", {250, 20}, 22);
    item->_quantity = Label(scene, itemRow, "Drawer Item Quantity", {250, -20}, 22);
    itemRow.gameObject().SetActive(false);
    drawer->UnavailableItemTemplate = item;
    auto button = [&](const std::string& name, const std::string& caption, float x) {
        auto& b = Box(scene, sheet, name, {x, 0}, {400, 80}, {0.0f, 0.35f, 0.65f, 1});
        // Box placed the button from the sheet's centre. Once the anchors move to the bottom edge
        // the position has to be given again: 70 up and 80 high, the button covers 30 to 110 above
        // that edge.
        b.SetAnchors({0.5f, 0}, {0.5f, 0});
        b.SetAnchoredPosition({x, 70});
        auto* text = Label(scene, b, name + " Label", {0, 0}, 26);
        text->SetText(caption);
        text->color = {1, 1, 1, 1};
        return b.gameObject().AddComponent<ui::Button>();
    };
    drawer->ReviewButton = button("Drawer Review", "Review basket", 0);
    engine::Ref<ErrorDrawer> self(drawer);
    // Reviewing needs no more than closing the drawer, since the bag's panel lies behind it.
    drawer->ReviewButton->onClick.Bind(*drawer, [self] {
        if (self) self->Hide();
    });
    drawer->TryAgainButton = button("Drawer Try Again", "Try again", 0);
    holder.gameObject().SetActive(false);
    bag.Drawer = drawer;
}

}  // namespace

// Builds the whole shop under `canvas`. The controller with its shopping bag, the two buttons that
// carry badges and the ShoppingBagView are looked up in the scene, so they have to be there before
// this is called. Without a bag nothing is built; without a button or the view just that link is
// left out.
void AddShop(engine::Scene& scene, engine::GameObject& machine, engine::Transform& canvas) {
    auto* hub = TilkController::instance ? TilkController::instance : scene.FindObjectOfType<TilkController>(true);
    auto* bag = hub && hub->ShoppingBag ? hub->ShoppingBag->GetComponent<ShoppingBag>() : nullptr;
    if (!bag) return;

    auto& panel = AddItem(scene, "Shopping Bag Panel", canvas);
    // Anchors stretched from corner to corner with a size difference of zero make the panel as
    // large as the canvas.
    panel.SetAnchors({0, 0}, {1, 1});
    panel.SetSizeDelta({0, 0});
    panel.gameObject().AddComponent<ui::Image>()->color = {1, 1, 1, 1};
    bag->Title = Label(scene, panel, "Shopping Bag Title", {0, 560}, 40);
    // The list: a vertical scroll view over the rows, which the rows' sideways scrollers hand their
    // vertical drags to.
    auto& list = AddItem(scene, "Shopping Bag List", panel);
    list.SetAnchoredPosition({0, 120});
    list.SetSizeDelta({700, 600});
    list.gameObject().AddComponent<ui::Mask>();
    auto* listScroll = list.gameObject().AddComponent<ui::ScrollRect>();
    listScroll->horizontal = false;
    auto& rows = AddItem(scene, "Shopping Bag Rows", list);
    // Pinned by its top left corner, the container grows downward and the first row stays on top.
    // Three rows of 150 with gaps of 16 take 482 and fit the list's 600; a fourth makes it 648,
    // and the list begins to scroll.
    rows.SetAnchors({0, 1}, {0, 1});
    rows.SetPivot({0, 1});
    rows.SetSizeDelta({700, 600});
    rows.gameObject().AddComponent<ui::VerticalLayoutGroup>()->spacing = 16;
    // As tall as its rows, so that the list scrolls once they fill more than its height.
    rows.gameObject().AddComponent<ui::ContentSizeFitter>()->verticalFit =
        ui::ContentSizeFitter::FitMode::PreferredSize;
    listScroll->content = &rows;
    bag->RowContainer = &rows;
    AddRowTemplate(scene, panel, *bag);
    bag->EmptyBagText = &Label(scene, panel, "Shopping Bag Empty", {0, 200}, 30)->gameObject();
    bag->EmptyBagText->GetComponent<ui::Text>()->SetText("Your shopping bag is empty");
    auto& bottom = AddItem(scene, "Shopping Bag Bottom Menu", panel);
    bottom.SetAnchoredPosition({0, -450});
    bag->ProductsValue = Label(scene, bottom, "Products Value", {150, 60}, 28);
    bag->DeliveryValue = Label(scene, bottom, "Delivery Value", {150, 0}, 28);
    bag->TotalValue = Label(scene, bottom, "Total Value", {150, -60}, 32);
    for (auto [name, y] : {std::pair{"Products", 60.f}, {"Delivery", 0.f}, {"Total", -60.f}})
        Label(scene, bottom, std::string(name) + " Label", {-150, y}, 28)->SetText(name);
    bag->BottomMenu = &bottom.gameObject();
    AddBottomMenuControls(scene, bottom, *bag);
    auto& blocker = AddItem(scene, "Shopping Bag Loading", panel);
    // Covers the whole panel, so while it is active its image takes the presses that would
    // otherwise reach the controls beneath.
    blocker.SetAnchors({0, 0}, {1, 1});
    blocker.SetSizeDelta({0, 0});
    blocker.gameObject().AddComponent<ui::Image>()->color = {0, 0, 0, 0.2f};
    blocker.gameObject().SetActive(false);
    bag->LoadingBlocker = &blocker.gameObject();
    AddEditPanel(scene, panel, *bag);
    AddErrorDrawer(scene, panel, *bag);
    panel.gameObject().SetActive(false);

    // A button that is missing yields nulls here, and the bag's fields for that badge are then set
    // to null.
    auto [addBadge, addCount] = Badge(scene, scene.Find("Add Button"));
    auto [bagBadge, bagCount] = Badge(scene, scene.Find("Shopping Bag Open Button"));
    bag->AddButtonBadge = addBadge;
    bag->AddButtonQuantity = addCount;
    bag->BagButtonBadge = bagBadge;
    bag->BagButtonQuantity = bagCount;

    // The postcode bar: its field looks the typed text up and ends in the delivery-arrangement update.
    auto* postBlur = Dimmer(scene, panel, "Postcode Blur", BUTTONENUM::POSTCODEBLUR);
    // With the group's alpha at 1, switching the object on is enough to show this dimming; no fade
    // is needed first.
    postBlur->alpha = 1;
    bag->PostCodeBlur = postBlur;
    auto& postBar = AddItem(scene, "Postcode Bar", panel);
    postBar.SetAnchoredPosition({0, -250});
    postBar.SetSizeDelta({700, 160});
    postBar.gameObject().AddComponent<ui::Image>()->color = {0.95f, 0.95f, 0.95f, 1};
    // It rides above the on-screen keyboard while open, from where it stands without one.
    auto* keyboard = postBar.gameObject().AddComponent<KeyboardHandler>();
    keyboard->target = &postBar;
    // Read once, now, so the bar must already have its parent and its position. A bar moved later
    // would need this value set again.
    keyboard->offSet = postBar.position().y;
    auto& flag = Box(scene, postBar, "Postcode Flag", {-290, 0}, {80, 54}, {1, 1, 1, 1});
    bag->FlagImage = flag.gameObject().GetComponent<ui::Image>();
    bag->FlagImage->raycastTarget = false;
    auto& postContent = AddItem(scene, "Postcode Content", postBar);
    bag->PostCodeContent = &postContent;
    auto& postField = AddItem(scene, "Postcode Field", postContent);
    postField.SetSizeDelta({300, 60});
    bag->PostCodeInputField = postField.gameObject().AddComponent<ui::InputField>();
    bag->PostCodeText = Label(scene, postField, "Postcode Text", {0, 0}, 30);
    bag->PostCodeText->gameObject().GetComponent<ui::RectTransform>()->SetSizeDelta({300, 60});
    // The town stands 20 units right of the typed text's right edge: its holder marks that edge.
    auto& townHolder = AddItem(scene, "Postcode Town Holder", postContent);
    townHolder.SetAnchoredPosition({90, 0});
    townHolder.SetSizeDelta({0, 0});
    bag->CityText = Label(scene, townHolder, "Postcode Town", {0, 0}, 26);
    auto* townRect = bag->CityText->gameObject().GetComponent<ui::RectTransform>();
    // With the pivot at its left middle the town's name begins at the holder's position and runs
    // to the right. A centred one would reach 125 units to the left as well, over the typed
    // postcode.
    townRect->SetPivot({0, 0.5f});
    townRect->SetSizeDelta({250, 60});
    bag->CityText->gameObject().SetActive(false);
    auto* invalid = Label(scene, postBar, "Postcode Invalid", {0, -60}, 24);
    invalid->SetText("Please enter a valid postcode");
    bag->InvalidPostcode = &invalid->gameObject();
    bag->InvalidPostcode->SetActive(false);
    bag->PostCodeInputField->onValueChanged.Bind(*bag, [bag](const std::string&) { bag->OnInputValueChange(); });
    // The script verb `submit` arrives here too, because it ends the field's editing.
    bag->PostCodeInputField->onEndEdit.Bind(*bag, [bag](const std::string&) { bag->OnEndEdit(); });
    bag->_postCodeBar = &postBar.gameObject();
    postBar.gameObject().SetActive(false);

    AddCheckout(scene, machine, canvas, *bag);
    // Hands the finished panel to the view. A scene without this object or component keeps the
    // panel, but the view gets no reference to it.
    if (auto* view = scene.Find("ShoppingBagView")) {
        if (auto* bagView = view->GetComponent<ShoppingBagView>()) bagView->Panel = &panel.gameObject();
    }
}

// The report event belongs to the class, not to one bag, so this may be created before or after
// the bag. The subscription captures `this`, so the object must stay at its address while reports_
// is connected.
ShopTrace::ShopTrace(engine::Engine& engine, sim::Trace& trace) : engine_(engine), trace_(trace) {
    reports_ = ShoppingBag::OnReport.Subscribe(
        [this](const std::string& event, const std::vector<std::pair<std::string, std::string>>& fields) {
            // The event name leads the line and the report's own fields follow in the order they
            // were given.
            sim::TraceFields line{{"event", event}};
            for (const auto& [name, value] : fields) line.emplace_back(name, value);
            trace_.Emit("bag", line);
        });
}

// Adds the verbs `submit`, `link` and `bag`. Each checks its words and its target first and gives
// an error result when they do not fit, and each steps the engine before it reports success, so
// the next script line finds the effect in place. The verbs capture `this`, so this object must
// live as long as the runner can call them.
void ShopTrace::Register(sim::SessionRunner& runner) {
    // `submit NAME`: the keyboard's done key on the input field NAME, which ends its editing.
    runner.AddVerb("submit", [this](sim::SessionRunner&, const sim::ScriptLine& line) -> engine::Result<void> {
        // The verb itself is the first word, so two words mean one name.
        if (line.words.size() != 2) return engine::MakeError(engine::ErrorKind::Invalid, "usage: submit NAME");
        engine::GameObject* go = engine_.scene().Find(line.words[1]);
        auto* field = go ? go->GetComponent<ui::InputField>() : nullptr;
        if (!field)
            return engine::MakeError(engine::ErrorKind::NotFound, "no active input field named " + line.words[1]);
        field->Submit();
        engine_.StepFrames(1);
        return {};
    });
    // `link NAME N`: a finger taps the middle of the first line of link number N of the text label NAME.
    runner.AddVerb("link", [this](sim::SessionRunner&, const sim::ScriptLine& line) -> engine::Result<void> {
        const auto& w = line.words;
        // Stays -1 unless the whole word is a number. "2" gives 2; "2x" stops before the x and is
        // set back to -1; "-3" does parse but fails the test for negative numbers below.
        int n = -1;
        if (w.size() == 3) {
            auto [end, ec] = std::from_chars(w[2].data(), w[2].data() + w[2].size(), n);
            if (ec != std::errc() || end != w[2].data() + w[2].size()) n = -1;
        }
        if (n < 0) return engine::MakeError(engine::ErrorKind::Invalid, "usage: link NAME N (N from 0)");
        engine::GameObject* go = engine_.scene().Find(w[1]);
        auto* label = go ? go->GetComponent<ui::Text>() : nullptr;
        if (!label) return engine::MakeError(engine::ErrorKind::NotFound, "no active text label named " + w[1]);
        auto links = label->Links();
        // A link without boxes has no place on the screen to tap, so it is refused like a number
        // past the end. The casts hold because negative numbers were turned away above.
        if (static_cast<size_t>(n) >= links.size() || links[static_cast<size_t>(n)].boxes.empty())
            return engine::MakeError(engine::ErrorKind::NotFound,
                                     w[1] + " has " + std::to_string(links.size()) + " links, no link " + w[2]);
        const auto& box = links[static_cast<size_t>(n)].boxes.front();
        // A box holds its corner in x and y and its size in z and w: (100, 40, 60, 20) gives the
        // point (130, 50).
        glm::vec2 point(box.x + box.z / 2, box.y + box.w / 2);
        engine::Input::BeginTouch(kLinkFinger, point);
        // A frame between touch and release lets the event system see the press before the lift;
        // the frame after the release lets it act on the tap.
        engine_.StepFrames(1);
        engine::Input::EndTouch(kLinkFinger);
        engine_.StepFrames(1);
        return {};
    });
    // Null stands both for a catalogue that is not there yet and for an unknown ID. The verb below
    // holds its own copy of this function, since it runs after Register has returned.
    auto product = [](const std::string& id) -> ProductPtr {
        const auto& api = WebAPI::Instance().api;
        return api ? api->GetItem(id) : nullptr;
    };
    runner.AddVerb("bag", [this, product](sim::SessionRunner&, const sim::ScriptLine& line) -> engine::Result<void> {
        const auto& w = line.words;
        auto usage = [] {
            return engine::MakeError(engine::ErrorKind::Invalid,
                                     "usage: bag add ID [N] | bag quantity ID N | bag remove ID");
        };
        auto* bag = ShoppingBag::instance;
        if (!bag) return engine::MakeError(engine::ErrorKind::NotFound, "no shopping bag in the scene");
        if (w.size() < 3) return usage();
        // The product is looked up before the sub-command is examined, so an unknown ID is
        // reported ahead of a wrong sub-command.
        auto p = product(w[2]);
        if (!p) return engine::MakeError(engine::ErrorKind::NotFound, "no product " + w[2] + " in the catalogue");
        if (w[1] == "add" && (w.size() == 3 || w.size() == 4)) {
            // Without a number one piece is added.
            bag->AddToShoppingBag(*p, w.size() == 4 ? std::stoi(w[3]) : 1);
        } else if (w[1] == "quantity" && w.size() == 4) {
            auto* row = RowOf(w[2]);
            if (!row) return engine::MakeError(engine::ErrorKind::NotFound, "no bag row for " + w[2]);
            // The update is given the old count and the new one: for a row that holds 2, `bag
            // quantity ID 5` passes 2 and 5.
            bag->UpdateItemQuantity(*row, row->quantity, std::stoi(w[3]));
        } else if (w[1] == "remove" && w.size() == 3) {
            auto* row = RowOf(w[2]);
            if (!row) return engine::MakeError(engine::ErrorKind::NotFound, "no bag row for " + w[2]);
            bag->RemoveFromShoppingBag(*p, row, nullptr, true);
        } else {
            return usage();
        }
        engine_.StepFrames(1);
        return {};
    });
}

}  // namespace zelto::app
