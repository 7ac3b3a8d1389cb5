#pragma once

// The checkout screen of the bag: a scrolling form with the billing name, address, e-mail and mobile, an
// optional delivery address of its own (the toggle "use as delivery address" on means billing is
// delivery), the privacy consent, the order's items by delivery kind (truck or parcel) with their dates,
// the truck time window (its drawer), the prices, address suggestions for both address fields, and the
// order placement that ends in the native payment screen. The texts and checks are the United
// Kingdom's. Main thread; the services' answers arrive through the hub's action queue.

#include "core/AnimationAndSound.h"
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Routine.h"
#include "engine/Tween.h"
#include "shop/AddressPredictions.h"
#include "shop/CheckoutController.h"
#include "shop/DateTimeDrawer.h"
#include "shop/InputFieldCheckout.h"
#include "shop/SalesOrderRecords.h"
#include "ui/Button.h"
#include "ui/CanvasGroup.h"
#include "ui/Image.h"
#include "ui/RectTransform.h"
#include "ui/ScrollRect.h"
#include "ui/Text.h"
#include "ui/Toggle.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zelto {

class DateTimeDrawerPanel;
class ErrorDrawer;
class SalesOrderService;
class ShoppingBag;

// The contact and address data of one address set.
struct CheckoutInfo {
    std::string FullName;
    std::string BillingAddress;  // the address line; the same name in both sets
    std::string PhoneNumber;
    std::string EmailAddress;
    std::optional<std::string> City;      // of the chosen suggestion
    std::optional<std::string> Postcode;  // found for the chosen suggestion
    std::optional<std::string> PlaceId;
};

class Checkout : public engine::Behaviour, public INamedRoutines {
    ENGINE_COMPONENT(Checkout)

public:
    using TimeWindowPut = Api::Ecommerce::SalesOrder::DeliveryTimeWindowPut;
    // Sends a chosen window for a group; calls back with an error text on failure.
    using PutTimeWindow = std::function<void(const std::string& userId, const std::string& groupId,
                                             const TimeWindowPut& put, std::function<void(const std::string&)> failed)>;
    using Fields = std::vector<std::pair<std::string, std::string>>;

    static constexpr const char* kNameAlert = "Please enter a valid name";
    static constexpr const char* kAddressAlert = "Please enter your address.";
    static constexpr const char* kPhoneAlert =
        "Please enter a valid mobile phone number by removing any spaces or special characters e.g. '+' from your "
        "mobile number.";
    static constexpr const char* kEmailAlert = "Please enter a valid email address.";
    static constexpr const char* kPostcodeMismatch = "Postal code does not match the Delivery address Postal code";
    static constexpr float kToggleLabelMaxWidth = 390;
    static constexpr double kAreaSeconds = 0.35;
    static constexpr double kFadeSeconds = 0.2;
    static constexpr double kBlockerSeconds = 0.5;
    static constexpr float kParcelRowHeight = 173;

    // What the checkout does, for the trace: alerts, calls, drawer texts, look-ups. Never a token.
    static inline engine::Event<void(const std::string& event, const Fields& fields)> OnReport;

