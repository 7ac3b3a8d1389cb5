/*
 * Builds the checkout panel, its time-window drawer and the receipt panel as scene items, and
 * connects checkout events and payment answers to session scripts and their trace. AddCheckout
 * creates a Checkout component, fills its pointers with the fields, labels, buttons and inactive
 * templates it makes, then adds a CheckoutView to the given state machine; the receipt gets the
 * same treatment with a ReceiptView. Positions are worked out in a fixed 1080 by 1920 frame that
 * cancels the canvas scale. CheckoutTrace turns the reports of Checkout, CheckoutController and
 * Receipt into trace lines, and its Register must run before a script can use the verbs choose and
 * pay.
 */
#include "app/CheckoutScene.h"

#include "app/SceneItems.h"
#include "core/FiniteStateMachine.h"
#include "platform/ActivityBridge.h"
#include "shop/Checkout.h"
#include "shop/CheckoutController.h"
#include "shop/CheckoutView.h"
#include "shop/DateTimeDrawerPanel.h"
#include "shop/ErrorDrawer.h"
#include "shop/Receipt.h"
#include "shop/ReceiptView.h"
#include "shop/ShoppingBag.h"
#include "ui/Button.h"
#include "ui/Canvas.h"
#include "ui/CanvasGroup.h"
#include "ui/Dropdown.h"
#include "ui/Image.h"
#include "ui/LayoutGroup.h"
#include "ui/RectTransform.h"
#include "ui/ScrollRect.h"
#include "ui/Text.h"
#include "ui/TextLinkPress.h"
#include "ui/Toggle.h"

#include <charconv>

