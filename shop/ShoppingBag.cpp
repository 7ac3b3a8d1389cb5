/*
 * Runs the bag screen from the order held by the service: it opens or resumes a session, loads the
 * order into lastSalesOrder, and builds the rows, badges and prices from that. Changes to lines go
 * to the service first, and the screen follows by reading the order back through
 * FillShoppingBagBySalesOrder. The counter _putting and the flags _isGetting and
 * _isPuttingDeliveryArrangement make the refill and the checkout wait for requests under way. A
 * postcode is checked by a lookup, then put on the order as a delivery arrangement, which the
 * checkout needs. Callbacks hold a reference to the bag and test it before use.
 */
#include "shop/ShoppingBag.h"

#include "browse/ProductDropdown.h"
#include "catalogue/ApiV2.h"
#include "catalogue/LanguageController.h"
#include "catalogue/RuvoSettings.h"
#include "catalogue/WebAPI.h"
#include "core/AnimationAndSound.h"
#include "core/FiniteStateMachine.h"
#include "core/PressHandler.h"
#include "core/TilkController.h"
#include "engine/Instantiate.h"
#include "engine/WallClock.h"
#include "catalogue/ApiDownloadChunk.h"
#include "core/KeyboardHandler.h"
#include "core/StringExtensions.h"
#include "platform/HttpClient.h"
#include "platform/Json.h"
#include "shop/Checkout.h"
#include "shop/ErrorDrawer.h"
#include "shop/SalesOrderService.h"
#include "shop/ShoppingItem.h"
#include "shop/StoredStringArray.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace zelto {
namespace {

namespace so = Api::Ecommerce::SalesOrder;
using namespace std::chrono_literals;

// Service amounts are decimal texts with a point; the same form reads and writes them.
std::optional<double> ReadAmount(const std::optional<std::string>& text) {
    // The whole text must be consumed: "12.50" reads as 12.5, while "12.50 GBP" gives nothing. The
    // isfinite test turns away "inf" and "nan", which strtod accepts.
    if (!text || text->empty()) return std::nullopt;
    char* end = nullptr;
    double value = std::strtod(text->c_str(), &end);
    if (end != text->c_str() + text->size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

// Cuts towards zero, so "2.00" and "2.9" both give 2. Missing or unreadable text gives 0, which
// callers cannot tell from a real zero. The amount has to fit an int.
int ReadWhole(const std::optional<std::string>& text) {
    auto value = ReadAmount(text);
    return value ? static_cast<int>(*value) : 0;
}

// Rounds to the form the service uses, 12.5 becoming "12.50", so that ReadAmount can read the
// result again inside SetPriceText.
std::string TwoDecimals(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

// Null stands both for no order and for an order without an item list. The pointer leads into the
// order itself, so it must not be kept once that order is replaced.
const std::vector<so::SalesOrderItemGet>* Lines(const so::SalesOrderGet* order) {
    if (!order || !order->SalesOrderItemList) return nullptr;
    return &order->SalesOrderItemList->SalesOrderItem;
}

// Looks up by the global id that order lines carry in ItemNo; ProductById takes the catalogue's
// other product id. Null without a catalogue or an id, so callers must test it.
ProductPtr ProductOf(const std::optional<std::string>& globalId) {
    const auto& api = WebAPI::Instance().api;
    return api && globalId ? api->GetProductByGlobalProductId(*globalId) : nullptr;
}

// Without a language controller the key itself is shown behind a marker, so the label is not left
// blank.
std::string Translation(const std::string& key) {
    auto* language = LanguageController::Instance();
    return language ? language->GetTranslation(key) : "#MISSING#" + key;
}

}  // namespace

// ---- lifecycle ----

void ShoppingBag::Awake() {
    // The first bag to wake keeps the shared pointer; a later one does not replace it.
    if (!instance) instance = this;
    SALES_ORDER_EXPIRY_DATE = engine::WallClock::Now() + 30min;
    GetItemsInStoredSettings();
    // The layout's own sizes are taken before anything here resizes it. EditPanelUpdateSize and
    // EnableInvalidPostcode later compare against them exactly to tell whether a change has
    // already been made.
    if (EditPanelViewport) _viewPortHeight = EditPanelViewport->sizeDelta().y;
    if (EditPanelVLayout) _vLayoutTopPadding = EditPanelVLayout->padding.top;
    if (auto* bar = _postCodeBar ? _postCodeBar->GetComponent<ui::RectTransform>() : nullptr)
        _startingPostMenuY = bar->sizeDelta().y;
}

void ShoppingBag::Start() {
    // The bar may be wired after the bag woke.
    if (auto* bar = _postCodeBar ? _postCodeBar->GetComponent<ui::RectTransform>() : nullptr;
        bar && _startingPostMenuY == 0)
        _startingPostMenuY = bar->sizeDelta().y;
    // Zero means not measured yet, so a size already taken in Awake is kept.
    if (EditPanelViewport && _viewPortHeight == 0) _viewPortHeight = EditPanelViewport->sizeDelta().y;
    if (EditPanelVLayout && _vLayoutTopPadding == 0) _vLayoutTopPadding = EditPanelVLayout->padding.top;
    // The settings event may fire when the bag is gone. The weak pointer is tested before the
    // captured this is touched.
    std::weak_ptr<int> alive = alive_;
    connections_.push_back(ApiV2::OnSettingsLoaded.Subscribe([this, alive] {
        if (alive.expired()) return;
        // The session opens in every market, shopping switched on there or not.
        if (_userId && !_userId->empty()) {
            // A user id already held resumes its order. If the service no longer knows it, the 404
            // branch of LoadSalesOrder opens a new session.
            LoadSalesOrder();
        } else {
            GetSessionContext();
        }
    }));
    // FillRoutine holds back until this is set, because rows are built from catalogue products.
    connections_.push_back(ApiV2::OnFinishedSecondPart.Subscribe([this] { isDataLoaded = true; }));
    // Runs whenever a session has been opened, the first one or a replacement: the order is read,
    // then the adds that had no user id to go out with are sent.
    connections_.push_back(OnGetSession.Subscribe([this] {
        LoadSalesOrder();
        auto waiting = std::move(_waitingForSession);
        // A moved-from vector has no promised content, so it is emptied explicitly before new adds
        // can be queued.
        _waitingForSession.clear();
        // AddItemsToCart counted these adds when it queued them and SendAdd counts them again.
        // With two waiting, the counter goes from 2 to 0 here and back to 2 in the loop.
        _putting -= static_cast<int>(waiting.size());
        for (auto& items : waiting) SendAdd(std::move(items));
    }));
    connections_.push_back(OnDeletedSalesOrder.Subscribe([this](bool reAdd) {
        if (reAdd) FillShoppingBagBySalesOrder(nullptr);
    }));
    connections_.push_back(OnAddedItems.Subscribe([] {}));
    // Picks up a checkout that was interrupted to ask for a postcode;
    // CheckPostcodeAndAsyncGotoCheckout sets the flag.
    connections_.push_back(OnAcceptedPostcode.Subscribe([this] {
        if (_goingToCheckout) GoToCheckout();
    }));
}

void ShoppingBag::OnDisable() {
    connections_.clear();
}

void ShoppingBag::OnDestroy() {
    // Another bag's destruction must not unregister the one that is in use.
    if (instance == this) instance = nullptr;
}

void ShoppingBag::OnApplicationQuit() {
    SetItemsInStoredSettings();
}

// The facade must already hold the service when this is called, since the pointer is dereferenced
// directly.
SalesOrderService& ShoppingBag::Service() const {
    return *WebAPI::Instance().salesOrderService;
}

void ShoppingBag::Report(const std::string& event, std::vector<std::pair<std::string, std::string>> fields) {
    OnReport.Raise(event, fields);
}

// The shared failure handler for calls that have nothing of their own to undo. Calls that raised
// the blocker or a counter use their own handler and pass the error on to HandleGeneralError.
std::function<void(const ShoppingBag::ServiceError&)> ShoppingBag::OnError() {
    engine::Ref<ShoppingBag> self(this);
    return [self](const ServiceError& e) {
        if (self) self->HandleGeneralError(e);
    };
}

// ---- session and loading ----

void ShoppingBag::LoadSalesOrder() {
    // Marks a read under way, so the checkout waits for the fresh order. Both callbacks must lower
    // it again. Unlike the refill, this path updates the title and badges but builds no rows.
    _isGetting = true;
    engine::Ref<ShoppingBag> self(this);
    Service().GetSalesOrder(
        _userId.value_or(""),
        [self](std::shared_ptr<so::SalesOrderGet> order) {
            if (!self) return;
            self->_isGetting = false;
            // The order has to be in place first: the title, the badges and the report all take
            // their numbers from lastSalesOrder.
            self->SetLastSalesOrder(std::move(order));
            self->UpdateTitleAndBadges();
            self->ReportOrder();
        },
        [self](const ServiceError& e) {
            if (!self) return;
            self->_isGetting = false;
            // The service does not know this user's cart. Dropping the id and opening a session
            // leads back here through OnGetSession, this time with the new id.
            if (e.Value1 == 404) {
                self->Report("cart unknown", {{"status", "404"}});
                self->_userId.reset();
                self->GetSessionContext();
                return;
            }
            self->HandleGeneralError(e);
        });
}

void ShoppingBag::GetSessionContext() {
    engine::Ref<ShoppingBag> self(this);
    Service().GetSessionContext(
        [self](std::shared_ptr<so::SessionContext> context) {
            if (!self) return;
            // Without a context the user id stays as it was and OnGetSession is not raised.
            if (!context) {
                Debug::LogError()("GetSessionContext object is null");
                return;
            }
            Debug::Log()("UserId: " + context->UserId.value_or(""));
            // A missing id becomes an empty text, which AddItemsToCart and the refill treat the
            // same as having no session.
            self->_userId = context->UserId.value_or("");
            self->Report("session", {{"session", "new"}, {"user", *self->_userId}});
            // Stored at once as well as on quitting, so the new session does not depend on an
            // orderly exit.
            self->SetItemsInStoredSettings();
            self->OnGetSession.Raise();
        },
        OnError());
}

// Gives the next purchase a cart of its own. Until the answer comes there is no user id, so adds
// made meanwhile are queued by AddItemsToCart and not lost.
void ShoppingBag::ResetSessionContextAfterPayment() {
    _userId.reset();
    GetSessionContext();
}

// The panel slides in at once while the order is still being fetched behind the loading blocker.
// UpdatePosition reads the labels' laid-out positions, so it runs a moment after Setup and not
// within it.
void ShoppingBag::OpenShoppingBag() {
    engine::Ref<ShoppingBag> self(this);
    FillShoppingBagBySalesOrder(
        [self] {
            engine::Tweens::DelayedCall(0.1, [self] {
                if (self) self->UpdatePosition();
            });
        },
        [self] {
            // The refill raised the blocker, and a general failure does not pass through Setup,
            // which would lower it.
            if (self) self->SetLoadingBlocker(false);
        });
    if (BagPanelAas) BagPanelAas->AnimateIn();
}

void ShoppingBag::FillShoppingBagBySalesOrder(std::function<void()> cb, std::function<void()> errorCb) {
    StartCoroutine(FillRoutine(std::move(cb), std::move(errorCb)));
}

// Waits frame by frame. Reading the order while an add is under way could miss the new line, and
// without the catalogue data lines would find no product and get no row. The callbacks are taken
// by value so that they live in the coroutine across the waits.
engine::Routine ShoppingBag::FillRoutine(std::function<void()> cb, std::function<void()> errorCb) {
    SetLoadingBlocker(true);
    while (IsPutting() || !isDataLoaded) {
        Debug::Log()("STILL PUTTING!");
        co_await engine::WaitForEndOfFrame();
    }
    FillSHoppingBagBySalesOrderHelper(std::move(cb), std::move(errorCb));
}

void ShoppingBag::FillSHoppingBagBySalesOrderHelper(std::function<void()> cb, std::function<void()> errorCb) {
    // With no session there is nothing to read. A new one is opened and neither callback is
    // called; the blocker comes down through the Setup that NewSessionStep runs.
    if (!_userId || _userId->empty()) {
        NewSessionStep();
        return;
    }
    _isGetting = true;
    engine::Ref<ShoppingBag> self(this);
    Service().GetSalesOrder(
        *_userId,
        [self, cb](std::shared_ptr<so::SalesOrderGet> order) {
            if (!self) return;
            self->_isGetting = false;
            self->SetLastSalesOrder(std::move(order));
            // Setup calls cb as its last step, so cb finds the rows and prices already built.
            self->Setup(cb);
            self->ReportOrder();
        },
        [self, errorCb](const ServiceError& e) {
            if (!self) return;
            self->_isGetting = false;
            if (e.Value1 == 404) {
                self->Report("cart unknown", {{"status", "404"}});
                self->NewSessionStep();
            } else {
                self->HandleGeneralError(e);
            }
            // Called after either kind of failure, once the handling above has started, so the
            // caller can undo its own state in one place.
            if (errorCb) errorCb();
        });
}

// Brings the screen to rest first, which also lowers the blocker, and then forgets the user id, so
// that adds made before the new session answers are queued.
void ShoppingBag::NewSessionStep() {
    ClearShoppingBag();
    _userId.reset();
    GetSessionContext();
}

void ShoppingBag::SetLoadingBlocker(bool on) {
    if (LoadingBlocker) LoadingBlocker->SetActive(on);
}

// ---- the order ----

void ShoppingBag::SetLastSalesOrder(std::shared_ptr<SalesOrderGet> order) {
    lastSalesOrder = std::move(order);
    ApplyDeliveryReset();
}

// Includes the title text as shown, so callers run it after the title has been updated. The total
// is the service's own text, "0.00" when there is none.
void ShoppingBag::ReportOrder() {
    std::string total = "0.00";
    if (lastSalesOrder && lastSalesOrder->BalanceToPayAmount && lastSalesOrder->BalanceToPayAmount->Amount)
        total = *lastSalesOrder->BalanceToPayAmount->Amount;
    Report("order",
           {{"lines", std::to_string(ItemsInBag())}, {"total", total}, {"title", Title ? Title->text : std::string()}});
}

// When the service has dropped the delivery, the price label becomes a button: it asks for a
// postcode if none was accepted, otherwise it offers to calculate again for the known one.
// Clearing _acceptedValidPostcode makes the checkout ask for a postcode instead of going on.
void ShoppingBag::ApplyDeliveryReset() {
    if (!SalesOrderHasNotification("DELIVERY_RESET")) return;
    _acceptedValidPostcode = false;
    bool noPostcode = _acceptedPostcode.empty();
    if (DeliveryValue) DeliveryValue->SetText(noPostcode ? "Add postcode" : "Recalculate");
    if (DeliveryValuePress) {
        DeliveryValuePress->_group = noPostcode ? BUTTONENUM::ADDPOSTCODE : BUTTONENUM::RECALC_DELIVERY;
        DeliveryValuePress->SetEnabled(true);
    }
}

// Counts lines and not pieces: one product ordered three times counts as 1.
int ShoppingBag::ItemsInBag() const {
    const auto* lines = Lines(lastSalesOrder.get());
    return lines ? static_cast<int>(lines->size()) : 0;
}

// Shortages can be listed in the delivery arrangement and on the order itself. The arrangement's
// come first, which matters to ReAddItems, as it takes the first entry that names a line.
std::vector<ShoppingBag::UnavailableSalesOrderItem> ShoppingBag::UnavailableItems() const {
    std::vector<UnavailableSalesOrderItem> out;
    if (const auto* arrangement = so::ArrangementOf(lastSalesOrder.get());
        arrangement && arrangement->UnavailableSalesOrderItemList) {
        const auto& list = arrangement->UnavailableSalesOrderItemList->UnavailableSalesOrderItem;
        out.insert(out.end(), list.begin(), list.end());
    }
    if (lastSalesOrder && lastSalesOrder->UnavailableSalesOrderItemList) {
        const auto& list = lastSalesOrder->UnavailableSalesOrderItemList->UnavailableSalesOrderItem;
        out.insert(out.end(), list.begin(), list.end());
    }
    return out;
}

std::vector<ProductPtr> ShoppingBag::ProductModels() const {
    std::vector<ProductPtr> out;
    if (const auto* lines = Lines(lastSalesOrder.get())) {
        for (const auto& line : *lines) {
            // Lines whose product the catalogue does not know are left out, so the result can be
            // shorter than ItemsInBag says.
            if (auto product = ProductOf(line.ItemNo)) out.push_back(std::move(product));
        }
    }
    return out;
}

// Takes the currency of the first line with a known product, on the footing that one bag has one
// currency. Nothing when no product is known.
std::optional<std::string> ShoppingBag::GetCurrencyCode() const {
    auto products = ProductModels();
    if (products.empty()) return std::nullopt;
    return products.front()->PriceCurrencyCode;
}

bool ShoppingBag::SalesOrderHasNotification(const std::string& code) const {
    if (!lastSalesOrder || !lastSalesOrder->NotificationList) return false;
    for (const auto& n : lastSalesOrder->NotificationList->Notification) {
        if (n.NotificationCode == code) return true;
    }
    return false;
}

// ---- the screen ----

void ShoppingBag::UpdateTitleAndBadges() {
    int count = ItemsInBag();
    if (Title) Title->SetText(Translation("shopping_bag_your") + "<sup>(" + std::to_string(count) + ")");
    // The add button and the bag button show the same count; the badge behind it disappears at
    // zero instead of showing 0.
    for (auto* label : {AddButtonQuantity.get(), BagButtonQuantity.get()}) {
        if (label) label->SetText(std::to_string(count));
    }
    for (auto* badge : {AddButtonBadge.get(), BagButtonBadge.get()}) {
        if (badge) badge->SetActive(count > 0);
    }
}

// Draws the whole screen from lastSalesOrder. The rows are built before emptiness is judged,
// because the test looks at rows_, and the callback runs last.
void ShoppingBag::Setup(std::function<void()> callback) {
    SetLoadingBlocker(false);
    if (ErrorObject) ErrorObject->SetActive(false);
    ReAddItems();
    if (_postCodeBar && _postCodeBar->activeSelf()) DisablePostCodeBar();
    const auto* lines = Lines(lastSalesOrder.get());
    // A bag whose lines all lack a known product counts as empty too, since it has no row to show.
    bool empty = !lines || lines->empty() || rows_.empty();
    if (EmptyBagText) EmptyBagText->SetActive(empty);
    if (BottomMenu) BottomMenu->SetActive(!empty);
    UpdateShoppingBag();
    if (callback) callback();
}

// Goes through the ordinary setup with the order currently held, which stays in place, and so
// takes the loading blocker down as well.
void ShoppingBag::ClearShoppingBag() {
    Setup(nullptr);
}

void ShoppingBag::RemoveRows() {
    for (auto& row : rows_) {
        if (!row) continue;
        // Out of the layout now; the object itself goes at the end of the frame.
        row->gameObject().SetActive(false);
        row->gameObject().scene().Destroy(row->gameObject());
    }
    rows_.clear();
}

// Builds the rows anew from the order instead of matching old rows to lines, so a row's quantity
// and line id cannot be left over from an earlier answer.
void ShoppingBag::ReAddItems() {
    RemoveRows();
    const auto* lines = Lines(lastSalesOrder.get());
    if (!lines || !RowTemplate) return;
    auto unavailable = UnavailableItems();
    for (const auto& line : *lines) {
        auto product = ProductOf(line.ItemNo);
        if (!product) continue;
        // The part of this line that cannot be delivered; it stays 0 when no entry names the line.
        int u = 0;
        for (const auto& entry : unavailable) {
            if (entry.SalesOrderItemIdRef == line.Id) {
                u = ReadWhole(entry.UnavailableItemQty);
                break;
            }
        }
        auto& copy = engine::Instantiate(RowTemplate->gameObject(), RowContainer.get());
        // Named after its product, so that a session can reach each row.
        copy.SetName("Bag Row " + product->ProductId);
        // The copy is switched on explicitly, so the template itself may stay hidden in the scene.
        copy.SetActive(true);
        auto* row = copy.GetComponent<ShoppingItem>();
        // The line's quantity does not include what is unavailable, so the two are added to show
        // what the user asked for. A line of "1" with "2" unavailable shows 3 and is marked.
        row->quantity = ReadWhole(line.SalesOrderQty) + u;
        row->product = product;
        // The id by which later quantity changes and removals name this line to the service.
        row->IdInSalesOrder = line.Id.value_or("");
        row->UpdateItemInfo();
        row->SetUnavailable(u > 0);
        rows_.emplace_back(row);
    }
}

// The currency symbol is settled first because SetPriceText puts it before the amounts. An unknown
// market leaves it empty.
void ShoppingBag::UpdateShoppingBag() {
    const auto& api = WebAPI::Instance().api;
    auto settings = api ? api->Settings() : nullptr;
    const Locale* market = settings ? settings->GetSettingLocale(api->ApiLocale()) : nullptr;
    _currencySymbol = market ? market->CurrencySymbol : std::string();
    UpdateTitleAndBadges();
    // Without an order the price labels keep the text they had.
    if (!lastSalesOrder) return;
    double products =
        lastSalesOrder->SalesOrderPrice ? ReadAmount(lastSalesOrder->SalesOrderPrice->GrossAmount).value_or(0) : 0;
    double total =
        lastSalesOrder->BalanceToPayAmount ? ReadAmount(lastSalesOrder->BalanceToPayAmount->Amount).value_or(0) : 0;
    if (const auto* arrangement = so::ArrangementOf(lastSalesOrder.get())) {
        // An arrangement on the order means the service has taken a postcode, perhaps in an
        // earlier run, so the checkout need not ask for it again.
        _hasValidPostcode = _acceptedValidPostcode = true;
        if (arrangement->DeliveryArea) _acceptedPostcode = arrangement->DeliveryArea->PostalCode.value_or("");
        SetPostcodeText(_acceptedPostcode);
        std::optional<std::string> price;
        if (arrangement->DeliveryPrice) price = arrangement->DeliveryPrice->GrossAmount;
        double delivery = ReadAmount(price).value_or(0);
        // The order's gross amount contains the delivery, which has a line of its own. A gross of
        // "54.50" with delivery "4.50" leaves 50.00 for the products; the total comes from the
        // balance to pay and is not recomputed.
        products -= delivery;
        SetPriceText(price.value_or(""), DeliveryValue.get());
        _shippingCostValue = static_cast<float>(delivery);
    }
    _productsCostValue = static_cast<float>(products);
    _totalCostValue = static_cast<float>(total);
    SetPriceText(TwoDecimals(_productsCostValue), ProductsValue.get());
    SetPriceText(TwoDecimals(_totalCostValue), TotalValue.get());
}

// Text that is not an amount leaves the label unchanged. Zero is shown as FREE in whichever label
// it lands, and other amounts appear exactly as given: "4.50" becomes the symbol followed by 4.50.
void ShoppingBag::SetPriceText(const std::string& text, ui::Text* label) {
    auto value = ReadAmount(text);
    if (!value || !label) return;
    label->SetText(*value == 0 ? std::string("<b>FREE</b>") : _currencySymbol + text);
}

// ---- changing the order ----

ShoppingBag::SalesOrderItemList ShoppingBag::LineBody(const std::string& id, const ProductModel& product,
                                                      int quantity) {
    // Names an existing line by its id together with the new quantity, which replaces the old one.
    // RemoveFromShoppingBag uses a quantity of 0 to take the line out.
    so::SalesOrderItem item;
    item.Id = id;
    item.ItemNo = product.GlobalProductId;
    item.ItemType = product.ProductType;
    item.SalesOrderQty = std::to_string(quantity);
    SalesOrderItemList list;
    list.SalesOrderItem.push_back(std::move(item));
    return list;
}

void ShoppingBag::AddToShoppingBag(const ProductModel& pm, int quantity) {
    Debug::Log()("Add to shopping bag: " + pm.GlobalProductId + " times " + std::to_string(quantity));
    // No line id is set, since the line does not exist yet; the unit the quantity is counted in
    // goes along instead.
    so::SalesOrderItem item;
    item.ItemNo = pm.GlobalProductId;
    item.ItemType = pm.ProductType;
    item.SalesOrderQty = std::to_string(quantity);
    item.SalesOrderQtyType = pm.ItemUnitCode;
    SalesOrderItemList list;
    list.SalesOrderItem.push_back(std::move(item));
    Report("add", {{"product", pm.GlobalProductId}, {"quantity", std::to_string(quantity)}});
    AddItemsToCart(std::move(list));
}

void ShoppingBag::AddItemsToCart(SalesOrderItemList items) {
    Debug::Log()("AddItemsToCart");
    if (!_userId || _userId->empty()) {
        // No session yet: the add would go out with an empty user id, so it waits for the session.
        ++_putting;
        // The add counts as under way while it waits, so a refill keeps waiting for it too.
        _waitingForSession.push_back(std::move(items));
        return;
    }
    SendAdd(std::move(items));
}

void ShoppingBag::SendAdd(SalesOrderItemList items) {
    // Needs a user id to be present, which both callers see to. Both outcomes must lower the
    // counter once, or the refill and the checkout would wait forever.
    ++_putting;
    engine::Ref<ShoppingBag> self(this);
    Service().AddItemToCart(
        *_userId, items,
        [self](std::shared_ptr<so::SalesOrderItemList> added) {
            if (!self) return;
            if (added) {
                self->OnAddedItems.Raise();
            } else {
                Debug::Log()("AddItemToCart object is null");
            }
            // Lowered after the listeners have run, so the add still counts as under way while
            // they do.
            --self->_putting;
        },
        [self](const ServiceError& e) {
            if (!self) return;
            self->HandleGeneralError(e);
            --self->_putting;
        });
}

// The service's answer carries no order, so the result is read back with a full refill. That also
// brings new prices and any shortage caused by the change.
void ShoppingBag::UpdateItemQuantity(ShoppingItem& si, int /*oldQuantity*/, int newQuantity) {
    if (!si.product) return;
    Report("change", {{"product", si.product->GlobalProductId}, {"quantity", std::to_string(newQuantity)}});
    engine::Ref<ShoppingBag> self(this);
    Service().UpdateItemsInCart(
        _userId.value_or(""), LineBody(si.IdInSalesOrder, *si.product, newQuantity),
        [self] {
            if (self) self->FillShoppingBagBySalesOrder(nullptr);
        },
        OnError());
}

// Sets the line's quantity to 0 and blocks the screen until the outcome is known. A given cb
// replaces the automatic refill and becomes responsible for a later refresh, which is also what
// lowers the blocker.
void ShoppingBag::RemoveFromShoppingBag(const ProductModel& product, ShoppingItem* shoppingItem,
                                        std::function<void()> cb, bool autoRefresh) {
    SetLoadingBlocker(true);
    Report("remove", {{"product", product.GlobalProductId}});
    // Without a row the body names the product alone, with an empty line id.
    std::string id = shoppingItem ? shoppingItem->IdInSalesOrder : std::string();
    engine::Ref<ShoppingBag> self(this);
    Service().UpdateItemsInCart(
        _userId.value_or(""), LineBody(id, product, 0),
        [self, cb, autoRefresh] {
            if (!self) return;
            if (cb) {
                cb();
            } else if (autoRefresh) {
                self->FillShoppingBagBySalesOrder(nullptr);
            }
        },
        [self](const ServiceError& e) {
            if (!self) return;
            self->SetLoadingBlocker(false);
            self->HandleGeneralError(e);
        });
}

void ShoppingBag::UpdateInShoppingBag(const std::vector<std::pair<std::string, ProductPtr>>& productsInSalesOrder,
                                      const std::vector<int>& quantities, std::function<void()> cb) {
    // The two lists run in parallel, the quantity at an index belonging to the product at the same
    // index. Lists of different lengths are refused before anything is sent.
    if (productsInSalesOrder.size() != quantities.size()) return;
    SetLoadingBlocker(true);
    SalesOrderItemList list;
    for (size_t i = 0; i < productsInSalesOrder.size(); ++i) {
        const auto& [id, product] = productsInSalesOrder[i];
        // Skipped together with its quantity, so the remaining pairs stay aligned.
        if (!product) continue;
        list.SalesOrderItem.push_back(LineBody(id, *product, quantities[i]).SalesOrderItem.front());
    }
    engine::Ref<ShoppingBag> self(this);
    // All changes go out in one request, so a single callback or refill follows them.
    Service().UpdateItemsInCart(
        _userId.value_or(""), list,
        [self, cb] {
            if (!self) return;
            if (cb) {
                cb();
            } else {
                self->FillShoppingBagBySalesOrder(nullptr);
            }
        },
        [self](const ServiceError& e) {
            if (!self) return;
            self->SetLoadingBlocker(false);
            self->HandleGeneralError(e);
        });
}

void ShoppingBag::DeleteSalesOrder(bool reAddItems) {
    engine::Ref<ShoppingBag> self(this);
    Service().DeleteSalesOrder(
        _userId.value_or(""),
        [self, reAddItems](std::shared_ptr<so::SalesOrder> order) {
            if (!self) return;
            // OnDeletedSalesOrder is raised when the answer carries no order; an answer with one
            // ends here after the log.
            if (order) {
                Debug::Log()("DeleteSalesOrder SUCCESSSS");
                return;
            }
            Debug::Log()("DeleteSalesOrder object is null, but the call has succeeded.");
            self->OnDeletedSalesOrder.Raise(reAddItems);
        },
        OnError());
}

// Swaps the edited product for the chosen variant: remove the old line, add the new product, then
// refill once. Returns true when the swap was started, which does not yet mean it succeeded, and
// false when there is nothing to swap.
bool ShoppingBag::CheckForChangedItem(int newQuantity) {
    if (!chosenEditedProductId) return false;
    const auto& api = WebAPI::Instance().api;
    auto old = api ? api->GetItem(currentlyEditedProductId) : nullptr;
    bool inOrder = false;
    if (const auto* lines = Lines(lastSalesOrder.get()); lines && old) {
        for (const auto& line : *lines) inOrder = inOrder || line.ItemNo == old->GlobalProductId;
    }
    // Something that is not in the order and is wanted zero times needs no request.
    if (!inOrder && newQuantity == 0) return false;
    if (*chosenEditedProductId == currentlyEditedProductId) return false;
    auto chosen = api ? api->GetItem(*chosenEditedProductId) : nullptr;
    if (!old || !chosen) return false;
    // The row supplies the line id for the removal. When none is found, RemoveFromShoppingBag gets
    // null and sends an empty id.
    ShoppingItem* row = nullptr;
    for (auto& r : rows_) {
        if (r && r->product && r->product->GlobalProductId == old->GlobalProductId) {
            row = r.get();
            break;
        }
    }
    engine::Ref<ShoppingBag> self(this);
    // The add starts from the removal's success callback, so a failed removal leaves the old
    // variant in the bag and adds nothing.
    RemoveFromShoppingBag(
        *old, row,
        [self, chosen, newQuantity] {
            if (!self) return;
            // The reload waits for the new variant's add, once.
            self->OnAddedItems.Clear();
            self->OnAddedItems.Bind(*self, [self] {
                if (!self) return;
                self->OnAddedItems.Clear();
                self->FillShoppingBagBySalesOrder(nullptr);
            });
            self->AddToShoppingBag(*chosen, newQuantity);
        },
        false);
    return true;
}

// ---- checkout ----

void ShoppingBag::GoToCheckout() {
    StartCoroutine(CheckPostcodeAndAsyncGotoCheckout());
}

engine::Routine ShoppingBag::CheckPostcodeAndAsyncGotoCheckout() {
    // Remembers the wish to check out and asks for a postcode. Once the service accepts one, the
    // OnAcceptedPostcode listener calls GoToCheckout again.
    if (!_acceptedValidPostcode) {
        _goingToCheckout = true;
        EnablePostCodeBar();
        co_return;
    }
    // Going on during a request would judge and price an outdated order. The blocker is raised on
    // each pass because a Setup finishing in between lowers it.
    while (_isGetting || IsPutting() || _isPuttingDeliveryArrangement) {
        SetLoadingBlocker(true);
        co_await engine::WaitForEndOfFrame();
    }
    SetLoadingBlocker(false);
    auto unavailable = UnavailableItems();
    // Both conditions are needed: nothing may be missing, and the order must carry an arrangement,
    // without which there is no delivery to pay for.
    if (unavailable.empty() && so::ArrangementOf(lastSalesOrder.get())) {
        // Cleared so that a postcode changed later in the bag does not lead straight to the
        // checkout.
        _goingToCheckout = false;
        // The prices are handed over before the state switches, so the checkout has them when it
        // opens.
        if (CheckoutComponent) CheckoutComponent->CopyPricingFromShoppingBag(*this);
        if (auto* hub = TilkController::instance; hub && hub->FSM) hub->FSM->SwitchState("CheckoutView");
        Report("checkout", {});
        co_return;
    }
    // Pairs each shortage with its product for the drawer, matching by line id. The quantity is
    // the missing one, not the ordered one: a line short by "2" is listed with 2.
    std::vector<std::pair<ProductPtr, int>> pairs;
    const auto* lines = Lines(lastSalesOrder.get());
    for (const auto& entry : unavailable) {
        if (!lines) break;
        for (const auto& line : *lines) {
            if (line.Id != entry.SalesOrderItemIdRef) continue;
            if (auto product = ProductOf(line.ItemNo)) pairs.emplace_back(product, ReadWhole(entry.UnavailableItemQty));
            break;
        }
    }
    if (Drawer) Drawer->ShowUnavailable(std::move(pairs), std::nullopt);
}

// Logs, reports and shows a failure. The blocker and the counters are left to the caller, as this
// method cannot know which of them the failed call had raised.
void ShoppingBag::HandleGeneralError(const ServiceError& error) {
    std::string line = "Error " + std::to_string(error.Value1) + ": " + error.Value2;
    // Status codes beginning with 4 are logged as warnings, the rest as errors: 404 warns, while
    // 503 and 0 are errors.
    bool clientSide = std::to_string(error.Value1).starts_with("4");
    auto write = clientSide ? engine::PlatformLog::Warning : engine::PlatformLog::Error;
    write(line, nullptr);
    if (error.Value3 && !error.Value3->Error.empty()) write(error.Value3->GetConcatenatedErrorMessage(), nullptr);
    Report("error", {{"status", std::to_string(error.Value1)}});
    if (!Drawer) return;
    engine::Ref<ShoppingBag> self(this);
    // The action given to the drawer hides it and refills the bag, so the screen shows what the
    // service really holds after the failure.
    Drawer->ShowError(
        [self] {
            if (!self) return;
            if (self->Drawer) self->Drawer->Hide();
            self->FillShoppingBagBySalesOrder(nullptr);
        },
        std::nullopt);
}

// ---- edit panel ----

void ShoppingBag::SetChangedItem(const std::string& productId) {
    auto product = ProductById(productId);
    if (_editDropdown && product) _editDropdown->CreateDropdownItems(product, true, true);
    // Records the choice and nothing more; the order changes when CheckForChangedItem runs.
    chosenEditedProductId = productId;
    auto n = PanelQuantity();
    // The price is for the whole quantity: 7.5 times 3 shows as 22.5. Without a readable quantity
    // the old price stays.
    if (product && n) SetEditPanelPrice(product->Price * *n);
    if (product)
        Report("variant",
               {{"product", product->GlobalProductId}, {"price", EditPanelPrice ? EditPanelPrice->text : ""}});
}

ProductPtr ShoppingBag::ProductById(const std::string& productId) const {
    const auto& api = WebAPI::Instance().api;
    return api ? api->GetItem(productId) : nullptr;
}

// Nothing when the field is missing, or when ShoppingItem finds no whole number in its text.
std::optional<int> ShoppingBag::PanelQuantity() const {
    if (!EditPanelQuantityInputField) return std::nullopt;
    return ShoppingItem::ReadWholeNumber(EditPanelQuantityInputField->text);
}

std::string ShoppingBag::PlainNumber(double amount) {
    char buffer[64];
    // Fifteen significant digits hide binary rounding and trailing zeros go: three times 0.1
    // prints as 0.3 and 22.50 as 22.5.
    std::snprintf(buffer, sizeof buffer, "%.15g", amount);
    return buffer;
}

void ShoppingBag::SetEditPanelPrice(double amount) {
    if (EditPanelPrice) EditPanelPrice->SetText(_currencySymbol + PlainNumber(amount));
}

void ShoppingBag::AnimateEditPanel(bool in) {
    if (!EditPanelAas) return;
    if (in) {
        EditPanelAas->AnimateIn();
    } else {
        EditPanelAas->AnimateOut();
    }
}

// Fades the layer behind the edit panel in or out from its current alpha, so a toggle in mid-fade
// carries on without a jump. An open variant list is closed in both directions.
void ShoppingBag::ToggleEditPanelBlur(bool active, bool /*enabled*/) {
    if (!_editPanelBlur) return;
    // Switched on before fading in; when fading out the object must stay on until
    // EditPanelBlurComplete.
    if (active) _editPanelBlur->gameObject().SetActive(true);
    // Touches are held off during a fade-out as well, and released when it has ended.
    _editPanelBlur->blocksRaycasts = true;
    // Two running fades would both write the alpha, and the older one's completion would act on
    // the wrong state.
    _editPanelBlurTween.Kill();
    engine::Ref<ShoppingBag> self(this);
    _editPanelBlurTween = engine::Tweens::Float(
                              [self](float f) {
                                  if (self) self->EditPanelBlurUpdate(f);
                              },
                              _editPanelBlur->alpha, active ? 1.f : 0.f, kEditPanelBlurSeconds)
                              .SetDelay(0)
                              .OnComplete([self] {
                                  if (self) self->EditPanelBlurComplete();
                              });
    if (_editDropdown && _editDropdown->ContentVisible()) _editDropdown->ToggleVisible();
}

void ShoppingBag::EditPanelBlurUpdate(float f) {
    if (_editPanelBlur) _editPanelBlur->alpha = f;
}

void ShoppingBag::EditPanelBlurComplete() {
    if (!_editPanelBlur) return;
    // The direction of the fade is not passed in, so it is read from the alpha reached: exactly 0
    // after a fade-out, anything else means the layer stays.
    if (_editPanelBlur->alpha != 0) {
        _editPanelBlur->gameObject().SetActive(true);
        return;
    }
    _editPanelBlur->gameObject().SetActive(false);
    _editPanelBlur->blocksRaycasts = false;
}

// Hides the layer without a fade. The tween is stopped first, or its next step would set the alpha
// again.
void ShoppingBag::DisableEditPanelBlur() {
    _editPanelBlurTween.Kill();
    if (!_editPanelBlur) return;
    _editPanelBlur->gameObject().SetActive(false);
    _editPanelBlur->alpha = 0;
}

// Switches between two layouts: full height with the variant picker, and one picker row shorter
// without top padding when it is hidden. Repeated calls are harmless because the current size is
// compared with the sizes taken at the start.
void ShoppingBag::EditPanelUpdateSize() {
    if (!EditPanelViewport || !EditPanelVLayout) return;
    auto size = EditPanelViewport->sizeDelta();
    bool pickerShown = _editDropdown && _editDropdown->gameObject().activeSelf();
    if (pickerShown) {
        if (size.y != _viewPortHeight && EditPanelVLayout->padding.top != _vLayoutTopPadding) {
            EditPanelViewport->SetSizeDelta({size.x, _viewPortHeight});
            EditPanelVLayout->padding.top = _vLayoutTopPadding;
        }
        if (Options) {
            Options->ignoreLayout = false;
            Options->minHeight = 84;
        }
        return;
    }
    // Shrinks from the untouched state alone. With a height of 400 and a row of 100 the first call
    // gives 300; a second finds 300 and leaves it.
    if (size.y == _viewPortHeight && EditPanelVLayout->padding.top == _vLayoutTopPadding) {
        EditPanelViewport->SetSizeDelta({size.x, _viewPortHeight - kPickerRowHeight});
        EditPanelVLayout->padding.top = 0;
    }
    // Taken out of the layout, so the hidden options leave no gap in the shorter panel.
    if (Options) Options->ignoreLayout = true;
}

void ShoppingBag::UpdatePosition() {
    // Each value label keeps its horizontal place and takes the height of its row label.
    std::pair<ui::Text*, ui::Text*> pairs[] = {{ProductsValue.get(), ProductsLabel.get()},
                                               {DeliveryValue.get(), DeliveryLabel.get()},
                                               {TotalValue.get(), TotalLabel.get()}};
    for (auto [value, row] : pairs) {
        if (!value || !row) continue;
        auto* rect = value->gameObject().GetComponent<ui::RectTransform>();
        auto* rowRect = row ? row->gameObject().GetComponent<ui::RectTransform>() : nullptr;
        if (!rect || !rowRect) continue;
        rect->SetAnchoredPosition({rect->anchoredPosition().x, rowRect->anchoredPosition().y});
    }
}

// ---- postcode bar and delivery cost ----

namespace {

// The two parts of a suggestion: main_text is compared with the typed postcode, and secondary_text
// is shown as the city. The key names must match the answer's.
struct Structured_formatting {
    std::string main_text;
    std::string secondary_text;
    static constexpr auto fields =
        std::tuple{platform::Field("main_text", &Structured_formatting::main_text),
                   platform::Field("secondary_text", &Structured_formatting::secondary_text)};
};

// One suggestion of the lookup; the check reads nothing of it but structured_formatting.
struct PostalCodePrediction {
    std::string description;
    std::string id;
    Structured_formatting structured_formatting;
    static constexpr auto fields =
        std::tuple{platform::Field("description", &PostalCodePrediction::description),
                   platform::Field("id", &PostalCodePrediction::id),
                   platform::Field("structured_formatting", &PostalCodePrediction::structured_formatting)};
};

// The list is optional so that an answer without one, which is ignored, differs from an empty
// list, which means that nothing was found.
struct PostalCodePredictions {
    std::string status;
    std::string error_message;
    std::optional<std::vector<PostalCodePrediction>> predictions;
    static constexpr auto fields = std::tuple{platform::Field("status", &PostalCodePredictions::status),
                                              platform::Field("error_message", &PostalCodePredictions::error_message),
                                              platform::Field("predictions", &PostalCodePredictions::predictions)};
};

// Changes the letters a to z and leaves other bytes alone, so UTF-8 text stays intact whatever the
// locale.
std::string UpperAscii(std::string text) {
    for (auto& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

}  // namespace

// Counts UTF-8 characters by skipping continuation bytes, those of the form 10xxxxxx. An "é" takes
// two bytes and counts as 1, so the length limits apply to characters.
int ShoppingBag::CharacterCount(std::string_view text) {
    int n = 0;
    for (unsigned char c : text) n += (c & 0xC0) != 0x80 ? 1 : 0;
    return n;
}

void ShoppingBag::EnablePostCodeBlur() {
    if (!PostCodeBlur) return;
    PostCodeBlur->gameObject().SetActive(true);
    PostCodeBlur->alpha = 1;
}

void ShoppingBag::DisablePostCodeBlur() {
    if (!PostCodeBlur) return;
    PostCodeBlur->alpha = 0;
    PostCodeBlur->gameObject().SetActive(false);
}

// Opens the postcode entry, filled with the accepted postcode if there is one, so the user
// corrects it instead of typing it again.
void ShoppingBag::EnablePostCodeBar() {
    if (!_acceptedPostcode.empty()) SetInputtedPostcodeText(_acceptedPostcode);
    const auto& api = WebAPI::Instance().api;
    if (FlagImage && api) FlagImage->sprite = api->GetFlag(api->ApiLocale());
    EnablePostCodeBlur();
    if (_postCodeBar) _postCodeBar->SetActive(true);
    if (PostCodeInputField) PostCodeInputField->ActivateInputField();
    if (auto* keyboard = _postCodeBar ? _postCodeBar->GetComponent<KeyboardHandler>() : nullptr)
        keyboard->SetTracking(true);
    std::string typed = PostCodeText ? PostCodeText->text : std::string();
    // The label's width while empty is the zero point from which DisplayCityName places the city.
    // Zero-width spaces are trimmed because a label that looks empty may contain one.
    if (StringExtensions::TrimWithZeroWidthSpace(typed).empty() && PostCodeText) {
        auto* rect = PostCodeText->gameObject().GetComponent<ui::RectTransform>();
        _postCodeTextWDelta = rect ? rect->sizeDelta().x : 0;
    }
    Report("postcode bar", {{"open", "yes"}});
}

void ShoppingBag::DisablePostCodeBar() {
    DisablePostCodeBlur();
    if (_postCodeBar) _postCodeBar->SetActive(false);
}

// Label and field are set together: OnInputValueChange reads the field, while OnEndEdit takes the
// postcode from the label.
void ShoppingBag::SetInputtedPostcodeText(const std::string& postcode) {
    if (PostCodeText) PostCodeText->SetText(postcode);
    if (PostCodeInputField) PostCodeInputField->text = postcode;
}

void ShoppingBag::OnInputValueChange() {
    std::string typed = PostCodeInputField ? PostCodeInputField->text : std::string();
    if (PostCodeText) PostCodeText->SetText(typed);
    int length = CharacterCount(typed);
    // Clearing the field also clears the invalid mark, so a new attempt starts unmarked.
    if (length == 0) DisableInvalidPostcode();
    // Both bounds are exclusive. Were they 5 and 8, lengths 6 and 7 would be looked up and 9 would
    // be marked invalid.
    if (length > _minPostCodeUK && length < _maxPostCodeUK) ValidatePostalCode(typed);
    if (length > _maxPostCodeUK) EnableInvalidPostcode();
}

std::string ShoppingBag::PostalCodeLookupUrl(const std::string& postalCode) const {
    auto* hub = TilkController::instance;
    std::string address = hub ? hub->PlacesAddress() : std::string();
    std::string key = hub ? hub->GoogleAPIKey() : std::string();
    std::string locale = hub ? hub->Locale() : std::string();
    // The country is the last two characters of the locale, "GB" for "en-GB"; it limits the
    // suggestions to the user's market.
    std::string country = locale.size() >= 2 ? locale.substr(locale.size() - 2) : locale;
    // The typed text is encoded whole: "&", "#" or "=" in it would otherwise change the query.
    return address + "/maps/api/place/autocomplete/json?input=" + platform::UrlEncode(postalCode) +
           "&types=(regions)&key=" + platform::UrlEncode(key) + "&components=country:" + country;
}

void ShoppingBag::ValidatePostalCode(const std::string& postalCode) {
    // Reports the length of the typed text and not the text itself.
    Report("lookup", {{"length", std::to_string(CharacterCount(postalCode))}});
    auto request = std::make_shared<ApiDownloadChunk>();
    engine::Ref<ShoppingBag> self(this);
    // Both callbacks hold the request, which keeps it alive until it has finished. A failed lookup
    // changes nothing, so the last verdict stands.
    request->GenericGet(
        PostalCodeLookupUrl(postalCode),
        [self, postalCode, request](const std::string& body) {
            if (self) self->OnPostalCodeAnswer(postalCode, body);
        },
        [request](const std::string&, int) {}, kLookupRetries);
}

std::optional<ShoppingBag::PostalCodeCheck> ShoppingBag::ReadPostalCodeAnswer(const std::string& typed,
                                                                              const std::string& body) {
    auto answer = platform::FromJson<PostalCodePredictions>(body);
    // Nothing is returned for an answer that cannot be read or has no list, so the caller can
    // leave the current verdict alone.
    if (!answer || !answer->predictions) return std::nullopt;
    const auto& predictions = *answer->predictions;
    PostalCodeCheck check;
    check.predictions = predictions.size();
    check.status = answer->status;
    check.errorMessage = answer->error_message;
    std::string wanted = UpperAscii(StringExtensions::TrimWithZeroWidthSpace(typed));
    // Valid means a single suggestion that equals the typed text after trimming and capitals:
    // "sw1a 1aa" matches a lone "SW1A 1AA". With two suggestions the input is still ambiguous and
    // does not pass, even if one of them matches.
    if (predictions.size() == 1 && predictions[0].structured_formatting.main_text == wanted) {
        check.valid = true;
        check.city = predictions[0].structured_formatting.secondary_text;
    }
    return check;
}

void ShoppingBag::OnPostalCodeAnswer(const std::string& typed, const std::string& body) {
    auto check = ReadPostalCodeAnswer(typed, body);
    if (!check) return;
    if (check->predictions == 0) Debug::LogWarning()("Status: " + check->status + ", Error: " + check->errorMessage);
    // OnEndEdit relies on this verdict, so an invalid answer must take back an earlier valid one.
    _hasValidPostcode = check->valid;
    if (check->valid) {
        _city = check->city;
        DisplayCityName();
    } else if (CityText) {
        CityText->gameObject().SetActive(false);
    }
    Report("lookup answer", {{"length", std::to_string(CharacterCount(typed))},
                             {"predictions", std::to_string(check->predictions)},
                             {"valid", _hasValidPostcode ? "yes" : "no"}});
}

void ShoppingBag::EnableInvalidPostcode() {
    if (InvalidPostcode) InvalidPostcode->SetActive(true);
    auto* bar = _postCodeBar ? _postCodeBar->GetComponent<ui::RectTransform>() : nullptr;
    // The bar grows from its starting height alone, so further calls while the mark is shown do
    // not enlarge it again.
    if (bar && bar->sizeDelta().y == _startingPostMenuY) {
        bar->SetSizeDelta({bar->sizeDelta().x, _startingPostMenuY + kInvalidExtraHeight});
        if (PostCodeContent) PostCodeContent->SetLocalPosition({PostCodeContent->localPosition().x, 40, 0});
    }
}

// Restores fixed values instead of subtracting, so it can be called whether the mark is shown or
// not.
void ShoppingBag::DisableInvalidPostcode() {
    if (InvalidPostcode) InvalidPostcode->SetActive(false);
    if (auto* bar = _postCodeBar ? _postCodeBar->GetComponent<ui::RectTransform>() : nullptr)
        bar->SetSizeDelta({bar->sizeDelta().x, _startingPostMenuY});
    if (PostCodeContent) PostCodeContent->SetLocalPosition({PostCodeContent->localPosition().x, 0, 0});
}

void ShoppingBag::DisplayCityName() {
    if (!CityText) return;
    auto* typed = PostCodeText ? PostCodeText->gameObject().GetComponent<ui::RectTransform>() : nullptr;
    float width = typed ? typed->sizeDelta().x : 0;
    auto& t = CityText->gameObject().transform();
    // Places the city just after the typed text: the label's current width less its width while
    // empty, plus a gap. Widths of 120 and 20 give 100 plus the gap.
    t.SetLocalPosition({width - _postCodeTextWDelta + kCityGap, t.localPosition().y, t.localPosition().z});
    CityText->SetText(_city);
    CityText->color = {0.5f, 0.5f, 0.5f, 1};
    CityText->gameObject().SetActive(true);
}

void ShoppingBag::OnEndEdit() {
    // Decides by the last lookup answer and does not ask again; without a valid one nothing goes
    // to the order.
    if (!_hasValidPostcode) {
        EnableInvalidPostcode();
        return;
    }
    DisableInvalidPostcode();
    std::string typed = PostCodeText ? PostCodeText->text : std::string();
    // Brought into the same form the lookup check compared, so the order gets the text that was
    // found valid.
    SetVerifiedValidPostcode(UpperAscii(StringExtensions::TrimWithZeroWidthSpace(typed)));
}

void ShoppingBag::SetVerifiedValidPostcode(const std::string& postcode) {
    _hasValidPostcode = true;
    // Kept before the service answers, because OnAddedPostcode reports it and the bar is filled
    // from it when opened again.
    _acceptedPostcode = postcode;
    AddPostcode(postcode);
    DisableInvalidPostcode();
    SetPostcodeText(postcode);
}

// Shows the postcode as a link inside the delivery label and makes the label pressable;
// EditPostCode opens the bar when link 0 is pressed.
void ShoppingBag::SetPostcodeText(const std::string& postcode) {
    if (DeliveryLabel)
        DeliveryLabel->SetText("Delivery Charge(<color=#0058ABFF><link='0'><u>" + postcode + "</color></link></u>)");
    if (DeliveryLabelPress) DeliveryLabelPress->SetEnabled(true);
}

void ShoppingBag::SetDeliveryCost(const std::string& grossAmount) {
    SetPriceText(grossAmount, DeliveryValue.get());
}

void ShoppingBag::AddPostcode(const std::string& text) {
    // One arrangement at a time: a second postcode given while the first is being put is ignored.
    if (_isPuttingDeliveryArrangement) return;
    // The same postcode is not sent twice, unless the service has reset the delivery and needs it
    // again to work out a price.
    if (_da && _da->DeliveryArea && _da->DeliveryArea->PostalCode == text &&
        !SalesOrderHasNotification("DELIVERY_RESET"))
        return;
    so::DeliveryArrangement body;
    body.DeliveryArea.emplace();
    body.DeliveryArea->PostalCode = StringExtensions::TrimWithZeroWidthSpace(text);
    SetLoadingBlocker(true);
    if (PostCodeInputField) PostCodeInputField->DeactivateInputField();
    // Makes the checkout wait. The success callback and OnAddPostcodeError both lower it; left
    // raised, it would block further postcodes as well.
    _isPuttingDeliveryArrangement = true;
    Report("postcode", {{"postcode", *body.DeliveryArea->PostalCode}});
    engine::Ref<ShoppingBag> self(this);
    Service().PutDeliveryArrangement(
        _userId.value_or(""), body,
        [self](std::shared_ptr<so::DeliveryArrangement> da) {
            if (!self) return;
            self->SetLoadingBlocker(false);
            self->_isPuttingDeliveryArrangement = false;
            // Puts the new arrangement into the held order, so the checkout finds it before the
            // refill has come back. The fields are copied one by one because the answer has a
            // different type. Shortages from the previous arrangement disappear with it.
            if (da && self->lastSalesOrder) {
                auto& method = self->lastSalesOrder->FulfilmentMethod;
                if (!method) method.emplace();
                so::DeliveryArrangementGet got;
                got.DeliveryArea = da->DeliveryArea;
                got.DeliveryItemGroupList = da->DeliveryItemGroupList;
                got.DeliveryPrice = da->DeliveryPrice;
                method->DeliveryArrangement = std::move(got);
            }
            // Remembered for the duplicate test above. A null answer is stored too, so the same
            // postcode can then be tried again.
            self->_da = da;
            self->OnAddedPostcode(da);
        },
        [self](const ServiceError& e) {
            if (self) self->OnAddPostcodeError(e);
        });
}

void ShoppingBag::OnAddedPostcode(std::shared_ptr<so::DeliveryArrangement> da) {
    DisablePostCodeBar();
    // Without an arrangement the postcode does not count as accepted, and a waiting checkout is
    // not resumed.
    if (!da) {
        Debug::LogError()("AddPostcode object is null. FAIL");
        return;
    }
    _acceptedValidPostcode = true;
    Debug::Log()("AddPostcode SUCCESSSS");
    std::string price = da->DeliveryPrice ? da->DeliveryPrice->GrossAmount.value_or("") : std::string();
    Report("delivery", {{"postcode", _acceptedPostcode}, {"price", price}});
    // The refill is started before the listeners are told, since the checkout they may resume
    // reads the order.
    FillShoppingBagBySalesOrder(nullptr);
    OnAcceptedPostcode.Raise();
}

void ShoppingBag::OnAddPostcodeError(const ServiceError& error) {
    SetLoadingBlocker(false);
    _isPuttingDeliveryArrangement = false;
    if (DeliveryValue) DeliveryValue->SetText("-");
    DisablePostCodeBar();
    // The service refuses the delivery without saying here which lines are to blame, so every line
    // with a known product is listed with its full ordered quantity.
    if (error.Value1 == 400) {
        std::vector<std::pair<ProductPtr, int>> pairs;
        if (const auto* lines = Lines(lastSalesOrder.get())) {
            for (const auto& line : *lines)
                if (auto product = ProductOf(line.ItemNo)) pairs.emplace_back(product, ReadWhole(line.SalesOrderQty));
        }
        Report("delivery error", {{"status", "400"}, {"listed", std::to_string(pairs.size())}});
        if (Drawer) Drawer->ShowUnavailable(std::move(pairs), std::nullopt);
        return;
    }
    // No products to list in this case: the drawer gets the service's own message, or nothing when
    // the answer carried no error list.
    if (error.Value1 == 404) {
        Report("delivery error", {{"status", "404"}});
        std::optional<std::string> text;
        if (error.Value3) text = error.Value3->GetConcatenatedErrorMessage();
        if (Drawer) Drawer->ShowUnavailable(std::nullopt, text);
        return;
    }
    HandleGeneralError(error);
}

void ShoppingBag::EditPostCode(std::optional<int> linkUnderPress) {
    if (CityText) CityText->gameObject().SetActive(false);
    // An empty optional does not equal 0, so a press beside the link hides the city name and does
    // not open the bar.
    if (linkUnderPress == 0) EnablePostCodeBar();
}

// Turns the delivery value back into a plain black price that cannot be pressed, undoing the
// button that ApplyDeliveryReset makes of it.
void ShoppingBag::FormatPostcodeFields() {
    if (DeliveryValuePress) DeliveryValuePress->SetEnabled(false);
    if (DeliveryValue) {
        DeliveryValue->color = {0, 0, 0, 1};
        DeliveryValue->fontStyle = ui::Text::Normal;
    }
}

}  // namespace zelto