    // ---- screen settings ----
    engine::Ref<InputFieldCheckout> _fullName, _billingAddress, _phone, _email, _companyName, _deliveryFullName,
        _deliveryAddress, _deliveryPhone, _deliveryEmail;
    engine::Ref<ui::Toggle> _useAsDeliveryAddress;
    engine::Ref<ui::Text> _useAsDeliveryLabel;
    engine::Ref<ui::RectTransform> _deliveryAddressArea;
    engine::Ref<ui::CanvasGroup> _deliveryAddressCanvasGroup;
    engine::Ref<ui::Text> _privacyLabel;  // its parent holds the privacy toggle
    engine::Ref<ui::Text> _privacyAlert;
    struct DeliverySection {
        engine::Ref<ui::Text> title;
        engine::Ref<engine::Transform> list;
        engine::Ref<ui::Text> dateLabel;
        engine::Ref<ui::Button> dateButton;
        engine::Ref<ui::RectTransform> spacer;
    };
    DeliverySection truck, parcel;
    engine::Ref<ui::RectTransform> _pricingBlock;
    engine::Ref<ui::Text> _productPrice, _deliveryPrice, _totalPrice;
    engine::Ref<ui::Image> _alertTemplate;  // with a child text
    engine::Ref<engine::GameObject> _itemRowTemplate;
    engine::Ref<engine::GameObject> _loadingBlocker;
    engine::Ref<ui::ScrollRect> _scrollView;
    engine::Ref<ui::RectTransform> _viewport;
    engine::Ref<ui::Image> _roundedFieldImage, _squareFieldImage;
    engine::Ref<ErrorDrawer> _errorDrawer;
    engine::Ref<DateTimeDrawerPanel> _dateTimeDrawer;
    engine::Ref<AnimationAndSound> _panelAnimation;
    engine::Ref<InputFieldCheckout> _creditCard;  // none on this screen unless set

    // ---- working state ----
    float ProductsCost = 0;
    float ShippingCost = 0;
    std::map<const InputFieldCheckout*, engine::Ref<engine::GameObject>> _alerts;
    std::vector<std::string> _addedItemSummaries;
    std::optional<DateTimeDrawer::Arrangement> _deliveryArrangement;
    float _deliveryAddressAreaHeight = 0;
    std::optional<bool> DelAddressIsBillAddress;  // none until the toggle was first applied
    float _lastTotal = 0;
    glm::vec4 _defaultFieldColour{0, 0, 0, 1};
    bool _active = false;
    std::optional<TimeFrame> truckTimeframe;
    std::string truckDateText = "Date";  // the truck date button's child "Date"
    std::string userId;                  // the bag's, where no bag is in the scene
    PutTimeWindow putTimeWindow;
    std::function<void(const std::string&)> logWarning;
    std::string _previousCardText;

    // Address lookup.
    std::map<std::string, std::shared_ptr<AutoCompletePredictions>> _autocompleteCache;
    bool _autoCompleting = false;
    // Requests sent, for the trace and tests: "suggestions" or "details".
    int suggestionRequests = 0, detailRequests = 0;

    void Start() override;
    void Update() override;
    bool StartRoutineByName(std::string_view name, const std::any& param) override;

    // ---- prices ----
    template <class Bag>
    void CopyPricingFromShoppingBag(const Bag& bag) {
        ProductsCost = bag.ProductsCost();
        ShippingCost = bag.ShippingCost();
        SetPrices(ProductsCost, ShippingCost);
    }
    void SetPrices(float productPrice, float shippingPrice);
    static std::string PriceToString(float price);

    // ---- opening ----
    void OpenCheckout();
    void CloseCheckout();
    engine::Routine ItemSummaryRoutine();
    void BuildItemSummaries(const Api::Ecommerce::SalesOrder::SalesOrderGet& order);
    bool FindMatchingItem(const std::vector<Api::Ecommerce::SalesOrder::SalesOrderItemGet>& list,
                          const std::string& ref, bool truckKind, bool isChild);
    void AddItemSummary(const Api::Ecommerce::SalesOrder::SalesOrderItemGet& item, bool truckKind);

    // ---- address sets ----
    CheckoutInfo& BillingAddress();
    CheckoutInfo& DeliveryAddress();
    CheckoutInfo& GetDeliveryAddress() { return DeliveryAddress(); }
    void UpdateShoppingBagPostcode(const std::optional<std::string>& postcode);

    // ---- checks ----
    static bool IsValidPhoneNumber(const std::string& text);
    bool CheckName(InputFieldCheckout* field, bool force);
    bool CheckAddress(InputFieldCheckout* field, bool force);
    bool CheckPhoneNumber(InputFieldCheckout* field, bool force);
    bool CheckEmailAddress(InputFieldCheckout* field, bool force);
    bool CheckPrivacyPolicy();
    bool CheckDate() const;
    bool VerifyInput();
    void ShowAlert(InputFieldCheckout* field, const std::string& message);
    void HideAlert(InputFieldCheckout* field);

