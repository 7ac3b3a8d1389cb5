/*
 * Runs the checkout form from opening to payment. Start binds the field events to handlers, which
 * run the checks and keep one alert per field in a shared map. Typing in an address field leads
 * through a cached lookup to suggestions, then to the place's details, whose postcode is passed to
 * the bag. Placing the order needs valid input and a postcode equal to the order's; a list of
 * service steps then yields the session token that starts the payment. The billing and delivery
 * sets are refreshed from the fields when read, and the toggle decides which one counts as
 * delivery.
 */
#include "shop/Checkout.h"

#include "ar/ScanningController.h"
#include "catalogue/ApiV2.h"
#include "catalogue/RuvoSettings.h"
#include "catalogue/WebAPI.h"
#include "core/Debug.h"
#include "core/LogRedaction.h"
#include "core/FiniteStateMachine.h"
#include "core/StringExtensions.h"
#include "core/TilkController.h"
#include "engagement/ChatController.h"
#include "engagement/PrivacyPolicy.h"
#include "engine/Instantiate.h"
#include "platform/HttpClient.h"
#include "shop/DateTimeDrawerPanel.h"
#include "shop/ErrorDrawer.h"
#include "shop/SalesOrderService.h"
#include "shop/ShoppingBag.h"
#include "shop/SyncList.h"
#include "ui/LayoutRebuilder.h"

#include <cctype>
#include <cstdio>
#include <regex>

