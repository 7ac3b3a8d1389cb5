#pragma once

// The shopping bag on the hub's bag object: the user's cart held as the open order of the retailer's
// sales-order service. It opens (or restores) the sales-order session once the market settings have
// loaded, in every market; adds, changes and removes lines; reloads the order and rebuilds the bag screen
// from it (rows, empty state, amounts, the title and the badges of the live view's buttons); keeps the
// session across starts for 30 minutes (the stored value "SalesOrderUserId" + back end); and hands over
// to the checkout once the order can be delivered. Main thread; the service's answers arrive through the
// hub's action queue.

#include "catalogue/ApiEcommerceBase.h"
#include "catalogue/ProductModel.h"
#include "core/Debug.h"
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/GameObject.h"
#include "engine/Routine.h"
#include "shop/SalesOrderRecords.h"
#include "engine/Tween.h"
#include "ui/CanvasGroup.h"
#include "ui/Image.h"
#include "ui/InputField.h"
#include "ui/LayoutGroup.h"
#include "ui/RectTransform.h"
#include "ui/Text.h"

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zelto {

class AnimationAndSound;
class Checkout;
class ErrorDrawer;
class PressHandler;
class ProductDropdown;
class ShoppingItem;
class SalesOrderService;

class ShoppingBag : public engine::Behaviour {
    ENGINE_COMPONENT(ShoppingBag)

public:
    using SalesOrderGet = Api::Ecommerce::SalesOrder::SalesOrderGet;
    using SalesOrderItemList = Api::Ecommerce::SalesOrder::SalesOrderItemList;
    using UnavailableSalesOrderItem = Api::Ecommerce::SalesOrder::UnavailableSalesOrderItem;
    using ServiceError =
        ApiEcommerceBase::Tuple<int, std::string, std::shared_ptr<Api::Ecommerce::SalesOrder::ErrorList>>;
    using TimePoint = std::chrono::system_clock::time_point;

    static constexpr const char* kGeneralError = "Unfortunately something went wrong on our side.";
    static constexpr const char* kStoredKey = "SalesOrderUserId";

    // Scene settings.
    engine::Ref<engine::GameObject> _postCodeBar;
    engine::Ref<AnimationAndSound> EditPanelAas;
    engine::Ref<ui::CanvasGroup> _editPanelBlur;
    engine::Ref<ShoppingItem> RowTemplate;
    engine::Ref<engine::Transform> RowContainer;
    engine::Ref<engine::GameObject> EmptyBagText;
    engine::Ref<engine::GameObject> BottomMenu;
    engine::Ref<engine::GameObject> LoadingBlocker;
    engine::Ref<engine::GameObject> ErrorObject;
    engine::Ref<ui::Text> Title;
    engine::Ref<ui::Text> ProductsValue, DeliveryValue, TotalValue;
    engine::Ref<ui::Text> ProductsLabel, DeliveryLabel, TotalLabel;  // the row labels the values line up with
    engine::Ref<PressHandler> DeliveryValuePress;                    // turns the delivery label into a button
    engine::Ref<ui::Text> AddButtonQuantity, BagButtonQuantity;
    engine::Ref<engine::GameObject> AddButtonBadge, BagButtonBadge;
    engine::Ref<AnimationAndSound> BagPanelAas;
    engine::Ref<Checkout> CheckoutComponent;
    engine::Ref<ErrorDrawer> Drawer;

    static inline ShoppingBag* instance = nullptr;
    engine::Ref<ProductDropdown> _editDropdown;

    // What the bag does, for the trace: an event name and its fields. Never carries a cookie.
    static inline engine::Event<void(const std::string& event, const std::vector<std::pair<std::string, std::string>>&)>
        OnReport;

    // Events of the bag.
    engine::Event<void()> OnGetSession;
    engine::Event<void(bool reAddItems)> OnDeletedSalesOrder;
    engine::Event<void()> OnAddedItems;
    engine::Event<void()> OnAcceptedPostcode;

    void Awake() override;
    void Start() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnApplicationQuit() override;

    // ---- session and loading ----
    const std::optional<std::string>& UserID() const { return _userId; }
    void LoadSalesOrder();
    void GetSessionContext();
    void ResetSessionContextAfterPayment();
    void OpenShoppingBag();
    void FillShoppingBagBySalesOrder(std::function<void()> cb, std::function<void()> errorCb = nullptr);
    void Setup(std::function<void()> callback);
    void ClearShoppingBag();

    // ---- the order ----
    const std::shared_ptr<SalesOrderGet>& LastSalesOrder() const { return lastSalesOrder; }
    void SetLastSalesOrder(std::shared_ptr<SalesOrderGet> order);
    int ItemsInBag() const;
    std::vector<UnavailableSalesOrderItem> UnavailableItems() const;
    std::vector<ProductPtr> ProductModels() const;
    std::optional<std::string> GetCurrencyCode() const;
    bool SalesOrderHasNotification(const std::string& code) const;
    const std::vector<engine::Ref<ShoppingItem>>& Rows() const { return rows_; }

    // ---- changing the order ----
    void AddToShoppingBag(const ProductModel& pm, int quantity);
    void AddItemsToCart(SalesOrderItemList items);
    void UpdateItemQuantity(ShoppingItem& si, int oldQuantity, int newQuantity);
    void RemoveFromShoppingBag(const ProductModel& product, ShoppingItem* shoppingItem, std::function<void()> cb,
                               bool autoRefresh);
    void UpdateInShoppingBag(const std::vector<std::pair<std::string, ProductPtr>>& productsInSalesOrder,
                             const std::vector<int>& quantities, std::function<void()> cb);
    void DeleteSalesOrder(bool reAddItems);
    bool CheckForChangedItem(int newQuantity);

    // ---- checkout ----
    void GoToCheckout();
    void HandleGeneralError(const ServiceError& error);

    // ---- amounts ----
    float ProductsCost() const { return _productsCostValue; }
    float ShippingCost() const { return _shippingCostValue; }
    float TotalCost() const { return _totalCostValue; }
    const std::string& CurrencySymbol() const { return _currencySymbol; }
    const std::string& PostCode() const { return _acceptedPostcode; }
    void SetPriceText(const std::string& text, ui::Text* label);

    // ---- stored session ----
    void SetItemsInStoredSettings();
    void GetItemsInStoredSettings();
    static std::string StoredKey();
    // The expiry as it is stored, and read back (also the culture's general form, "12/28/2026 10:30:00 AM").
    static std::string FormatExpiry(TimePoint t);
    static std::optional<TimePoint> ParseExpiry(const std::string& text);
    TimePoint SALES_ORDER_EXPIRY_DATE{};

    // ---- edit panel (one edit at a time, shared by the rows) ----
    engine::Ref<ui::Text> EditPanelQuantity;
    engine::Ref<ui::InputField> EditPanelQuantityInputField;
    engine::Ref<ui::Text> EditPanelPrice;
    engine::Ref<ui::LayoutElement> Options;
    engine::Ref<ui::RectTransform> EditPanelViewport;
    engine::Ref<ui::VerticalLayoutGroup> EditPanelVLayout;
    engine::Ref<PressHandler> _confirmEditPressHandler;
    static constexpr double kEditPanelBlurSeconds = 0.75;
    // How much lower the panel's viewport is without the variant picker.
    static constexpr float kPickerRowHeight = 90;
    std::string currentlyEditedProductId;
    std::optional<std::string> chosenEditedProductId;
    void SetChangedItem(const std::string& productId);
    void EditPanelUpdateSize();
    void UpdatePosition();
    void ToggleEditPanelBlur(bool active, bool enabled);
    void EditPanelBlurUpdate(float f);
    void EditPanelBlurComplete();
    void DisableEditPanelBlur();
    void AnimateEditPanel(bool in);
    // The panel's quantity as typed, blanks and zero-width spaces trimmed; none when it is not a whole number.
    std::optional<int> PanelQuantity() const;
    // The panel's price text: the currency symbol and the amount in its shortest plain form.
    void SetEditPanelPrice(double amount);
    static std::string PlainNumber(double amount);
    ProductPtr ProductById(const std::string& productId) const;
    // ---- postcode bar and delivery cost ----
    // Characters, not bytes, of UTF-8 text: a typed wide character counts once.
    static int CharacterCount(std::string_view text);
    engine::Ref<ui::CanvasGroup> PostCodeBlur;
    engine::Ref<ui::InputField> PostCodeInputField;
    engine::Ref<ui::Text> PostCodeText;  // the typed postcode
    engine::Ref<ui::Text> CityText;
    engine::Ref<ui::Image> FlagImage;
    engine::Ref<ui::RectTransform> PostCodeContent;
    engine::Ref<engine::GameObject> InvalidPostcode;
    engine::Ref<PressHandler> DeliveryLabelPress;
    static constexpr int _minPostCodeUK = 5;
    static constexpr int _maxPostCodeUK = 9;
    static constexpr int kLookupRetries = 3;
    static constexpr float kInvalidExtraHeight = 80;
    static constexpr float kCityGap = 20;
    void EnablePostCodeBar();
    void DisablePostCodeBar();
    void EnablePostCodeBlur();
    void DisablePostCodeBlur();
    void OnInputValueChange();
    void OnEndEdit();
    void ValidatePostalCode(const std::string& postalCode);
    void EnableInvalidPostcode();
    void DisableInvalidPostcode();
    void DisplayCityName();
    void SetVerifiedValidPostcode(const std::string& postcode);
    void SetInputtedPostcodeText(const std::string& postcode);
    void AddPostcode(const std::string& text);
    void RecalculateShippingCosts() {
        ++ShippingCostRequests;
        AddPostcode(_acceptedPostcode);
    }
    int ShippingCostRequests = 0;
    void SetPostcodeText(const std::string& postcode);
    void SetDeliveryCost(const std::string& grossAmount);
    // A press on the delivery row label: opens the bar when it lands on the underlined postcode (link 0).
    void EditPostCode(std::optional<int> linkUnderPress);
    // The link under the last press on the delivery row label, taken by the next EditPostCode().
    std::optional<int> PressedLink;
    void EditPostCode() { EditPostCode(std::exchange(PressedLink, std::nullopt)); }
    void FormatPostcodeFields();
    const std::string& City() const { return _city; }
    bool InvalidPostcodeShown() const { return InvalidPostcode && InvalidPostcode->activeSelf(); }
    // A lookup answer for the typed text: none when it is not a record with predictions.
    struct PostalCodeCheck {
        size_t predictions = 0;
        bool valid = false;
        std::string city, status, errorMessage;
    };
    static std::optional<PostalCodeCheck> ReadPostalCodeAnswer(const std::string& typed, const std::string& body);
    // The lookup address for a typed text, key included; never for the trace.
    std::string PostalCodeLookupUrl(const std::string& postalCode) const;

    bool isDataLoaded = false;
    bool _acceptedValidPostcode = false;
    bool _hasValidPostcode = false;
    bool _goingToCheckout = false;
    bool IsGetting() const { return _isGetting; }
    bool IsPutting() const { return _putting > 0; }
    bool _isPuttingDeliveryArrangement = false;

private:
    SalesOrderService& Service() const;
    void Report(const std::string& event, std::vector<std::pair<std::string, std::string>> fields = {});
    void UpdateTitleAndBadges();
    void ReportOrder();
    void UpdateShoppingBag();
    void ReAddItems();
    void RemoveRows();
    void ApplyDeliveryReset();
    void NewSessionStep();
    void SetLoadingBlocker(bool on);
    void SendAdd(SalesOrderItemList items);
    engine::Routine FillRoutine(std::function<void()> cb, std::function<void()> errorCb);
    engine::Routine CheckPostcodeAndAsyncGotoCheckout();
    void FillSHoppingBagBySalesOrderHelper(std::function<void()> cb, std::function<void()> errorCb);
    std::function<void(const ServiceError&)> OnError();
    static SalesOrderItemList LineBody(const std::string& id, const ProductModel& product, int quantity);

    std::optional<std::string> _userId;
    std::shared_ptr<SalesOrderGet> lastSalesOrder;
    std::string _acceptedPostcode;
    std::string _city;
    std::shared_ptr<Api::Ecommerce::SalesOrder::DeliveryArrangement> _da;
    float _startingPostMenuY = 0;
    float _postCodeTextWDelta = 0;
    void OnPostalCodeAnswer(const std::string& typed, const std::string& body);
    void OnAddedPostcode(std::shared_ptr<Api::Ecommerce::SalesOrder::DeliveryArrangement> da);
    void OnAddPostcodeError(const ServiceError& error);
    std::string _currencySymbol;
    bool _isGetting = false;
    // Adds still running: the reload waits for the last of them.
    int _putting = 0;
    // Adds made before the session exists, sent when it does.
    std::vector<SalesOrderItemList> _waitingForSession;
    float _productsCostValue = 0, _shippingCostValue = 0, _totalCostValue = 0;
    std::vector<engine::Ref<ShoppingItem>> rows_;
    float _viewPortHeight = 0;
    int _vLayoutTopPadding = 0;
    engine::Tween _editPanelBlurTween;
    std::vector<engine::Connection> connections_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace zelto