namespace zelto::app {
namespace {

const glm::vec4 kInk{0.1f, 0.1f, 0.1f, 1};
const glm::vec4 kField{0.94f, 0.94f, 0.94f, 1};
// Colour channels run from 0 to 1, so the byte values 88 and 172 become about 0.345 and 0.675. The
// f suffix matters: 88 / 255 in integers would give 0. This is the same blue as kUserBubble in the
// chat scene.
const glm::vec4 kBlue{0, 88 / 255.f, 172 / 255.f, 1};
const glm::vec4 kAlertRed{0.8f, 0.1f, 0.1f, 1};

// Labels ignore touches, so a tap on a button's caption reaches the button's image behind it; a
// label that must react to taps has to turn raycastTarget back on, as the privacy label does. The
// colour starts as kInk, and callers that want another set it through the returned pointer.
ui::Text* Label(engine::Scene& scene, engine::Transform& parent, const std::string& name, glm::vec2 position,
                glm::vec2 size, float fontSize, const std::string& text = {}) {
    auto& rt = AddItem(scene, name, parent);
    rt.SetAnchoredPosition(position);
    rt.SetSizeDelta(size);
    auto* label = rt.gameObject().AddComponent<ui::Text>();
    label->fontSize = fontSize;
    label->color = kInk;
    label->raycastTarget = false;
    label->SetText(text);
    return label;
}

ui::Image* Box(engine::Scene& scene, engine::Transform& parent, const std::string& name, glm::vec2 position,
               glm::vec2 size, glm::vec4 colour) {
    auto& rt = AddItem(scene, name, parent);
    rt.SetAnchoredPosition(position);
    rt.SetSizeDelta(size);
    auto* image = rt.gameObject().AddComponent<ui::Image>();
    image->color = colour;
    return image;
}

// The box's image is what catches the touch, and the Button component sits on that same object,
// with the caption as a child of equal size. No action is bound here: the caller, or the component
// that receives the pointer, attaches it to onClick.
ui::Button* Button(engine::Scene& scene, engine::Transform& parent, const std::string& name, glm::vec2 position,
                   glm::vec2 size, const std::string& text, glm::vec4 colour = kBlue) {
    auto* image = Box(scene, parent, name, position, size, colour);
    auto* label = Label(scene, image->transform(), name + " Label", {0, 0}, size, 28, text);
    label->color = {1, 1, 1, 1};
    return image->gameObject().AddComponent<ui::Button>();
}

// A text field with its text label; an address field also gets its suggestion dropdown "Predictions".
InputFieldCheckout* Field(engine::Scene& scene, engine::Transform& parent, const std::string& name, glm::vec2 position,
                          const std::string& hint, bool address = false) {
    // With centred pivots the 64-high box reaches 32 up and down, and its 30-high hint at 46 spans
    // 31 to 61, just above it. Rows 100 apart therefore leave 7 between one field's bottom edge
    // and the next one's hint, so a closer spacing would make them overlap.
    auto* image = Box(scene, parent, name, position, {760, 64}, kField);
    auto* field = image->gameObject().AddComponent<InputFieldCheckout>();
    Label(scene, image->transform(), name + " Text", {0, 0}, {740, 60}, 28);
    Label(scene, image->transform(), name + " Hint", {0, 46}, {740, 30}, 20, hint)->color = {0.45f, 0.45f, 0.45f, 1};
    if (address) {
        // Anchored to the field's bottom edge and pivoted at its own top, the list begins 4 below
        // the field and any height it is given extends downwards. It starts with no height.
        auto& predictions = Item(scene, "Predictions", image->transform(), {0.5f, 0}, {0, -4}, {760, 0});
        predictions.SetPivot({0.5f, 1});
        field->Predictions = predictions.gameObject().AddComponent<ui::Dropdown>();
    }
    return field;
}

// The field's shown text follows what is typed.
class FieldTextMirror : public engine::Behaviour {
    ENGINE_COMPONENT(FieldTextMirror)

public:
    // Both ends are held as Refs and tested each frame, so a pair whose field or label has been
    // destroyed is passed over.
    std::vector<std::pair<engine::Ref<ui::InputField>, engine::Ref<ui::Text>>> fields;
    void LateUpdate() override {
        // Runs in LateUpdate, after the frame's Update calls, so typing handled there shows in the
        // same frame. The comparison spares an unchanged label a SetText every frame. It also
        // means the field always wins: text set directly on a mirrored label is replaced on the
        // next pass.
        for (auto& [field, text] : fields)
            if (field && text && text->text != field->text) text->SetText(field->text);
    }
};

// The screen's 1080 by 1920 pixels on the canvas, whatever its scale: the checkout is laid out in pixels.
ui::RectTransform& ScreenFrame(engine::Scene& scene, const std::string& name, engine::Transform& parent) {
    auto& frame = Item(scene, name, parent, {0.5f, 0.5f}, {0, 0}, {1080, 1920});
    // The canvas is looked up from the parent, which must therefore already hang under it. The
    // frame is scaled by the inverse: at a canvas scale of 0.5 it gets 2, and 1080 units times 2
    // times 0.5 is 1080 pixels again. Without a canvas, or with a scale of zero or less, the frame
    // keeps scale 1, which also avoids a division by zero.
    auto* canvas = parent.gameObject().GetComponentInParent<ui::Canvas>();
    const float scale = canvas && canvas->scaleFactor > 0 ? 1.f / canvas->scaleFactor : 1.f;
    frame.SetLocalScale({scale, scale, 1});
    return frame;
}

// The drawer takes the app's locale and the market's currency from the checkout as it opens.
void AddTimeWindowDrawer(engine::Scene& scene, engine::Transform& parent, Checkout& checkout) {
    auto& root = FullScreen(scene, "Time Window Drawer", parent);
    auto* panel = root.gameObject().AddComponent<DateTimeDrawerPanel>();
    panel->Blur = FadedDimming(scene, "Time Window Blur", root, 0.5f);
    auto* sheet = Box(scene, root, "Time Window Panel", {0, -480}, {1080, 960}, {1, 1, 1, 1});
    // The drawer component sits on the root while this sheet is a separate object, so the sheet
    // can be hidden without switching off the component that controls it.
    panel->Panel = &sheet->gameObject();
    panel->WeekLabel = Label(scene, sheet->transform(), "Time Window Week", {0, 400}, {800, 60}, 30);
    // The names in braces are placeholders kept as literal text here; they have to stay spelled as
    // the drawer expects them.
    panel->drawer.weekLabelFormat = "{startDate} - {endDate}";
    panel->drawer.useCurrencySymbol = true;
    panel->PreviousWeek = Button(scene, sheet->transform(), "Time Window Previous Week", {-460, 400}, {100, 60}, "<");
    panel->NextWeek = Button(scene, sheet->transform(), "Time Window Next Week", {460, 400}, {100, 60}, ">");
    auto& marker = AddItem(scene, "Time Window Day Marker", sheet->transform());
    marker.SetSizeDelta({70, 70});
    marker.gameObject().AddComponent<ui::Image>()->color = kBlue;
    // The marker must not catch touches, or it would swallow the tap on the day it marks.
    marker.gameObject().GetComponent<ui::Image>()->raycastTarget = false;
    panel->DaySelector = &marker.gameObject();
    // Seven columns centred on the sheet: day 0 stands at -420, day 3 at 0 and day 6 at 420. A
    // step of 140 with boxes 120 wide leaves gaps of 20. The index also selects the dayButtons
    // slot, so the slots run from left to right.
    for (int i = 0; i < 7; ++i) {
        auto* day = Box(scene, sheet->transform(), "Time Window Day " + std::to_string(i), {-420.f + 140.f * i, 280},
                        {120, 140}, {0.97f, 0.97f, 0.97f, 1});
        panel->dayButtons[i].button = day->gameObject().AddComponent<ui::Button>();
        panel->dayButtons[i].DayLabel = Label(scene, day->transform(), "Day Letter", {0, 40}, {110, 40}, 26);
        panel->dayButtons[i].DayNumber = Label(scene, day->transform(), "Day Number", {0, -20}, {110, 50}, 32);
    }
    auto& windows = AddItem(scene, "Time Window List", sheet->transform());
    windows.SetAnchoredPosition({0, 130});
    windows.SetSizeDelta({900, 500});
    panel->TimeFramesContainer = &windows;
    // An inactive pattern for the window rows, kept beside the list and not inside it, so it takes
    // no place there. No pointers to its two labels are stored, so a copy's labels can only be
    // reached through its children; keep the names "Time" and "Cost" stable.
    auto* button = Box(scene, sheet->transform(), "Time Window Template", {0, 0}, {860, 80}, {1, 1, 1, 1});
    button->gameObject().AddComponent<ui::Button>();
    Label(scene, button->transform(), "Time", {-200, 0}, {400, 60}, 28);
    Label(scene, button->transform(), "Cost", {300, 0}, {200, 60}, 28);
    button->gameObject().SetActive(false);
    panel->TimeFrameTemplate = &button->gameObject();
    panel->Clear = Button(scene, sheet->transform(), "Time Window Clear", {0, -400}, {300, 70}, "Clear");
    checkout._dateTimeDrawer = panel;
    // The dimming and the sheet are hidden separately, while the root with the DateTimeDrawerPanel
    // is left switched on.
    panel->Blur->gameObject().SetActive(false);
    sheet->gameObject().SetActive(false);
}

// Fills a Receipt with label patterns and containers, then hands it to a ReceiptView in the state
// machine. The texts in braces are patterns for the order's values, so changing a placeholder's
// spelling here cuts it off from the value meant for it.
void AddReceipt(engine::Scene& scene, engine::GameObject& machine, engine::Transform& canvas) {
    auto& root = FullScreen(scene, "Receipt Panel", canvas);
    root.gameObject().AddComponent<ui::Image>()->color = {1, 1, 1, 1};
    auto* receipt = root.gameObject().AddComponent<Receipt>();
    auto& screen = ScreenFrame(scene, "Receipt Screen", root);
    auto& inner = Item(scene, "Receipt Window", screen, {0.5f, 0.5f}, {0, 100}, {960, 1300});
    receipt->innerWindow = &inner;
    receipt->titleLabel = Label(scene, inner, "Receipt Title", {0, 560}, {900, 70}, 40, "Thank you, {firstname}!");
    receipt->orderConfirmationLabel = Label(scene, inner, "Receipt Confirmation", {0, 460}, {900, 120}, 28,
                                            "Your order {orderId} will be delivered to {address}.");
    auto& scroller = Item(scene, "Receipt Products", inner, {0.5f, 0.5f}, {0, 120}, {900, 420});
    receipt->scroller = &scroller;
    // The product rows one under the other, from the scroller's top.
    auto& rows = FullScreen(scene, "Receipt Rows", scroller);
    rows.gameObject().AddComponent<ui::VerticalLayoutGroup>();
    receipt->purchasedProductsContainer = &rows;
    // The row pattern is a child of the scroller and not of the rows container, so the vertical
    // layout there stacks only real product rows. It is switched off once its labels are attached.
    auto& row = AddItem(scene, "Receipt Row", scroller);
    row.SetSizeDelta({900, 160});
    auto* summary = row.gameObject().AddComponent<ReceiptProductSummary>();
    summary->productTypeLabel = Label(scene, row, "Receipt Row Type", {-150, 40}, {560, 40}, 24, "{productType}");
    summary->productNameLabel = Label(scene, row, "Receipt Row Name", {-150, 0}, {560, 40}, 28, "{productName}");
    summary->productColorLabel = Label(scene, row, "Receipt Row Colour", {-150, -40}, {560, 40}, 22, "{productColor}");
    summary->productCostSymbolLabel = Label(scene, row, "Receipt Row Symbol", {260, 0}, {40, 40}, 28, "{CS}");
    summary->productCostLabel = Label(scene, row, "Receipt Row Cost", {360, 0}, {160, 40}, 28, "{cost}");
    row.gameObject().SetActive(false);
    receipt->rowTemplate = summary;
    receipt->subtotalLabel =
        Label(scene, inner, "Receipt Subtotal", {0, -200}, {900, 50}, 28, "Subtotal {CS}{subtotal}");
    receipt->deliveryCostLabel =
        Label(scene, inner, "Receipt Delivery", {0, -260}, {900, 50}, 28, "Delivery {CS}{delivery}");
    receipt->totalCostLabel = Label(scene, inner, "Receipt Total", {0, -330}, {900, 60}, 34, "Total {CS}{total}");
    auto* view = AddView<ReceiptView>(scene, machine);
    view->receipt = receipt;
    // Hidden only after the whole tree is built; the view keeps the Receipt pointer through which
    // the panel can be reached.
    root.gameObject().SetActive(false);
}

}  // namespace

// Creates the Checkout first, because the bag, the field mirror, the button handlers and the
// time-window drawer all need it, and fills its pointers as the items appear. Creation order is
// also drawing order among siblings: later items lie over earlier ones, which is why the loading
// cover and the drawers come near the end. The panel is hidden last, and the receipt is added
// after it on the same canvas.
void AddCheckout(engine::Scene& scene, engine::GameObject& machine, engine::Transform& canvas, ShoppingBag& bag) {
    auto& panel = FullScreen(scene, "Checkout Panel", canvas);
    panel.gameObject().AddComponent<ui::Image>()->color = {1, 1, 1, 1};
    auto& screen = ScreenFrame(scene, "Checkout Screen", panel);
    auto* checkout = panel.gameObject().AddComponent<Checkout>();
    bag.CheckoutComponent = checkout;
    auto* mirror = panel.gameObject().AddComponent<FieldTextMirror>();
    Label(scene, screen, "Checkout Title", {0, 900}, {800, 70}, 42, "Checkout");
    checkout->_scrollView = panel.gameObject().AddComponent<ui::ScrollRect>();
    auto& viewport = Item(scene, "Checkout Viewport", screen, {0.5f, 0.5f}, {0, 100}, {1080, 1600});
    checkout->_viewport = &viewport;
    // Hung from the viewport's top, which stays where it is when the viewport ends above the prices.
    auto& form = Item(scene, "Checkout Form", viewport, {0.5f, 1}, {0, -800}, {1080, 1600});

    // The form's text fields are made through this helper so that each one is registered with the
    // mirror; a field made by calling Field directly would not have its typed text copied to its
    // label.
    auto field = [&](engine::Transform& parent, const std::string& name, float y, const std::string& hint,
                     bool address = false) {
        auto* f = Field(scene, parent, name, {0, y}, hint, address);
        // The suffix must match the name Field gives its text child, since the child found is used
        // straight away without a test.
        mirror->fields.emplace_back(
            f, f->gameObject().transform().Find(name + " Text")->gameObject().GetComponent<ui::Text>());
        return f;
    };
    checkout->_fullName = field(form, "Checkout Full Name", 700, "Full name");
    checkout->_email = field(form, "Checkout Email", 500, "E-mail");
    checkout->_email->contentType = ui::InputField::ContentType::EmailAddress;
    checkout->_phone = field(form, "Phone", 400, "Mobile phone");

    auto* toggle = Box(scene, form, "Checkout Use Billing Toggle", {-340, 310}, {60, 60}, kBlue);
    checkout->_useAsDeliveryAddress = toggle->gameObject().AddComponent<ui::Toggle>();
    checkout->_useAsDeliveryLabel = Label(scene, form, "Checkout Use Billing Label", {-100, 310}, {390, 60}, 24);

    auto& area = Item(scene, "Checkout Delivery Area", form, {0.5f, 0.5f}, {0, 260}, {1000, 520});
    // Pivoted at the top edge, the area keeps its top in place when its height changes, and only
    // the bottom moves.
    area.SetPivot({0.5f, 1});
    checkout->_deliveryAddressCanvasGroup = area.gameObject().AddComponent<ui::CanvasGroup>();
    checkout->_deliveryAddressArea = &area;
    checkout->_companyName = field(area, "Checkout Company Name", -50, "Company name");
    checkout->_deliveryFullName = field(area, "Checkout Delivery Full Name", -150, "Full name");
    checkout->_deliveryEmail = field(area, "Checkout Delivery Email", -350, "E-mail");
    checkout->_deliveryPhone = field(area, "Checkout Delivery Phone", -450, "Mobile phone");
    checkout->_deliveryAddress = field(area, "Checkout Delivery Address", -250, "Delivery address", true);

    auto* privacyToggle = Box(scene, form, "Checkout Privacy Toggle", {-340, -300}, {60, 60}, kBlue);
    privacyToggle->gameObject().AddComponent<ui::Toggle>();
    // The label is a child of the toggle, so its position counts from the toggle's centre: -340 +
    // 380 puts it at 40 on the form. At 640 wide its left edge is at -280, 30 clear of the
    // toggle's right edge at -310.
    checkout->_privacyLabel = Label(scene, privacyToggle->transform(), "Checkout Privacy Label", {380, 0}, {640, 60},
                                    22, "I accept the <link='0'><u>privacy policy</u></link>");
    // A tap on the label's link shows the privacy policy; elsewhere on the label nothing happens.
    checkout->_privacyLabel->raycastTarget = true;
    // The handler keeps a Ref and tests it before use, so a press arriving after the checkout has
    // been destroyed does nothing. The order and back buttons below follow the same pattern.
    engine::Ref<Checkout> privacyOwner(checkout);
    checkout->_privacyLabel->gameObject().AddComponent<ui::TextLinkPress>()->onLinkPressed.Bind(
        *checkout, [privacyOwner](const std::optional<ui::Text::Link>& link) {
            // A press that hits no link arrives as an empty optional and is passed on as one, so
            // ViewPrivacyPolicy is called in both cases and has to tell them apart.
            if (privacyOwner) privacyOwner->ViewPrivacyPolicy(link ? std::optional<int>(link->index) : std::nullopt);
        });
    checkout->_privacyAlert =
        Label(scene, form, "Checkout Privacy Alert", {0, -350}, {760, 40}, 20, "Please accept the privacy policy.");
    checkout->_privacyAlert->gameObject().SetActive(false);

    // Lays out one delivery group from its title height y and stores the parts in the given
    // section. For the truck, y is -420: the item list hangs from -460 with its top pivot, so it
    // grows downwards, its initial 60 end at -520, and the spacer stands at -530. The parcel title
    // at -560 comes right after that, so moving one group means checking the other.
    auto section = [&](Checkout::DeliverySection& s, const std::string& kind, const std::string& title, float y) {
        s.title = Label(scene, form, "Checkout " + kind + " Title", {-200, y}, {500, 50}, 30, title);
        s.dateLabel = Label(scene, form, "Checkout " + kind + " Date", {250, y}, {400, 50}, 22);
        auto& list = AddItem(scene, "Checkout " + kind + " Items", form);
        list.SetAnchoredPosition({0, y - 40});
        list.SetPivot({0.5f, 1});
        list.SetSizeDelta({900, 60});
        list.gameObject().AddComponent<ui::VerticalLayoutGroup>()->spacing = 4;
        s.list = &list;
        auto& spacer = AddItem(scene, "Checkout " + kind + " Spacer", form);
        spacer.SetAnchoredPosition({0, y - 110});
        s.spacer = &spacer;
    };
    section(checkout->truck, "Truck", "Delivered by truck", -420);
    // The arranged window above the date button, both on the title's line, clear of the items below.
    checkout->truck.dateLabel->rectTransform()->SetAnchoredPosition({250, -385});
    // At 30 high and centred on -385 the label spans -400 to -370, and the 50-high button at -425
    // spans -450 to -400. They meet without overlapping, and the item list starts 10 further down
    // at -460.
    checkout->truck.dateLabel->rectTransform()->SetSizeDelta({460, 30});
    checkout->truck.dateLabel->fontSize = 18;
    checkout->truck.dateButton = Button(scene, form, "Checkout Truck Date Button", {250, -425}, {460, 50}, "");
    Label(scene, checkout->truck.dateButton->transform(), "Date", {0, 0}, {450, 46}, 20, "Date")->color = {1, 1, 1, 1};
    section(checkout->parcel, "Parcel", "Delivered as a parcel", -560);
    // The address fields come last of their parents, so that their open suggestion lists lie over the rest.
    checkout->_billingAddress = field(form, "Checkout Address", 600, "Address", true);

    // An inactive pattern for one item line. Only the row itself is stored in the checkout, so the
    // labels in a copy must be found through its children; the names, and the extra level
    // "Quantity" above "Quantity Value", are part of that arrangement.
    auto& row = AddItem(scene, "Checkout Item Row", screen);
    row.SetSizeDelta({900, 60});
    Label(scene, row, "Name", {-250, 0}, {380, 50}, 26);
    Label(scene, row, "Description", {80, 0}, {260, 50}, 22);
    Label(scene, row, "Price", {300, 0}, {160, 50}, 26);
    auto& quantity = AddItem(scene, "Quantity", row);
    quantity.SetAnchoredPosition({410, 0});
    Label(scene, quantity, "Quantity Value", {0, 0}, {60, 50}, 26);
    row.gameObject().SetActive(false);
    checkout->_itemRowTemplate = &row.gameObject();

    auto& pricing = Item(scene, "Checkout Pricing", screen, {0.5f, 0.5f}, {0, -740}, {1000, 200});
    checkout->_pricingBlock = &pricing;
    // The captions never change, so no pointers to them are kept. The prices beside them use the
    // same three heights, 60, 0 and -60, and must be moved together with them.
    for (auto [name, y] : {std::pair{"Products", 60.f}, {"Delivery", 0.f}, {"Total", -60.f}})
        Label(scene, pricing, std::string("Checkout ") + name + " Label", {-250, y}, {400, 50}, 28, name);
    checkout->_productPrice = Label(scene, pricing, "Checkout Products Price", {250, 60}, {300, 50}, 28);
    checkout->_deliveryPrice = Label(scene, pricing, "Checkout Delivery Price", {250, 0}, {300, 50}, 28);
    checkout->_totalPrice = Label(scene, pricing, "Checkout Total Price", {250, -60}, {300, 50}, 32);
    auto* order = Button(scene, screen, "Checkout Order Button", {0, -880}, {700, 90}, "Place order");
    auto* back = Button(scene, screen, "Checkout Back Button", {-440, 900}, {140, 70}, "Back");
    engine::Ref<Checkout> ref(checkout);
    order->onClick.Bind(*checkout, [ref] {
        if (ref) ref->PlaceOrder();
    });
    back->onClick.Bind(*checkout, [ref] {
        if (ref) ref->GoBack();
    });

    auto* alert = Box(scene, screen, "Checkout Alert", {0, 0}, {760, 40}, kAlertRed);
    Label(scene, alert->transform(), "Checkout Alert Text", {0, 0}, {740, 36}, 20)->color = kAlertRed;
    alert->gameObject().SetActive(false);
    checkout->_alertTemplate = alert;
    // These two are never shown themselves; they are switched off below and reached through the
    // checkout's pointers.
    checkout->_roundedFieldImage = Box(scene, screen, "Checkout Rounded Field", {0, 0}, {1, 1}, kField);
    checkout->_squareFieldImage = Box(scene, screen, "Checkout Square Field", {0, 0}, {1, 1}, kField);
    checkout->_roundedFieldImage->gameObject().SetActive(false);
    checkout->_squareFieldImage->gameObject().SetActive(false);

    // Covers the whole frame with a faint shade. It is added after the form and the buttons, so it
    // lies over them when switched on, but before the error drawer and the time-window drawer,
    // which stay above it.
    auto* blocker = Box(scene, screen, "Checkout Loading", {0, 0}, {1080, 1920}, {0, 0, 0, 0.2f});
    blocker->gameObject().SetActive(false);
    checkout->_loadingBlocker = &blocker->gameObject();

    auto& drawer = AddItem(scene, "Checkout Drawer", screen);
    drawer.SetAnchoredPosition({0, -500});
    drawer.SetSizeDelta({1080, 400});
    drawer.gameObject().AddComponent<ui::Image>()->color = {1, 1, 1, 1};
    // The component sits on the drawer object itself, so unlike the time-window drawer it is
    // switched off together with its panel.
    auto* errors = drawer.gameObject().AddComponent<ErrorDrawer>();
    errors->MessageText = Label(scene, drawer, "Checkout Drawer Message", {0, 60}, {960, 200}, 26);
    errors->TryAgainButton = Button(scene, drawer, "Checkout Drawer Try Again", {0, -130}, {400, 80}, "Try again");
    drawer.gameObject().SetActive(false);
    checkout->_errorDrawer = errors;

    AddTimeWindowDrawer(scene, screen, *checkout);

    // The payment controller's built-in template.
    auto& controller = scene.CreateGameObject(CheckoutController::kTemplate);
    // Switched off before the component is added, so that the CheckoutController is never attached
    // to an active object. The template stands at the scene root, outside the canvas, and is
    // registered on the class, not on this checkout.
    controller.SetActive(false);
    controller.AddComponent<CheckoutController>();
    CheckoutController::SetTemplate(&controller);

    auto* view = AddView<CheckoutView>(scene, machine);
    view->Panel = &panel.gameObject();
    panel.gameObject().SetActive(false);
    AddReceipt(scene, machine, canvas);
}

// The handlers capture this, so the object must stay at the same address while they are
// subscribed; the subscriptions are kept in its members.
CheckoutTrace::CheckoutTrace(engine::Engine& engine, sim::Trace& trace) : engine_(engine), trace_(trace) {
    // Puts the event name in front of the reported fields, keeping their order: an event "opened"
    // with a field total=5 gives event=opened, total=5. Checkout and payment reports share this
    // form, while the receipt has no event name and is written with its fields alone.
    auto line = [](const std::string& event, const Checkout::Fields& fields) {
        sim::TraceFields out{{"event", event}};
        for (const auto& [name, value] : fields) out.emplace_back(name, value);
        return out;
    };
    checkout_ = Checkout::OnReport.Subscribe([this, line](const std::string& event, const Checkout::Fields& fields) {
        trace_.Emit("checkout", line(event, fields));
    });
    payment_ =
        CheckoutController::OnReport.Subscribe([this, line](const std::string& event, const Checkout::Fields& fields) {
            trace_.Emit("payment", line(event, fields));
        });
    receipt_ = Receipt::OnFilled.Subscribe([this](const Receipt::Fields& fields) {
        sim::TraceFields out;
        for (const auto& [name, value] : fields) out.emplace_back(name, value);
        trace_.Emit("receipt", out);
    });
}

// The payment screen is built around the activity bridge that is current at this moment and then
// takes its place, so the old bridge must be fetched before SetCurrent. Both verbs capture this,
// so the CheckoutTrace has to outlive the runner's use of them.
void CheckoutTrace::Register(sim::SessionRunner& runner) {
    screen_ = std::make_shared<sim::PaymentScreen>(platform::ActivityBridge::CurrentShared());
    platform::ActivityBridge::SetCurrent(screen_);
    runner.AddVerb("choose", [this](sim::SessionRunner&, const sim::ScriptLine& line) -> engine::Result<void> {
        const auto& w = line.words;
        int index = -1;
        // The verb itself is word 0, so a full command has three words. If the number cannot be
        // read or does not fit an int, index stays -1 and the usage error follows, as it does for
        // a negative number. Reading stops at the first character that is not a digit, so "2x"
        // counts as 2.
        if (w.size() == 3) std::from_chars(w[2].data(), w[2].data() + w[2].size(), index);
        if (w.size() != 3 || index < 0) return engine::MakeError(engine::ErrorKind::Invalid, "usage: choose NAME N");
        auto* go = engine_.scene().Find(w[1]);
        if (!go) return engine::MakeError(engine::ErrorKind::NotFound, "no active item named " + w[1]);
        auto* dropdown = go->GetComponent<ui::Dropdown>();
        // The named item may only contain the dropdown: for "Checkout Address" it sits on the
        // child "Predictions", not on the field, so the children are searched when the item has
        // none of its own.
        if (!dropdown) dropdown = go->GetComponentInChildren<ui::Dropdown>();
        if (!dropdown) return engine::MakeError(engine::ErrorKind::NotFound, w[1] + " has no dropdown");
        // Options count from 0, so a list of three accepts 0 to 2. An empty list, such as
        // suggestions that have not arrived yet, refuses every index.
        if (index >= static_cast<int>(dropdown->options.size()))
            return engine::MakeError(engine::ErrorKind::NotFound, w[1] + " has no option " + w[2]);
        dropdown->Choose(index);
        // One frame is run before returning, so the next script line meets the scene after it has
        // had a frame to react to the choice.
        engine_.StepFrames(1);
        return {};
    });
    runner.AddVerb("pay", [this](sim::SessionRunner&, const sim::ScriptLine& line) -> engine::Result<void> {
        const auto& w = line.words;
        auto open = screen_->Open();
        if (w.size() == 2 && (w[1] == "ok" || w[1] == "fail")) {
            // Only ok and fail need an open payment screen; say is accepted at any time.
            if (!open) return engine::MakeError(engine::ErrorKind::Invalid, "the payment screen is not open");
            // Written before the answer is given, so this line comes ahead of any trace lines that
            // the answer itself sets off.
            trace_.Emit("payment", {{"event", "screen"}, {"answer", w[1]}});
            if (w[1] == "ok") {
                screen_->PayOk();
            } else {
                screen_->PayFail();
            }
        } else if (w.size() == 3 && w[1] == "say") {
            screen_->Say(w[2]);
        } else {
            return engine::MakeError(engine::ErrorKind::Invalid, "usage: pay ok | pay fail | pay say \"TEXT\"");
        }
        engine_.StepFrames(2);
        return {};
    });
}

}  // namespace zelto::app