namespace zelto {

namespace so = Api::Ecommerce::SalesOrder;

namespace {

// Three bytes long in UTF-8, so CheckEmailAddress erases this length and not a single char.
constexpr std::string_view kZeroWidthSpace = "\xE2\x80\x8B";

// UTF-8 text without its last character (all of that character's bytes).
std::string WithoutLastCharacter(std::string text) {
    // Continuation bytes have the form 10xxxxxx, so the cut moves back to the character's first
    // byte. "caf\xC3\xA9" has five bytes: the cut starts at 4 (A9), steps to 3 (C3) and leaves
    // "caf". Empty text stays empty.
    size_t cut = text.empty() ? 0 : text.size() - 1;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    text.resize(cut);
    return text;
}

bool HasNonBlank(const std::string& text) {
    return !StringExtensions::Trim(text).empty();
}

std::string Upper(std::string text) {
    // The cast to unsigned char is needed because std::toupper is undefined for negative values,
    // which bytes of non-ASCII text can be.
    for (auto& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

bool IsTruck(const so::DeliveryItemGroup& group) {
    // The word may stand anywhere in the method and in either case. A group without a transport
    // method counts as a parcel.
    return Upper(group.TransportMethod.value_or("")).find("TRUCK") != std::string::npos;
}

const std::vector<so::DeliveryItemGroup>* GroupsOf(const so::DeliveryArrangementGet* arrangement) {
    // Null means that there is no list, which differs from an empty one. The returned pointer
    // points into the arrangement and must not outlive it.
    if (!arrangement || !arrangement->DeliveryItemGroupList) return nullptr;
    return &arrangement->DeliveryItemGroupList->DeliveryItemGroups;
}

ui::Text* TextOf(engine::Component* field) {
    if (!field) return nullptr;
    if (auto* text = field->gameObject().GetComponent<ui::Text>()) return text;
    return field->gameObject().GetComponentInChildren<ui::Text>(true);
}

ui::Text* ChildText(engine::GameObject& object, std::string_view name) {
    auto* child = object.transform().Find(name);
    return child ? child->gameObject().GetComponentInChildren<ui::Text>(true) : nullptr;
}

std::string Fixed2(double value) {
    // Two decimals, rounded: 12.5 becomes "12.50". snprintf never writes past the buffer and would
    // cut a longer text at 63 characters.
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

// The bottom edge of an item, its top edge kept.
void SetBottomOffset(ui::RectTransform& rect, float bottom) {
    // The anchored position is that of the pivot, so height and position must change together.
    // With y 100, height 200 and pivot 0.5 the top is at 200; a bottom of 50 gives height 150 and
    // y 125, which leaves the top at 200.
    glm::vec2 size = rect.sizeDelta();
    glm::vec2 position = rect.anchoredPosition();
    float pivot = rect.pivot().y;
    float top = position.y + size.y * (1 - pivot);
    size.y = top - bottom;
    position.y = bottom + size.y * pivot;
    rect.SetSizeDelta(size);
    rect.SetAnchoredPosition(position);
}

}  // namespace

// ---- lifecycle ----

void Checkout::Start() {
    // OpenCheckout calls this too, so the guard keeps a second call from binding every handler
    // twice.
    if (started_) return;
    started_ = true;
    if (!_panelAnimation) _panelAnimation = GetComponent<AnimationAndSound>();
    for (auto* field : {_billingAddress.get(), _deliveryAddress.get()})
        if (field) field->Init();
    // Must be read before an alert recolours a field, because HideAlert restores this colour. The
    // billing address field stands for all the others here.
    if (auto* text = TextOf(_billingAddress.get())) _defaultFieldColour = text->color;

    engine::Ref<Checkout> self(this);
    // Binds one field's change and end-of-edit events to member functions. The references are
    // tested on each event, since the field or the form may be gone by then. A null field is
    // skipped, and a null handler leaves its event unbound.
    auto bind = [&](InputFieldCheckout* field, auto onChange, auto onEnd) {
        if (!field) return;
        engine::Ref<InputFieldCheckout> f(field);
        if (onChange)
            field->onValueChanged.Bind(*this, [self, f, onChange](const std::string&) {
                if (self && f) ((*self).*onChange)(f.get());
            });
        if (onEnd)
            field->onEndEdit.Bind(*this, [self, f, onEnd](const std::string&) {
                if (self && f) ((*self).*onEnd)(f.get());
            });
    };
    using H = void (Checkout::*)(InputFieldCheckout*);
    // The null has to be a typed member pointer: the generic lambda's body would not compile with
    // a plain nullptr, as it contains a call through that value.
    for (auto* f : {_fullName.get(), _companyName.get(), _deliveryFullName.get()})
        bind(f, H(nullptr), &Checkout::OnSubmitName);
    for (auto* f : {_billingAddress.get(), _deliveryAddress.get()}) {
        bind(f, &Checkout::OnValueChangedAddress, &Checkout::OnSubmitAddress);
        if (!f) continue;
        engine::Ref<InputFieldCheckout> ref(f);
        f->onSelect.Bind(*this, [self, ref](const std::string&) {
            if (self && ref) self->SelectAddressField(ref.get());
        });
    }
    for (auto* f : {_phone.get(), _deliveryPhone.get()})
        bind(f, &Checkout::OnValueChangedPhoneNumber, &Checkout::OnSubmitPhoneNumber);
    for (auto* f : {_email.get(), _deliveryEmail.get()})
        bind(f, &Checkout::OnValueChangedEmail, &Checkout::OnSubmitEmailAddress);
    bind(_creditCard.get(), &Checkout::OnValueChangedCreditCard, &Checkout::OnSubmitCreditCard);

    // The suggestion choices of the two address fields.
    if (_billingAddress && _billingAddress->Predictions) {
        _billingAddress->Predictions->onValueChanged.Bind(*this, [self](int k) {
            if (self) self->UpdateAddressFromAutocomplete(self->_billingAddress.get(), k);
        });
    }
    if (_deliveryAddress && _deliveryAddress->Predictions) {
        _deliveryAddress->Predictions->onValueChanged.Bind(*this, [self](int k) {
            if (self) self->UpdateAddressFromAutocomplete(self->_deliveryAddress.get(), k);
        });
    }
    // The full height has to be taken before the first collapse shrinks the area, as
    // ExpandDeliveryArea later grows it back to this value.
    if (_deliveryAddressArea) _deliveryAddressAreaHeight = _deliveryAddressArea->sizeDelta().y;
    if (_useAsDeliveryAddress) {
        _useAsDeliveryAddress->onValueChanged.Bind(*this, [self](bool) {
            if (self) self->UpdateBillingAddressToggle();
        });
        // Comes after the binding and after the height is read, because switching the toggle on
        // can lead straight to collapsing the delivery area.
        _useAsDeliveryAddress->SetIsOn(true);
    }
    if (_privacyLabel) {
        // The toggle is the label's parent object. CheckPrivacyPolicy finds it by the same route,
        // so moving the label in the hierarchy affects both.
        if (auto* parent = _privacyLabel->transform().parent()) {
            if (auto* toggle = parent->gameObject().GetComponent<ui::Toggle>()) {
                toggle->onValueChanged.Bind(*this, [self](bool) {
                    if (self) self->OnValueChangedPrivacyPolicy();
                });
            }
        }
    }
    if (_privacyAlert && _alertTemplate) _privacyAlert->color = _alertTemplate->color;
    // With the block's pivot at its lower edge, position plus height is its top edge. A block at y
    // 0 with height 120 puts the viewport's bottom at 120, so the two do not overlap.
    if (_viewport && _pricingBlock)
        SetBottomOffset(*_viewport, _pricingBlock->anchoredPosition().y + _pricingBlock->sizeDelta().y);
    if (truck.dateButton) {
        truck.dateButton->onClick.Bind(*this, [self] {
            if (self && self->_dateTimeDrawer) self->OpenDateTimeDrawer(self->_dateTimeDrawer->drawer);
        });
    }
    if (_dateTimeDrawer && WebAPI::Instance().salesOrderService)
        UseSalesOrderService(*WebAPI::Instance().salesOrderService, _dateTimeDrawer->drawer);

    CheckoutController::Instance()->InitilizeSDK();
    CheckoutController::OnReceivePaymentStatus.Bind(*this, [self](CHECKOUTSTATUS status, const std::string& value) {
        if (self) self->OnPaymentStatus(status, value);
    });
}

void Checkout::Update() {
    if (!_active) return;
    // A suggestion chosen here may re-price the delivery: the form shows, and pays, the bag's amounts.
    if (auto* bag = ShoppingBag::instance;
        bag && (bag->ProductsCost() != ProductsCost || bag->ShippingCost() != ShippingCost))
        CopyPricingFromShoppingBag(*bag);
    if (!_useAsDeliveryLabel) return;
    // DeliveryAddress reads the fields again each frame, so the label follows the typing. While
    // the toggle is on it shows the billing address.
    _useAsDeliveryLabel->SetText("Use <b>" + DeliveryAddress().BillingAddress + "</b>");
    if (auto* rect = dynamic_cast<ui::RectTransform*>(&_useAsDeliveryLabel->transform())) {
        // Measured after the text is set, since the preferred width depends on it. The label grows
        // with the address up to kToggleLabelMaxWidth.
        float width = ui::LayoutRebuilder::GetPreferredSize(*rect).x;
        rect->SetSizeDelta({std::min(width, kToggleLabelMaxWidth), rect->sizeDelta().y});
    }
}

bool Checkout::StartRoutineByName(std::string_view name, const std::any&) {
    // OpenCheckout hands this name to the panel animation, so the two strings must stay the same.
    // Any other name is refused with false.
    if (name != "UpdateBillingAddressToggle") return false;
    UpdateBillingAddressToggle();
    return true;
}

void Checkout::Report(const std::string& event, Fields fields) {
    OnReport.Raise(event, fields);
}

std::string Checkout::FieldName(const InputFieldCheckout* field) {
    return field ? field->gameObject().name() : std::string();
}

std::string Checkout::UserId() const {
    // The bag's user id takes precedence; the form's own userId serves only while there is no bag
    // or it has no id.
    if (auto* bag = ShoppingBag::instance; bag && bag->UserID()) return *bag->UserID();
    return userId;
}

void Checkout::SetLoadingBlocker(bool on) {
    if (_loadingBlocker) _loadingBlocker->SetActive(on);
}

// ---- prices ----

std::string Checkout::PriceToString(float price) {
    // The two bytes are the pound sign in UTF-8, so 4.5 shows as "£4.50". Zero and negative
    // amounts show as free.
    if (price > 0) return "\xC2\xA3" + Fixed2(price);
    return "<b>FREE</b>";
}

void Checkout::SetPrices(float productPrice, float shippingPrice) {
    if (_productPrice) _productPrice->SetText(PriceToString(productPrice));
    if (_deliveryPrice) _deliveryPrice->SetText(PriceToString(shippingPrice));
    // GotoPayment requests this same sum, so the total shown and the amount paid have one source.
    // The parts 40 and 5 give 45 for both.
    _lastTotal = productPrice + shippingPrice;
    if (_totalPrice) _totalPrice->SetText(PriceToString(_lastTotal));
}

// ---- opening and closing ----

void Checkout::OpenCheckout() {
    // The view may open the form in the frame its object first wakes, before the engine starts it.
    Start();
    for (auto* field : {_phone.get(), _email.get(), _deliveryPhone.get(), _deliveryEmail.get()})
        if (field) field->Submitted = false;
    if (_scrollView) _scrollView->verticalNormalizedPosition = 1;
    // The summary may wait many frames for the order, so it runs beside the opening and does not
    // hold it up.
    StartCoroutine(ItemSummaryRoutine());
    _active = true;
    Report("open", {{"total", Fixed2(_lastTotal)}});
    // With an animation the toggle update is passed along by name and reaches the form through
    // StartRoutineByName; without one it is called directly. Either way the delivery area ends up
    // matching the toggle.
    if (_panelAnimation) {
        _panelAnimation->AnimateIn(&gameObject(), "UpdateBillingAddressToggle", std::any());
    } else {
        UpdateBillingAddressToggle();
    }
}

void Checkout::CloseCheckout() {
    // Stops the per-frame work in Update. Alerts and the text of the fields are left as they are.
    _active = false;
    if (_panelAnimation) _panelAnimation->AnimateOut();
}

engine::Routine Checkout::ItemSummaryRoutine() {
    // Looks again each frame until the bag holds an order with an arrangement. The code below
    // relies on this and uses both without further tests.
    while (!ShoppingBag::instance || !so::ArrangementOf(ShoppingBag::instance->LastSalesOrder().get()))
        co_await engine::NextFrame();
    // Read after the wait, when the bag exists and its user id, if set, takes the place of the
    // form's own.
    if (_dateTimeDrawer) _dateTimeDrawer->drawer.userId = UserId();
    auto order = ShoppingBag::instance->LastSalesOrder();
    // Points into the order, so the local order has to stay in scope for as long as this is used.
    const auto* got = so::ArrangementOf(order.get());
    DateTimeDrawer::Arrangement arrangement;
    arrangement.DeliveryArea = got->DeliveryArea;
    arrangement.DeliveryItemGroupList = got->DeliveryItemGroupList;
    arrangement.DeliveryPrice = got->DeliveryPrice;
    // Kept for later: CheckDate falls back to it when the bag has no arrangement, and
    // OnDateTimeSelected takes the group id from it.
    _deliveryArrangement = arrangement;
    if (const auto* groups = GroupsOf(&arrangement)) {
        bool hasTruck = false;
        for (const auto& group : *groups)
            hasTruck = hasTruck || group.TransportMethod.value_or("").find("TRUCK") != std::string::npos;
        if (hasTruck && _dateTimeDrawer) _dateTimeDrawer->drawer.SetDeliveryArrangement(arrangement);
    }
    BuildItemSummaries(*order);
    if (_pricingBlock) {
        // Hiding the block, rebuilding the layout and showing it again one frame end later makes
        // it lay itself out afresh around the new rows.
        _pricingBlock->gameObject().SetActive(false);
        ui::LayoutRebuilder::RebuildPending();
        co_await engine::WaitForEndOfFrame();
        // Tested again because the block may have been destroyed while the routine was suspended.
        if (_pricingBlock) _pricingBlock->gameObject().SetActive(true);
    }
}

void Checkout::BuildItemSummaries(const so::SalesOrderGet& order) {
    for (auto* section : {&truck, &parcel}) {
        if (section->title) section->title->gameObject().SetActive(true);
        if (section->list) {
            // Runs from the last child to the first, so the indexes still to come stay right even
            // if a destroyed child leaves the list at once.
            for (int i = section->list->childCount() - 1; i >= 0; --i)
                gameObject().scene().Destroy(section->list->GetChild(i)->gameObject());
        }
        // The starting height that AddItemSummary builds on: each parcel row adds to it, while a
        // truck row replaces the whole size.
        if (section->spacer) section->spacer->SetSizeDelta({section->spacer->sizeDelta().x, -10});
    }
    // Must be emptied along with the rows, or items added by an earlier build would be taken for
    // duplicates and get no row.
    _addedItemSummaries.clear();
    bool anyTruck = false, anyParcel = false;
    const std::string locale = TilkController::instance ? TilkController::instance->Locale() : "en-gb";
    if (const auto* groups = GroupsOf(so::ArrangementOf(&order))) {
        for (const auto& group : *groups) {
            // The flag is set per group, before its items are looked at, so a section shows even
            // if none of its items leads to a row.
            const bool truckKind = IsTruck(group);
            (truckKind ? anyTruck : anyParcel) = true;
            auto* section = SectionOf(*this, truckKind);
            // Each kind has one date label, so with several groups of a kind the last readable
            // window is the one shown.
            if (group.TimeWindow) {
                if (auto frame = TimeFrame::FromTimeWindow(*group.TimeWindow, locale); frame && section->dateLabel)
                    section->dateLabel->SetText(frame->Text());
            }
            if (!group.DeliveryItemList || !order.SalesOrderItemList) continue;
            for (const auto& item : group.DeliveryItemList->DeliveryItems)
                FindMatchingItem(order.SalesOrderItemList->SalesOrderItem, item.SalesOrderItemIdRef.value_or(""),
                                 truckKind, false);
        }
    }
    // The flags decide the visibility of both sections. An order with parcels only hides the
    // truck's title, list, date label and date button, and shows those of the parcel section that
    // exist.
    for (auto [section, any] : {std::pair{&truck, anyTruck}, {&parcel, anyParcel}}) {
        for (engine::Component* part : std::initializer_list<engine::Component*>{
                 section->title.get(), section->list.get(), section->dateLabel.get(), section->dateButton.get()})
            if (part) part->gameObject().SetActive(any);
    }
    if (truck.list && truck.list->childCount() > 0 && truck.dateButton) {
        // Start has already bound this button, and each build binds it again. Clearing first keeps
        // it at one handler, so one tap opens the drawer once.
        truck.dateButton->onClick.Clear();
        engine::Ref<Checkout> self(this);
        truck.dateButton->onClick.Bind(*this, [self] {
            if (self && self->_dateTimeDrawer) self->OpenDateTimeDrawer(self->_dateTimeDrawer->drawer);
        });
    }
    ui::LayoutRebuilder::RebuildPending();
    Report("items", {{"rows", std::to_string(_addedItemSummaries.size())},
                     {"truck", anyTruck ? "yes" : "no"},
                     {"parcel", anyParcel ? "yes" : "no"}});
}

// Looks for the order item that a delivery item refers to, in a tree at most two levels deep. A
// match inside a nested list is reported upwards and gives the parent its row: with parent A
// holding B and C, a reference to C adds A. Only the nested call can return true; at the top level
// rows are added directly and the result is always false.
bool Checkout::FindMatchingItem(const std::vector<so::SalesOrderItemGet>& list, const std::string& ref, bool truckKind,
                                bool isChild) {
    for (const auto& item : list) {
        if (item.SalesOrderItemList) {
            // The nested call has met an item with a list of its own. It gives up on the rest of
            // that list, and the parent gets no row from it.
            if (isChild) {
                Debug::LogError()("Wuh oh! SalesOrderItem with multiple levels of depth found! Check the XML.");
                return false;
            }
            if (FindMatchingItem(item.SalesOrderItemList->SalesOrderItem, ref, truckKind, true))
                AddItemSummary(item, truckKind);
        } else if (item.Id.value_or("") == ref) {
            if (isChild) return true;
            AddItemSummary(item, truckKind);
        }
    }
    return false;
}

void Checkout::AddItemSummary(const so::SalesOrderItemGet& item, bool truckKind) {
    const std::string id = item.Id.value_or("");
    // Several delivery items can lead to the same parent, for example both B and C to A, and the
    // parent should appear once. The id is noted before the product is looked up, so an item
    // without a known product is not tried again either.
    if (std::find(_addedItemSummaries.begin(), _addedItemSummaries.end(), id) != _addedItemSummaries.end()) return;
    _addedItemSummaries.push_back(id);
    const auto& api = WebAPI::Instance().api;
    ProductPtr product;
    if (api) {
        // The order names the product by its GlobalProductId, so the values are searched one by
        // one. Null entries are passed over and the first match ends the search.
        for (const auto& p : api->ProductDictionary().Values()) {
            if (p && p->GlobalProductId == item.ItemNo.value_or("")) {
                product = p;
                break;
            }
        }
    }
    auto* section = SectionOf(*this, truckKind);
    // Without a product there is nothing to show. Leaving here also keeps the spacer from growing
    // for a row that was never made.
    if (!product || !_itemRowTemplate || !section->list) return;
    auto& row = engine::Instantiate(*_itemRowTemplate, section->list.get());
    row.SetActive(true);
    if (auto* rect = dynamic_cast<ui::RectTransform*>(&row.transform())) rect->SetAnchoredPosition({0, 0});
    if (auto* t = ChildText(row, "Name")) t->SetText(product->ProductName);
    if (auto* t = ChildText(row, "Description")) t->SetText(product->ProductTypeName);
    if (auto* t = ChildText(row, "Price")) {
        // This is the catalogue's price for one piece, not multiplied by the quantity that the row
        // shows separately.
        const std::string symbol = ShoppingBag::instance ? ShoppingBag::instance->CurrencySymbol() : std::string();
        t->SetText(symbol + ShoppingBag::PlainNumber(product->Price));
    }
    if (auto* quantity = row.transform().Find("Quantity"); quantity && quantity->childCount() > 0) {
        if (auto* t = quantity->GetChild(0)->gameObject().GetComponent<ui::Text>())
            t->SetText(item.SalesOrderQty.value_or(""));
    }
    if (section->spacer) {
        // The truck spacer gets a fixed size however many rows there are. The parcel spacer grows
        // with each row: from its start at -10, two rows make it twice kParcelRowHeight less 10.
        if (truckKind) {
            section->spacer->SetSizeDelta({10, 10});
        } else {
            glm::vec2 size = section->spacer->sizeDelta();
            section->spacer->SetSizeDelta({size.x, size.y + kParcelRowHeight});
        }
    }
}

// ---- address sets ----

CheckoutInfo& Checkout::BillingAddress() {
    // Copies the fields into the set on each call, so callers see the current text. City, PlaceId
    // and Postcode have no field here and keep what a chosen suggestion gave them. A missing field
    // leaves its old value.
    if (_fullName) billing_.FullName = _fullName->text;
    if (_billingAddress) billing_.BillingAddress = _billingAddress->text;
    if (_email) billing_.EmailAddress = _email->text;
    if (_phone) billing_.PhoneNumber = _phone->text;
    return billing_;
}

CheckoutInfo& Checkout::DeliveryAddress() {
    if (_deliveryFullName) delivery_.FullName = _deliveryFullName->text;
    if (_deliveryAddress) delivery_.BillingAddress = _deliveryAddress->text;
    if (_deliveryEmail) delivery_.EmailAddress = _deliveryEmail->text;
    if (_deliveryPhone) delivery_.PhoneNumber = _deliveryPhone->text;
    // With the toggle on, or missing, the result is the billing set itself, so writing through the
    // reference changes the billing data. The delivery set has been refreshed by then in any case.
    if (!_useAsDeliveryAddress || _useAsDeliveryAddress->isOn) return BillingAddress();
    return delivery_;
}

void Checkout::UpdateShoppingBagPostcode(const std::optional<std::string>& postcode) {
    // No postcode is known until a place's details have arrived, and the bag then keeps the one it
    // has.
    if (!postcode) return;
    std::string trimmed = StringExtensions::TrimWithZeroWidthSpace(*postcode);
    auto* bag = ShoppingBag::instance;
    if (!bag) return;
    const auto* arrangement = so::ArrangementOf(bag->LastSalesOrder().get());
    std::string current =
        arrangement && arrangement->DeliveryArea ? arrangement->DeliveryArea->PostalCode.value_or("") : std::string();
    // A postcode the order already has is not sent again: " AB1 2CD" is trimmed and equals "AB1
    // 2CD". With no order yet the comparison is against empty text, so a first postcode gets
    // through.
    if (trimmed == current) return;
    Report("postcode", {{"to bag", trimmed}});
    bag->SetVerifiedValidPostcode(trimmed);
}

// ---- checks ----

bool Checkout::IsValidPhoneNumber(const std::string& text) {
    // A 0 or 44, then nine or ten digits, each of which may be followed by one space. "01234
    // 567890" passes as 0 plus ten digits. A leading plus, two spaces in a row or a space right
    // after the prefix fails. The pattern is compiled once, on first use.
    static const std::regex kPattern(R"(^(?:0|44)(?:\d\s?){9,10}$)");
    return std::regex_match(text, kPattern);
}

bool Checkout::CheckName(InputFieldCheckout* field, bool force) {
    return CheckFilledIn(field, force, kNameAlert);
}

bool Checkout::CheckAddress(InputFieldCheckout* field, bool force) {
    return CheckFilledIn(field, force, kAddressAlert);
}

bool Checkout::CheckFilledIn(InputFieldCheckout* field, bool force, const std::string& alert) {
    // Until the user has finished the field, or the whole form is being verified, the answer is
    // false without an alert. A false from here therefore does not mean that an alert is showing.
    if (!field || !(field->Submitted || force)) return false;
    // Text of nothing but blanks counts as empty.
    if (HasNonBlank(field->text)) {
        HideAlert(field);
        return true;
    }
    ShowAlert(field, alert);
    return false;
}

bool Checkout::CheckPhoneNumber(InputFieldCheckout* field, bool force) {
    // An empty field is left alone unless forced, so the form does not complain about a number
    // that nobody has begun to type. Unlike the name check, this does not look at Submitted.
    if (!field || !(!field->text.empty() || force)) return false;
    const bool valid = IsValidPhoneNumber(field->text);
    if (auto* image = field->gameObject().GetComponent<ui::Image>()) {
        // The field's picture follows the result on each check, whether or not the alert changes.
        const auto& source = valid ? _roundedFieldImage : _squareFieldImage;
        if (source) image->sprite = source->sprite;
    }
    if (valid) {
        HideAlert(field);
    } else {
        ShowAlert(field, kPhoneAlert);
    }
    return valid;
}

bool Checkout::CheckEmailAddress(InputFieldCheckout* field, bool force) {
    if (!field || !(!field->text.empty() || force)) return false;
    std::string text = field->text;
    // After a removal the search goes on from the same position, because the next character has
    // moved there and may be another zero-width space.
    for (size_t at = text.find(kZeroWidthSpace); at != std::string::npos; at = text.find(kZeroWidthSpace, at))
        text.erase(at, kZeroWidthSpace.size());
    // Assigning the text raises no change event, so this does not call the check again from within
    // the change handler.
    field->text = text;
    if (ChatController::IsValidEmail(text)) {
        HideAlert(field);
        return true;
    }
    ShowAlert(field, kEmailAlert);
    return false;
}

bool Checkout::CheckPrivacyPolicy() {
    // Agreement has to be found: a missing label, parent or toggle counts as not agreed and holds
    // back the order. The alert is a fixed object shown or hidden here and has no entry in
    // _alerts.
    bool on = false;
    if (_privacyLabel) {
        if (auto* parent = _privacyLabel->transform().parent())
            if (auto* toggle = parent->gameObject().GetComponent<ui::Toggle>()) on = toggle->isOn;
    }
    if (_privacyAlert) _privacyAlert->gameObject().SetActive(!on);
    if (!on) Report("alert", {{"field", "privacy"}});
    return on;
}

bool Checkout::CheckDate() const {
    // The order as last read: a suggestion chosen on the form may have moved it to a truck delivery.
    const so::DeliveryArrangementGet* arrangement =
        ShoppingBag::instance ? so::ArrangementOf(ShoppingBag::instance->LastSalesOrder().get()) : nullptr;
    if (!arrangement && _deliveryArrangement) arrangement = &*_deliveryArrangement;
    bool anyGroup = false, anyTruck = false;
    if (const auto* groups = GroupsOf(arrangement)) {
        for (const auto& group : *groups) {
            anyGroup = true;
            anyTruck = anyTruck || IsTruck(group);
        }
    }
    // Only an order known to consist of parcels passes without a date. A parcel group alone gives
    // true; a parcel and a truck group together need a chosen time. An order without groups also
    // goes on to the date test.
    if (anyGroup && !anyTruck) return true;
    // Where there is a drawer its selection alone decides, and the form's truckTimeframe counts
    // only without one.
    if (_dateTimeDrawer) return _dateTimeDrawer->drawer.SelectedDateTime.has_value();
    return truckTimeframe.has_value();
}

bool Checkout::VerifyInput() {
    // The checks are forced, so fields never touched are judged too. The first failure ends the
    // run, which means that one attempt raises at most one new alert. A field that is not set up
    // fails its check.
    if (!CheckName(_fullName.get(), true)) return false;
    if (!CheckAddress(_billingAddress.get(), true)) return false;
    if (!CheckEmailAddress(_email.get(), true)) return false;
    if (!CheckPhoneNumber(_phone.get(), true)) return false;
    if (!CheckPrivacyPolicy()) return false;
    // The toggle on, or missing, means that delivery uses the billing data, so the separate
    // delivery fields are not required. With it off, the company name is required as well.
    if (!_useAsDeliveryAddress || _useAsDeliveryAddress->isOn) return CheckDate();
    if (!CheckName(_companyName.get(), true)) return false;
    if (!CheckName(_deliveryFullName.get(), true)) return false;
    if (!CheckAddress(_deliveryAddress.get(), true)) return false;
    if (!CheckEmailAddress(_deliveryEmail.get(), true)) return false;
    if (!CheckPhoneNumber(_deliveryPhone.get(), true)) return false;
    return CheckDate();
}

void Checkout::ShowAlert(InputFieldCheckout* field, const std::string& message) {
    // One alert per field: as long as one stands, a repeated failure neither adds another nor
    // reports again. HideAlert makes room for the next.
    if (!field || _alerts.contains(field)) return;
    Report("alert", {{"field", FieldName(field)}, {"text", message}});
    if (!_alertTemplate) {
        // The empty entry still marks the field as having an alert, so the failure is reported
        // once. Code that walks the map has to expect null here.
        _alerts[field] = nullptr;
        return;
    }
    if (auto* text = TextOf(field)) text->color = _alertTemplate->color;
    // The message goes into the template before it is copied, so the new alert already carries it.
    if (auto* label = _alertTemplate->gameObject().GetComponentInChildren<ui::Text>(true)) label->SetText(message);
    auto* parent = field->transform().parent();
    auto& alert = engine::Instantiate(_alertTemplate->gameObject(), parent);
    // Puts the alert directly after its field in the layout: a field at index 3 gets its alert at
    // 4, and later siblings move down.
    alert.transform().SetSiblingIndex(field->transform().GetSiblingIndex() + 1);
    alert.transform().SetLocalScale({1, 1, 1});
    alert.SetActive(true);
    // The alert's background picture is kept only for the field object named "Phone"; this depends
    // on the name in the scene.
    if (field->gameObject().name() != "Phone") {
        if (auto* image = alert.GetComponent<ui::Image>()) image->sprite = nullptr;
    }
    _alerts[field] = &alert;
    if (auto* rect = dynamic_cast<ui::RectTransform*>(parent)) ui::LayoutRebuilder::MarkLayoutForRebuild(*rect);
    ui::LayoutRebuilder::RebuildPending();
}

void Checkout::HideAlert(InputFieldCheckout* field) {
    auto it = _alerts.find(field);
    if (it == _alerts.end()) return;
    if (auto* text = TextOf(field)) text->color = _defaultFieldColour;
    if (it->second) {
        // The fade is stored under the alert's address, so its entry has to go before the object
        // does. A later alert at the same address would otherwise find the old entry.
        alertTweens_.erase(it->second.get());
        gameObject().scene().Destroy(*it->second);
    }
    _alerts.erase(it);
}

// ---- handlers ----

void Checkout::OnSubmitName(InputFieldCheckout* field) {
    if (!field) return;
    // Has to be set first, because the unforced check below returns at once for a field not marked
    // as submitted.
    field->Submitted = true;
    CheckName(field, false);
}

void Checkout::OnSubmitAddress(InputFieldCheckout* field) {
    if (!field) return;
    field->Submitted = true;
    CheckAddress(field, false);
}

void Checkout::OnValueChangedEmail(InputFieldCheckout* field) {
    if (!field) return;
    // The check runs on each change, so an alert can appear while the address is half typed. It
    // goes as soon as the text is valid.
    field->Submitted = true;
    CheckEmailAddress(field, false);
}

void Checkout::SelectAddressField(InputFieldCheckout* field) {
    if (!field) return;
    // Clears the earlier choice without an event. An index below zero stands for no choice, and
    // UpdateAddressFromAutocomplete refuses it as well.
    if (field->Predictions) field->Predictions->SetValueWithoutNotify(-1);
    OnSelectField(field);
}

void Checkout::OnSelectField(InputFieldCheckout* field) {
    if (field) field->ActivateInputField();
}

void Checkout::UpdateBillingAddressToggle() {
    if (!_useAsDeliveryAddress) return;
    const bool on = _useAsDeliveryAddress->isOn;
    // This is reached from the toggle, the opening and the animation. Comparing with the state
    // last applied keeps a repeated call from restarting the area's movement.
    if (DelAddressIsBillAddress == on) return;
    DelAddressIsBillAddress = on;
    ExpandDeliveryArea(!on);
}

void Checkout::ViewPrivacyPolicy(std::optional<int> linkUnderTap) {
    // Only the link with index 0 opens the policy. A tap beside the links gives an empty optional,
    // which is unequal to 0 and ends here too.
    if (linkUnderTap != 0) return;
    if (auto* policy = PrivacyPolicy::Instance) policy->ShowPrivacyPolicy(false);
}

void Checkout::GoBack() {
    if (auto* hub = TilkController::instance; hub && hub->FSM) hub->FSM->SwitchState("ShoppingBagView");
}

std::string Checkout::GroupCardDigits(const std::string& text) {
    std::string digits;
    // Old spaces are dropped first, so text that is already grouped comes out the same and a digit
    // inserted in the middle shifts the groups after it.
    for (char c : text)
        if (c != ' ') digits += c;
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        // The space goes before the fifth, ninth and so on, never at the end: "123456789" becomes
        // "1234 5678 9", and "1234" stays as it is.
        if (i > 0 && i % 4 == 0) out += ' ';
        out += digits[i];
    }
    return out;
}

void Checkout::OnValueChangedCreditCard(InputFieldCheckout* field) {
    if (!field || field->text.empty()) return;
    // Four groups of four digits with three spaces make 19 characters, which is the most the field
    // holds. Longer text is cut to that length, and this call does no grouping.
    if (field->text.size() >= 20) {
        Debug::LogError()("Truncating");
        field->TypeText(field->text.substr(0, 19));
        return;
    }
    const std::string typed = field->text;
    std::string grouped = GroupCardDigits(typed);
    const bool inserted = grouped.size() > typed.size();
    // Written back as code does: no change event.
    field->text = grouped;
    const bool added = typed.size() >= _previousCardText.size();
    _previousCardText = grouped;
    (void)(inserted && added);  // the headless field has no caret to move
}

void Checkout::OnSubmitCreditCard(InputFieldCheckout* field) {
    if (field) field->Submitted = !field->text.empty();
}

// ---- delivery area ----

void Checkout::ExpandDeliveryArea(bool expand) {
    if (!_deliveryAddressArea) return;
    const float target = expand ? _deliveryAddressAreaHeight : 0;
    auto& area = *_deliveryAddressArea;
    // Needed for closing as well: the area must stay active while it shrinks, and is switched off
    // only when the movement has ended.
    area.gameObject().SetActive(true);
    // A quick second tap on the toggle may come in mid-movement. Two tweens would then both set
    // the size, so the running one is ended first.
    areaTween_.Kill();
    engine::Tweens::Kill(area);
    // Closing fades the fields while the area shrinks; opening fades them in only after the area
    // has its full height, so they do not appear in a space too small for them.
    if (!expand) FadeDeliveryFields(false);
    engine::Ref<ui::RectTransform> ref(&area);
    engine::Ref<Checkout> self(this);
    // Starts from the present size, so a change of direction does not jump. An area of 300 stopped
    // at 120 opens from 120 to 300. The width stays the same.
    const glm::vec2 from = area.sizeDelta();
    areaTween_ = engine::Tweens::Vector2(
                     [ref](glm::vec2 v) {
                         if (ref) ref->SetSizeDelta(v);
                     },
                     from, {from.x, target}, kAreaSeconds)
                     .SetTarget(area)
                     .OnComplete([self, ref, expand] {
                         if (!self || !ref) return;
                         if (expand) {
                             self->FadeDeliveryFields(true);
                         } else {
                             ref->gameObject().SetActive(false);
                         }
                     });
    Report("delivery area", {{"to", expand ? "open" : "closed"}});
}

void Checkout::FadeAlert(engine::GameObject& alert, bool in) {
    auto* group = alert.GetComponent<ui::CanvasGroup>();
    // An alert's copy may have no canvas group yet. It is added once, and later fades find it.
    if (!group) group = alert.AddComponent<ui::CanvasGroup>();
    // Ends a fade still running on this alert, so that only one tween sets its opacity. The new
    // fade then starts from the opacity reached.
    alertTweens_[&alert].Kill();
    engine::Ref<ui::CanvasGroup> ref(group);
    alertTweens_[&alert] = engine::Tweens::Float(
                               [ref](float a) {
                                   if (ref) ref->alpha = a;
                               },
                               group->alpha, in ? 1.f : 0.f, kFadeSeconds)
                               .SetTarget(*group);
}

void Checkout::FadeDeliveryFields(bool in) {
    if (_deliveryAddressCanvasGroup) {
        areaFadeTween_.Kill();
        engine::Ref<ui::CanvasGroup> group(_deliveryAddressCanvasGroup.get());
        areaFadeTween_ = engine::Tweens::Float(
                             [group](float a) {
                                 if (group) group->alpha = a;
                             },
                             group->alpha, in ? 1.f : 0.f, kFadeSeconds)
                             .SetTarget(*group);
    }
    // An alert is a sibling of its field, so those standing directly in the delivery area are
    // faded here along with the fields. Entries without an object are skipped.
    for (auto& [field, alert] : _alerts) {
        if (!alert || !_deliveryAddressArea) continue;
        if (field->transform().parent() == &_deliveryAddressArea->transform()) FadeAlert(*alert, in);
    }
}

// ---- address lookup ----

void Checkout::OnValueChangedAddress(InputFieldCheckout* field) {
    if (!field) return;
    const std::string text = field->text;
    // The last character deleted: the suggestions shown stay.
    if (!field->LastValue.empty() && WithoutLastCharacter(field->LastValue) == text) {
        field->LastValue = text;
        return;
    }
    // One lookup at a time, shared by both address fields. While one is running, a change is only
    // noted in LastValue and starts no request of its own.
    if (!_autoCompleting) StartCoroutine(AutoCompleteAddress(field));
    field->LastValue = text;
}

std::string Checkout::SuggestionsUrl(const std::string& text) const {
    auto* hub = TilkController::instance;
    std::string address = hub ? hub->PlacesAddress() : std::string();
    std::string key = hub ? hub->GoogleAPIKey() : std::string();
    std::string locale = hub ? hub->Locale() : std::string();
    // The country is the end of the locale: "en-gb" gives "gb". A locale shorter than two
    // characters is used whole, which also covers the empty one without a hub.
    std::string country = locale.size() >= 2 ? locale.substr(locale.size() - 2) : locale;
    return address + "/maps/api/place/autocomplete/json?input=" + platform::UrlEncode(text) +
           "&key=" + platform::UrlEncode(key) + "&types=address&components=country:" + country;
}

std::string Checkout::DetailsUrl(const std::string& placeId) const {
    auto* hub = TilkController::instance;
    std::string address = hub ? hub->PlacesAddress() : std::string();
    std::string key = hub ? hub->GoogleAPIKey() : std::string();
    // Asks for the address parts alone, which is all that FindPostalCode reads from the answer.
    return address + "/maps/api/place/details/json?placeid=" + platform::UrlEncode(placeId) +
           "&key=" + platform::UrlEncode(key) + "&fields=address_component";
}

engine::Routine Checkout::AutoCompleteAddress(engine::Ref<InputFieldCheckout> field) {
    if (!field) co_return;
    // The text is fixed at the start and serves as request and cache key, even if the user types
    // on during the waits.
    const std::string text = field->text;
    // Two characters or fewer are not looked up, and a list still open is closed. A request can go
    // out from the third character on.
    if (ShoppingBag::CharacterCount(text) <= 2) {
        if (field->Predictions) HideAddressPredictions(field->Predictions.get());
        co_return;
    }
    // Set before the first wait, so another change in the same frame starts no second lookup. Each
    // way out from here has to clear it again, or suggestions would stop for good; several exits
    // do so through SetAutoCompleteAddressPredictions.
    _autoCompleting = true;
    co_await engine::WaitForEndOfFrame();
    // The field may have been destroyed during the wait, which is why the routine holds a
    // reference and not a plain pointer.
    if (!field) {
        _autoCompleting = false;
        co_return;
    }
    // Text looked up before needs no request: its suggestions are shown again from the cache.
    if (auto it = _autocompleteCache.find(text); it != _autocompleteCache.end()) {
        SetAutoCompleteAddressPredictions(field.get(), it->second);
        co_return;
    }
    // If the text without its last character had one suggestion or none, more typing is not
    // expected to find others, so that result is reused. It is also stored under the longer text,
    // which lets the next character reuse it in turn: "Baker Str" with one hit serves "Baker Stre"
    // and then "Baker Stree".
    std::string shorter = WithoutLastCharacter(text);
    if (auto it = _autocompleteCache.find(shorter);
        it != _autocompleteCache.end() && it->second && it->second->predictions.size() <= 1) {
        _autocompleteCache[text] = it->second;
        SetAutoCompleteAddressPredictions(field.get(), it->second);
        co_return;
    }
    auto& client = WebAPI::Instance().apie;
    if (!client) {
        _autoCompleting = false;
        co_return;
    }
    ++suggestionRequests;
    Report("lookup", {{"length", std::to_string(ShoppingBag::CharacterCount(text))}});
    engine::Ref<Checkout> self(this);
    auto answered = std::make_shared<bool>(false);
    auto request = client->Apicall<AutoCompletePredictions>(
        SuggestionsUrl(text), [self, field, text, answered](std::shared_ptr<AutoCompletePredictions> found) {
            *answered = true;
            if (!self) return;
            // A failed answer is not cached, so the same text can be asked for again later.
            if (!found) {
                self->_autoCompleting = false;
                self->Report("suggestions", {{"count", "none"}});
                return;
            }
            // Stored even if the field is gone by now, since the answer holds for the text and can
            // serve the other address field.
            if (!self->_autocompleteCache.contains(text)) self->_autocompleteCache[text] = found;
            if (field) {
                self->SetAutoCompleteAddressPredictions(field.get(), found);
            } else {
                self->_autoCompleting = false;
            }
        });
    // A request that ends without any answer reports nothing to its caller: the mark is cleared here.
    while (request && !platform::IsDone(request->State())) co_await engine::NextFrame();
    // The flag shows whether the callback ran. If it did, it has already cleared the mark, and a
    // newer lookup may have set it again; clearing it here would then let a further one start
    // beside it.
    if (request && (!request->Response() || request->State() == platform::HttpState::Aborted) && !*answered) {
        _autoCompleting = false;
        Report("suggestions", {{"count", "none"}});
    }
}

void Checkout::SetAutoCompleteAddressPredictions(InputFieldCheckout* field,
                                                 std::shared_ptr<AutoCompletePredictions> found) {
    // Comes before the tests, so that a missing field or answer also frees the way for the next
    // lookup.
    _autoCompleting = false;
    if (!field || !found) return;
    std::vector<std::string> texts;
    for (const auto& p : found->predictions) texts.push_back(p.BuildPredictionText());
    // Kept beside the options and in the same order, so the index of a chosen option also finds
    // its prediction with the place id.
    field->shownPredictions = found;
    if (auto* dropdown = field->Predictions.get()) {
        dropdown->ClearOptions();
        dropdown->AddOptions(texts);
        // Filling the list must not count as a choice, so the value is reset without an event.
        dropdown->SetValueWithoutNotify(-1);
        // An open list is closed first and opened again only if there is something to show, so it
        // appears with the new options and an empty result leaves it closed.
        HideAddressPredictions(dropdown);
        if (!texts.empty()) ShowAddressPredictions(dropdown);
    }
    // Gives the input back to the field after the list has opened, so the user can go on typing.
    field->ActivateInputField();
    Report("suggestions", {{"field", FieldName(field)}, {"count", std::to_string(texts.size())}});
}

void Checkout::HideAddressPredictions(ui::Dropdown* dropdown) {
    if (!dropdown || !dropdown->IsExpanded()) return;
    dropdown->Hide();
    engine::Ref<ui::Dropdown> ref(dropdown);
    engine::Ref<Checkout> self(this);
    // The blocker is looked up when the delay ends, so the one removed is whatever the dropdown
    // has at that moment, even if its list has been opened again in between.
    engine::Tweens::DelayedCall(kBlockerSeconds, [self, ref] {
        if (self) self->RemoveDropdownBlocker(ref);
    });
}

void Checkout::RemoveDropdownBlocker(engine::Ref<ui::Dropdown> dropdown) {
    auto* blocker = dropdown ? dropdown->Blocker() : nullptr;
    if (!blocker) {
        Debug::LogWarning()("DIDN'T FIND BLOCKER");
        return;
    }
    gameObject().scene().Destroy(*blocker);
}

void Checkout::ShowAddressPredictions(ui::Dropdown* dropdown) {
    if (!dropdown) return;
    dropdown->Show();
    // The list is asked for after Show, and its scrollbar is removed at each opening.
    if (auto* list = dropdown->List()) {
        if (auto* bar = list->transform().Find("Scrollbar")) gameObject().scene().Destroy(bar->gameObject());
    }
}

void Checkout::UpdateAddressFromAutocomplete(InputFieldCheckout* field, int index) {
    if (!field || index < 0 || !field->Predictions) return;
    auto* dropdown = field->Predictions.get();
    // Guards against an index that no longer fits, as the options may have been replaced since the
    // list was shown.
    if (index >= static_cast<int>(dropdown->options.size())) return;
    // The option text carries markup for the list, and the field needs it plain: "<b>10 High
    // Street</b><size=20><#A8A8A8> London, UK" becomes "10 High Street London, UK". Assigning it
    // raises no change event, so no new lookup starts.
    field->text = RemoveTags(dropdown->options[index].text);
    const bool billingField = field == _billingAddress.get();
    // For the delivery field this can still be the billing set, as DeliveryAddress returns that
    // one while the toggle is on.
    CheckoutInfo& set = billingField ? billing_ : DeliveryAddress();
    CheckoutInfo* setPtr = &set;
    const AutoCompletePrediction* chosen = nullptr;
    // Without a matching prediction the field still gets its text, but city and place id stay as
    // they were.
    if (field->shownPredictions && index < static_cast<int>(field->shownPredictions->predictions.size()))
        chosen = &field->shownPredictions->predictions[index];
    if (chosen) {
        set.City = chosen->City();
        set.PlaceId = chosen->place_id;
    }
    HideAddressPredictions(dropdown);
    Report("chosen", {{"field", FieldName(field)}, {"text", field->text}, {"city", set.City.value_or("")}});
    if (!set.PlaceId || set.PlaceId->empty()) return;
    engine::Ref<Checkout> self(this);
    // The pointer leads to a member of the form, so it is valid only as long as the form is. The
    // callback tests the form before using it.
    GetPlaceDetails(*set.PlaceId, [self, setPtr](const std::string& postcode) {
        if (!self) return;
        setPtr->Postcode = postcode;
        // What counts is the delivery set at the time of the answer, not the set just filled. A
        // billing address chosen while delivery is separate therefore does not put its own
        // postcode into the bag.
        self->UpdateShoppingBagPostcode(self->DeliveryAddress().Postcode);
    });
}

void Checkout::GetPlaceDetails(const std::string& placeId, std::function<void(const std::string&)> onPostalCode) {
    auto& client = WebAPI::Instance().apie;
    // Without a client the callback is not called, and the set keeps its former postcode.
    if (!client) return;
    ++detailRequests;
    engine::Ref<Checkout> self(this);
    client->Apicall<PlaceDetails>(DetailsUrl(placeId), [self, onPostalCode](std::shared_ptr<PlaceDetails> details) {
        if (!self) return;
        auto found = FindPostalCode(details.get());
        if (!found) {
            self->Report("details", {{"postcode", "none"}});
            return;
        }
        // A partial code is not enough for a delivery, so it goes into the bag's postcode bar for
        // the user to complete. The callback is not called, and the address set keeps its former
        // postcode.
        if (found->partial) {
            self->Report("details", {{"postcode", "partial"}});
            if (auto* bag = ShoppingBag::instance) {
                bag->EnablePostCodeBar();
                bag->SetInputtedPostcodeText(found->longName);
            }
            return;
        }
        self->Report("details", {{"postcode", found->longName}});
        onPostalCode(found->longName);
    });
}

// ---- order placement ----

so::Postal Checkout::CreatePostalFromCheckoutInfo(const CheckoutInfo& info) {
    so::Postal postal;
    postal.AddressLine1 = info.BillingAddress;
    postal.City = info.City;
    // The form has one field for the whole name, so the full text is sent as first name and again
    // as last name.
    postal.FirstName = info.FullName;
    postal.LastName = info.FullName;
    postal.PostalCode = info.Postcode;
    return postal;
}

void Checkout::ShowDrawerError(std::function<void()> tryAgain, const std::optional<std::string>& message) {
    // The report names the general text when there is no message, while the drawer is given the
    // empty optional itself.
    Report("drawer", {{"text", message.value_or(ErrorDrawer::kGeneralError)}});
    if (_errorDrawer) _errorDrawer->ShowError(std::move(tryAgain), message);
}

void Checkout::CompleteAddressAndPlaceOrder() {
    if (!VerifyInput()) return;
    SetLoadingBlocker(true);
    // These are copies, not references. Both calls may return the same set, and typing during the
    // service calls must not change what is sent.
    const CheckoutInfo billingSet = BillingAddress();
    const CheckoutInfo deliverySet = DeliveryAddress();
    so::Postal billingPostal = CreatePostalFromCheckoutInfo(billingSet);
    so::Postal deliveryPostal = CreatePostalFromCheckoutInfo(deliverySet);

    const so::DeliveryArrangementGet* arrangement =
        ShoppingBag::instance ? so::ArrangementOf(ShoppingBag::instance->LastSalesOrder().get()) : nullptr;
    std::optional<std::string> orderPostcode;
    if (arrangement && arrangement->DeliveryArea) orderPostcode = arrangement->DeliveryArea->PostalCode;
    // The delivery was arranged and priced for the order's postcode, so the address has to have
    // the same one. A missing code on either side also counts as a mismatch, for example when the
    // address was typed without choosing a suggestion. Blanks at the ends do not matter.
    if (!deliverySet.Postcode || !orderPostcode ||
        StringExtensions::TrimWithZeroWidthSpace(*deliverySet.Postcode) !=
            StringExtensions::TrimWithZeroWidthSpace(*orderPostcode)) {
        engine::Ref<Checkout> self(this);
        ShowDrawerError(
            [self] {
                // Trying again unchanged would only fail the same way, so the button just closes
                // the drawer and lets the user correct the address.
                if (self && self->_errorDrawer) self->_errorDrawer->Hide();
            },
            std::string(kPostcodeMismatch));
        // This way out never reaches the end of the step list, so the blocker has to be lifted
        // here.
        SetLoadingBlocker(false);
        return;
    }

    // The billing and delivery records are different types with the same member names, hence the
    // generic parameter. The one phone number is entered as both mobile and phone.
    auto address = [](const char* type, const CheckoutInfo& set, const so::Postal& postal, auto& record) {
        record.AddressType = type;
        record.Email = so::Email{set.EmailAddress};
        record.Mobile = so::Mobile{set.PhoneNumber};
        record.Phone = so::Phone{set.PhoneNumber};
        record.Postal = postal;
    };
    struct Context {
        so::BillingAddress billing;
        so::DeliveryAddress delivery;
        int addressStatus = 0;
        std::string addressMessage;
        std::shared_ptr<so::ErrorListCustomerService> addressErrors;
        int orderStatus = 0;
        std::string orderMessage;
        std::shared_ptr<so::ErrorList> orderErrors;
        bool addressFailed = false;
        std::string paymentSessionToken;
    };
    // The steps run on after this function has returned, so what they share lives on the heap and
    // is held by each of them.
    auto context = std::make_shared<Context>();
    address("HOME", billingSet, billingPostal, context->billing);
    address("SHIPPING", deliverySet, deliveryPostal, context->delivery);

    // Held by the steps: a market change may replace the client while they run.
    std::shared_ptr<SalesOrderService> service = WebAPI::Instance().salesOrderService;
    const std::string user = UserId();
    engine::Ref<Checkout> self(this);
    auto list = std::make_shared<SyncList>();
    // Builds the error callback for one address step: it stores the error, notes that an address
    // failed and then ends the step. The note tells the final handler which of the two error lists
    // to read.
    auto addressFailure = [context](SyncList::Done done) {
        return [context, done](
                   const SalesOrderService::Tuple<int, std::string, std::shared_ptr<so::ErrorListCustomerService>>& e) {
            context->addressStatus = e.Value1;
            context->addressMessage = e.Value2;
            context->addressErrors = e.Value3;
            context->addressFailed = true;
            done(false);
        };
    };
    auto orderFailure = [context](SyncList::Done done) {
        return [context, done](const SalesOrderService::Error& e) {
            context->orderStatus = e.Value1;
            context->orderMessage = e.Value2;
            context->orderErrors = e.Value3;
            context->addressFailed = false;
            done(false);
        };
    };
    auto call = [self](const char* name) {
        if (self) self->Report("call", {{"name", name}});
    };
    // The order of adding matters: both addresses come before the order is moved to processing,
    // and the payment token comes last. Each step has to call done on every path, including the
    // one without a service, or the list would never finish and the blocker would stay up.
    list->Add([=](SyncList::Done done) {
        call("billing address");
        if (!service) return done(false);
        service->PutBillingAddress(
            user, context->billing, [done] { done(true); }, addressFailure(done));
    });
    list->Add([=](SyncList::Done done) {
        call("delivery address");
        if (!service) return done(false);
        service->PutDeliveryAddress(
            user, context->delivery, [done] { done(true); }, addressFailure(done));
    });
    list->Add([=](SyncList::Done done) {
        call("state");
        if (!service) return done(false);
        service->PutSalesOrderToProcessing(
            user, [done] { done(true); }, orderFailure(done));
    });
    list->Add([=](SyncList::Done done) {
        call("payment group");
        if (!service) return done(false);
        service->PostPaymentGroupUnknown(
            user,
            [context, done](std::shared_ptr<so::PaymentGroupResponse> answer) {
                // Without a token there is no checkout id to pay with: a failed step with no error list.
                if (!answer || !answer->PaymentToken || answer->PaymentToken->SessionToken.value_or("").empty()) {
                    // With no list to read, the final handler leaves the message empty and the
                    // drawer shows its general text.
                    context->orderErrors = nullptr;
                    context->addressFailed = false;
                    done(false);
                    return;
                }
                context->paymentSessionToken = *answer->PaymentToken->SessionToken;
                done(true);
            },
            orderFailure(done));
    });
    list->Execute([self, context](bool ok) {
        if (!self) return;
        // Lifted before the result is looked at, so success and failure both give the form back.
        self->SetLoadingBlocker(false);
        if (ok) {
            Debug::Log()("everything succeeded");
            self->Report("order", {{"result", "ready"}});
            self->GotoPayment(context->paymentSessionToken);
            return;
        }
        Debug::LogWarning()("everything failed omg");
        self->Report("order", {{"result", "failed"}});
        std::optional<std::string> message;
        // The two lists have different types, and the conditional needs one common type, so both
        // are cast to their base. A null list stays null and is tested below.
        const so::BaseErrorList* errors = context->addressFailed
                                              ? static_cast<const so::BaseErrorList*>(context->addressErrors.get())
                                              : static_cast<const so::BaseErrorList*>(context->orderErrors.get());
        if (errors && !errors->Error.empty()) message = errors->GetConcatenatedErrorMessage();
        self->ShowDrawerError(
            [self] {
                // Another try starts the placing from the beginning and does not resume at the
                // step that failed.
                if (self) self->PlaceOrder();
            },
            message);
    });
}

void Checkout::GotoPayment(const std::string& paymentSessionToken) {
    Debug::Log()("== Pay start");
    std::string currency;
    if (auto* bag = ShoppingBag::instance) currency = bag->GetCurrencyCode().value_or("");
    // Has to come before the request: OnPaymentStatus lifts the block again once a payment result
    // arrives, which could otherwise happen before it was set.
    if (auto* scan = ScanningController::instance) scan->BlockAR(SCANBLOCK::BLOCK);
    Report("block AR", {{"to", "BLOCK"}});
    CheckoutController::Instance()->RequestPayment(_lastTotal, currency, paymentSessionToken);
}

void Checkout::OnPaymentStatus(CHECKOUTSTATUS status, const std::string& value) {
    // The checkout id is the payment session's token.
    Debug::Log()(std::string(NameOf(status)) + " " +
                 (status == CHECKOUTSTATUS::CHECKOUTID ? std::string(kNotShown) : value));
    // Other statuses are steps on the way and are only logged. They leave the AR block in place.
    if (status != CHECKOUTSTATUS::PAYMENT) return;
    // Only the exact text "TRUE" counts as paid and leads to the receipt. With any other value the
    // form stays open for another attempt.
    if (value == "TRUE") {
        if (auto* hub = TilkController::instance; hub && hub->FSM) hub->FSM->SwitchState("ReceiptView");
        Report("paid", {});
    }
    // Runs for a paid and an unpaid result alike, as the counterpart of the block set in
    // GotoPayment.
    if (auto* scan = ScanningController::instance) scan->BlockAR(SCANBLOCK::UNBLOCK);
    Report("block AR", {{"to", "UNBLOCK"}});
}

// ---- truck time window ----

void Checkout::OpenDateTimeDrawer(DateTimeDrawer& drawer) {
    // The app's language and the market's currency as they are now: a market change alters both.
    if (auto* hub = TilkController::instance) {
        drawer.locale = hub->Locale();
        const auto& api = WebAPI::Instance().api;
        // Without an API, settings or an entry for its locale, the drawer keeps the currency
        // symbol it had.
        auto settings = api ? api->Settings() : nullptr;
        if (const Locale* market = settings ? settings->GetSettingLocale(api->ApiLocale()) : nullptr)
            drawer.currencySymbol = market->CurrencySymbol;
    }
    // Assigned before the drawer opens, so no selection is missed. It replaces the former handler,
    // so opening the drawer again does not report a choice twice.
    drawer.OnDateTimeSelected = [this](const std::optional<TimeFrame>& frame) { OnDateTimeSelected(frame); };
    drawer.ToggleDateTimeDrawer(true);
    Report("drawer open", {});
}

void Checkout::OnDateTimeSelected(const std::optional<TimeFrame>& frame) {
    // Leaves if nothing has changed: both empty, or both set and equal. The same window chosen
    // twice is therefore sent once, while going from none to a window, or back, goes on.
    if (frame.has_value() == truckTimeframe.has_value() && (!frame || *frame == *truckTimeframe)) return;
    truckTimeframe = frame;
    truckDateText = frame ? frame->Text() : "Date";
    if (truck.dateButton) {
        if (auto* text = ChildText(truck.dateButton->gameObject(), "Date")) text->SetText(truckDateText);
    }
    Report("time window", {{"text", truckDateText}});
    // Taking back a choice only resets the label to "Date"; nothing is sent to the service for it.
    if (!frame || !putTimeWindow) return;
    std::string groupId;
    if (_deliveryArrangement && _deliveryArrangement->DeliveryItemGroupList &&
        !_deliveryArrangement->DeliveryItemGroupList->DeliveryItemGroups.empty())
        groupId = _deliveryArrangement->DeliveryItemGroupList->DeliveryItemGroups.front().Id.value_or("");
    TimeWindowPut put{frame->Id, frame->From.ToIso(), frame->To.ToIso()};
    const std::string text = frame->Text();
    std::string user =
        ShoppingBag::instance && ShoppingBag::instance->UserID() ? *ShoppingBag::instance->UserID() : userId;
    // The choice is already shown and stored by now. A failure is only logged and does not undo
    // it.
    putTimeWindow(user, groupId, put, [this, text, groupId](const std::string& error) {
        if (logWarning)
            logWarning("Checkout: error putting delivery time window '" + text + "' to deliverygroupId " + groupId +
                       " " + error);
    });
}

void Checkout::UseSalesOrderService(SalesOrderService& service, DateTimeDrawer& drawer) {
    // The drawer and the form work through plain functions and need not know the service's types.
    // The adapter unpacks the shared list for the drawer and drops the error's details, as the
    // drawer is only told that the fetch failed.
    drawer.fetch = [&service](const std::string& user, int group, int fromDay, int toDay,
                              std::function<void(const DateTimeDrawer::WindowList&)> done,
                              std::function<void()> failed) {
        service.GetDeliveryTimeWindows(
            user, group, fromDay, toDay,
            [done, failed](std::shared_ptr<DateTimeDrawer::WindowList> list) {
                // An answer without a list keeps the windows shown.
                if (list)
                    done(*list);
                else
                    failed();
            },
            [failed](const SalesOrderService::Error&) { failed(); });
    };
    putTimeWindow = [&service](const std::string& user, const std::string& group, const TimeWindowPut& put,
                               std::function<void(const std::string&)> failed) {
        service.PutDeliveryTimeWindow(
            user, group, put, [] {},
            [failed](const SalesOrderService::Error& error) {
                // Joins status and message into the one text that the warning prints: 404 and "Not
                // found" become "404 Not found".
                failed(std::to_string(error.Value1) + " " + error.Value2);
            });
    };
    // A log function set earlier is kept; this default only fills the gap.
    if (logWarning == nullptr) logWarning = [](const std::string& text) { Debug::LogWarning()(text); };
}

}  // namespace zelto