    // ---- handlers ----
    void OnSubmitName(InputFieldCheckout* field);
    void OnSubmitAddress(InputFieldCheckout* field);
    void OnSubmitPhoneNumber(InputFieldCheckout* field) { CheckPhoneNumber(field, false); }
    void OnValueChangedPhoneNumber(InputFieldCheckout* field) { CheckPhoneNumber(field, false); }
    void OnSubmitEmailAddress(InputFieldCheckout* field) { CheckEmailAddress(field, false); }
    void OnValueChangedEmail(InputFieldCheckout* field);
    void OnValueChangedPrivacyPolicy() { CheckPrivacyPolicy(); }
    void SelectAddressField(InputFieldCheckout* field);
    void OnSelectField(InputFieldCheckout* field);
    void UpdateBillingAddressToggle();
    void ViewPrivacyPolicy(std::optional<int> linkUnderTap);
    void GoBack();
    void PlaceOrder() { CompleteAddressAndPlaceOrder(); }
    void OnSubmitCreditCard(InputFieldCheckout* field);
    void OnValueChangedCreditCard(InputFieldCheckout* field);
    // The card text grouped by four, and how far the caret moves.
    static std::string GroupCardDigits(const std::string& text);

    // ---- delivery area ----
    void ExpandDeliveryArea(bool expand);
    void FadeDeliveryFields(bool in);

    // ---- address lookup ----
    void OnValueChangedAddress(InputFieldCheckout* field);
    engine::Routine AutoCompleteAddress(engine::Ref<InputFieldCheckout> field);
    void SetAutoCompleteAddressPredictions(InputFieldCheckout* field, std::shared_ptr<AutoCompletePredictions> found);
    void HideAddressPredictions(ui::Dropdown* dropdown);
    void ShowAddressPredictions(ui::Dropdown* dropdown);
    void RemoveDropdownBlocker(engine::Ref<ui::Dropdown> dropdown);
    void UpdateAddressFromAutocomplete(InputFieldCheckout* field, int index);
    void GetPlaceDetails(const std::string& placeId, std::function<void(const std::string&)> onPostalCode);
    std::string SuggestionsUrl(const std::string& text) const;
    std::string DetailsUrl(const std::string& placeId) const;

    // ---- order placement ----
    void CompleteAddressAndPlaceOrder();
    static Api::Ecommerce::SalesOrder::Postal CreatePostalFromCheckoutInfo(const CheckoutInfo& info);
    void GotoPayment(const std::string& paymentSessionToken);
    void OnPaymentStatus(CHECKOUTSTATUS status, const std::string& value);

    // ---- truck time window ----
    void OpenDateTimeDrawer(DateTimeDrawer& drawer);
    void OnDateTimeSelected(const std::optional<TimeFrame>& frame);
    // The drawer's fetch and this checkout's put go to the sales-order client, which outlives both.
    void UseSalesOrderService(SalesOrderService& service, DateTimeDrawer& drawer);

private:
    void Report(const std::string& event, Fields fields = {});
    std::string UserId() const;
    void SetLoadingBlocker(bool on);
    void ShowDrawerError(std::function<void()> tryAgain, const std::optional<std::string>& message);
    void FadeAlert(engine::GameObject& alert, bool in);
    // A field that must not be blank, checked once submitted (or when forced).
    bool CheckFilledIn(InputFieldCheckout* field, bool force, const std::string& alert);
    static std::string FieldName(const InputFieldCheckout* field);
    static DeliverySection* SectionOf(Checkout& self, bool truckKind) { return truckKind ? &self.truck : &self.parcel; }

    CheckoutInfo billing_, delivery_;
    engine::Tween areaTween_, areaFadeTween_;
    std::map<const engine::GameObject*, engine::Tween> alertTweens_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
    bool started_ = false;
};

}  // namespace zelto
