/*
 * Builds and sends the HTTP requests for a user's sales order: session, cart, addresses, delivery,
 * payment group and order state. Each request method gets its address from Url, which encodes the
 * arguments and lets VUZ choose the server and fill the numbered placeholders. Calls whose reply
 * matters to the caller mostly go through Apicall, those that only need to report success go
 * through CallForCompletion, and two build their own Completion and call Send directly. The
 * object's shared state is authorizationCookies, which GetSessionContext empties and then refills
 * from the reply, so that call sets up the session whose cookies GetCookies hands out.
 */
#include "shop/SalesOrderService.h"

#include "catalogue/ApiV2.h"
#include "catalogue/RuvoSettings.h"
#include "catalogue/WebAPI.h"
#include "core/TilkController.h"

#include <cctype>

namespace zelto {
namespace {

namespace so = Api::Ecommerce::SalesOrder;
using platform::HttpMethod;

// The cast to unsigned char is needed because std::tolower is undefined for negative values other
// than EOF, which a plain char can hold for non-ASCII bytes.
std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Gives null while WebAPI has no api object, so callers must test the result before reading from
// it.
std::shared_ptr<RuvoSettings> Settings() {
    const auto& api = WebAPI::Instance().api;
    return api ? api->Settings() : nullptr;
}

}  // namespace

// Replaces {0}, {1} and so on with the value at that index, wherever the mark occurs and however
// often. For example, "/{1}/{0}" with the values "gb" and "en" becomes "/en/gb". A mark with no
// matching value stays in the text, and a value with no mark is ignored.
std::string VUZ::Fill(std::string_view text, const std::vector<std::string>& values) {
    std::string out(text);
    size_t index = 0;
    for (const std::string& value : values) {
        std::string mark = "{" + std::to_string(index++) + "}";
        // The search resumes after the inserted value. Resuming at the same position would loop
        // forever if a value contained its own mark.
        for (size_t at = out.find(mark); at != std::string::npos; at = out.find(mark, at + value.size())) {
            out.replace(at, mark.size(), value);
        }
    }
    return out;
}

// Picks the server part of the address, with its country and language marks still unfilled.
// Without a controller, or with any backend but PROD, the test server is used, so production is
// reached only when it is explicitly selected.
std::string VUZ::BaseUrl(const RetailServiceSettings& settings) {
    auto* hub = TilkController::instance;
    if (!hub || hub->ruvoBackend != TilkController::RuvoBackend::PROD) {
        return settings.TestUrl + std::string(kTemplatePath);
    }
    const auto& api = WebAPI::Instance().api;
    // Holding the shared pointer in a local keeps the settings object alive while the raw market
    // pointer is read below.
    auto ruvo = Settings();
    const Locale* market = ruvo && api ? ruvo->GetSettingLocale(api->ApiLocale()) : nullptr;
    // A market's own base address is returned whole, without kTemplatePath, so it must already
    // contain any path it needs. A missing market or an empty address falls through to the general
    // production address.
    if (market && !market->SalesOrderBaseUrl.empty()) return market->SalesOrderBaseUrl;
    return settings.ProductionUrl + std::string(kTemplatePath);
}

// Splits the locale at its first dash and fills the base with country as {0} and language as {1}.
// For example, "en-GB" is lowered to "en-gb" and gives language "en" and country "gb".
std::string VUZ::ConstructUrl(const RetailServiceSettings& settings, std::string_view path, const std::string& locale,
                              const std::vector<std::string>& args) {
    std::string lower = Lower(locale);
    size_t dash = lower.find('-');
    std::string language = lower.substr(0, dash);
    // With no dash, the substr above has already taken the entire text as the language, and the
    // country stays empty. The test also avoids computing dash + 1 from npos, which would wrap to
    // 0 and repeat the language as the country.
    std::string country = dash == std::string::npos ? std::string() : lower.substr(dash + 1);
    std::string base =
        Fill(BaseUrl(settings), {ApiEcommerceBase::PathSegment(country), ApiEcommerceBase::PathSegment(language)});
    // Base and path are filled separately because both number their marks from {0}. Joining them
    // first would put the country where the path expects its first argument.
    return base + Fill(path, args);
}

// Read from the settings on each call, so a request uses the values current when it is built.
// Missing settings give an empty string, which the request methods pass on to the headers
// unchecked.
std::string SalesOrderService::RuvoConsumerId() const {
    auto ruvo = Settings();
    return ruvo ? ruvo->RuvoAPIConsumerId : std::string();
}

std::string SalesOrderService::RuvoContractId() const {
    auto ruvo = Settings();
    return ruvo ? ruvo->RuvoAPIContractId : std::string();
}

// Returns a copy, so changes made by the caller don't reach the stored cookies. The optional is
// filled with an empty list on first use because dereferencing an empty optional is undefined.
std::vector<ApiEcommerceBase::Cookie> SalesOrderService::GetCookies() {
    if (!authorizationCookies) authorizationCookies.emplace();
    return *authorizationCookies;
}

// Appends without looking for an existing cookie of the same name, so duplicates are kept in order
// of arrival.
void SalesOrderService::AddCookie(Cookie cookie) {
    if (!authorizationCookies) authorizationCookies.emplace();
    authorizationCookies->push_back(std::move(cookie));
}

// Arguments go through PathSegment before they are placed in the path, so callers pass raw values.
// Their order must match the numbering of the marks in the path.
std::string SalesOrderService::Url(std::string_view path, std::initializer_list<std::string> args) const {
    std::vector<std::string> encoded;
    for (const auto& arg : args) encoded.push_back(PathSegment(arg));
    return VUZ::ConstructUrl(settings_, path, Locale(), encoded);
}

// Sends a request whose success is reported by a callback without data. TError is also given as
// the success type merely to satisfy MakeCompletion, since the parse step built from it is
// replaced here.
template <class TBody, class TError>
ApiEcommerceBase::RequestPtr SalesOrderService::CallForCompletion(std::string url, HttpMethod method, const TBody* body,
                                                                  Done callback, ErrorCallback<TError> errorCallback) {
    // The error side as every call has it; the success side reads nothing.
    Completion completion = MakeCompletion<TError, TError>(false, nullptr, std::move(errorCallback));
    // The reply's contents are ignored, so an empty or unexpected body can't turn a success into a
    // parse error. The callback isn't run here but wrapped in a returned function, which leaves
    // the time of the call to whoever runs the completion.
    completion.parse = [callback](int, const std::string&, const std::string&) -> std::function<void()> {
        return [callback] {
            if (callback) callback();
        };
    };
    std::optional<std::string> text;
    // The body is turned into text before Send, so the pointer only has to stay valid during this
    // call and callers may pass a local object. A null pointer sends no body.
    if (body) text = XmlBody(*body);
    return Send(std::move(url), method, std::move(text),
                RetailHeaders(AcceptHeader::XML_V2, RuvoConsumerId(), RuvoContractId()), std::move(completion), true);
}

// The stored cookies are dropped when the call is made, not when it succeeds, so after a failure
// the old session's cookies are gone too.
SalesOrderService::RequestPtr SalesOrderService::GetSessionContext(Callback<so::SessionContext> callback,
                                                                   ErrorCb errorCallback) {
    // A new session: the request goes without the old one's cookies.
    authorizationCookies = std::vector<Cookie>{};
    Completion completion =
        MakeCompletion<so::SessionContext, so::ErrorList>(false, std::move(callback), std::move(errorCallback));
    // The reply may arrive after this service is destroyed. The weak pointer lets the handler
    // notice that before it touches this, and doesn't itself extend any lifetime.
    std::weak_ptr<int> alive = alive_;
    completion.succeeded = [this, alive](const platform::HttpResponse& answer) {
        if (alive.expired()) return;
        for (auto& cookie : ReadCookies(answer)) AddCookie(std::move(cookie));
    };
    return Send(Url(VUZ::GetSessionContext), HttpMethod::Get, std::nullopt,
                RetailHeaders(AcceptHeader::XML_V1, RuvoConsumerId(), RuvoContractId()), std::move(completion), true);
}

// Sends the items and hands the caller the item list read from the reply, unlike
// UpdateItemsInCart, which reports only that the change succeeded.
SalesOrderService::RequestPtr SalesOrderService::AddItemToCart(const std::string& userId,
                                                               const so::SalesOrderItemList& items,
                                                               Callback<so::SalesOrderItemList> callback,
                                                               ErrorCb errorCallback) {
    return Apicall<so::SalesOrderItemList, so::SalesOrderItemList, so::ErrorList>(
        Url(VUZ::PostSalesItemInCart, {userId}), HttpMethod::Post, AcceptHeader::XML_V2, RuvoConsumerId(),
        RuvoContractId(), &items, std::move(callback), std::move(errorCallback), true);
}

SalesOrderService::RequestPtr SalesOrderService::UpdateItemsInCart(const std::string& userId,
                                                                   const so::SalesOrderItemList& items, Done callback,
                                                                   ErrorCb errorCallback) {
    return CallForCompletion<so::SalesOrderItemList, so::ErrorList>(
        Url(VUZ::PutSalesItemInCart, {userId}), HttpMethod::Put, &items, std::move(callback), std::move(errorCallback));
}

SalesOrderService::RequestPtr SalesOrderService::GetSalesOrder(const std::string& userId,
                                                               Callback<so::SalesOrderGet> callback,
                                                               ErrorCb errorCallback) {
    return Apicall<so::SalesOrderGet, so::ErrorList>(Url(VUZ::GetSalesOrder, {userId}), HttpMethod::Get,
                                                     AcceptHeader::XML_V2, RuvoConsumerId(), RuvoContractId(),
                                                     std::move(callback), std::move(errorCallback), true);
}

// Uses the same path as GetSalesOrder; only the HTTP method tells the two requests apart. The
// accepted version and the reply type differ as well, so the two calls can't share a parser.
SalesOrderService::RequestPtr SalesOrderService::DeleteSalesOrder(const std::string& userId,
                                                                  Callback<so::SalesOrder> callback,
                                                                  ErrorCb errorCallback) {
    return Apicall<so::SalesOrder, so::ErrorList>(Url(VUZ::GetSalesOrder, {userId}), HttpMethod::Delete,
                                                  AcceptHeader::XML_V1, RuvoConsumerId(), RuvoContractId(),
                                                  std::move(callback), std::move(errorCallback), true);
}

SalesOrderService::RequestPtr SalesOrderService::PutDeliveryArrangement(const std::string& userId,
                                                                        const so::DeliveryArrangement& delivery,
                                                                        Callback<so::DeliveryArrangement> callback,
                                                                        ErrorCb errorCallback) {
    return Apicall<so::DeliveryArrangement, so::DeliveryArrangement, so::ErrorList>(
        Url(VUZ::PutDeliveryArrangement, {userId}), HttpMethod::Put, AcceptHeader::XML_V2, RuvoConsumerId(),
        RuvoContractId(), &delivery, std::move(callback), std::move(errorCallback), true);
}

// Errors are read as ErrorListCustomerService here and in PutBillingAddress, not as the ErrorList
// used by the cart calls, so the error callback has a different type.
SalesOrderService::RequestPtr SalesOrderService::PutDeliveryAddress(const std::string& userId,
                                                                    const so::DeliveryAddress& address, Done callback,
                                                                    CustomerErrorCb errorCallback) {
    return CallForCompletion<so::DeliveryAddress, so::ErrorListCustomerService>(
        Url(VUZ::PutDeliveryAddress, {userId}), HttpMethod::Put, &address, std::move(callback),
        std::move(errorCallback));
}

SalesOrderService::RequestPtr SalesOrderService::PutBillingAddress(const std::string& userId,
                                                                   const so::BillingAddress& address, Done callback,
                                                                   CustomerErrorCb errorCallback) {
    return CallForCompletion<so::BillingAddress, so::ErrorListCustomerService>(
        Url(VUZ::PutBillingAddress, {userId}), HttpMethod::Put, &address, std::move(callback),
        std::move(errorCallback));
}

// The arguments fill {0} to {3} in the order user, item group, first day, last day. The day
// numbers are sent as given, with no check that fromDay comes before toDay.
SalesOrderService::RequestPtr SalesOrderService::GetDeliveryTimeWindows(const std::string& userId,
                                                                        int deliveryItemGroup, int fromDay, int toDay,
                                                                        Callback<so::DeliveryTimeWindowList> callback,
                                                                        ErrorCb errorCb) {
    return Apicall<so::DeliveryTimeWindowList, so::ErrorList>(
        Url(VUZ::GetDeliveryTimeWindows,
            {userId, std::to_string(deliveryItemGroup), std::to_string(fromDay), std::to_string(toDay)}),
        HttpMethod::Get, AcceptHeader::XML_V2, RuvoConsumerId(), RuvoContractId(), std::move(callback),
        std::move(errorCb), true);
}

// Shorthand that asks for days 0 to 7.
SalesOrderService::RequestPtr SalesOrderService::GetDeliveryTimeWindows(const std::string& userId,
                                                                        int deliveryItemGroup,
                                                                        Callback<so::DeliveryTimeWindowList> callback,
                                                                        ErrorCb errorCb) {
    return GetDeliveryTimeWindows(userId, deliveryItemGroup, 0, 7, std::move(callback), std::move(errorCb));
}

SalesOrderService::RequestPtr SalesOrderService::PutDeliveryTimeWindow(const std::string& userId,
                                                                       const std::string& deliveryItemGroup,
                                                                       const so::DeliveryTimeWindowPut& timeWindow,
                                                                       Done callback, ErrorCb errorCb) {
    return CallForCompletion<so::DeliveryTimeWindowPut, so::ErrorList>(
        Url(VUZ::PutDeliveryTimeWindow, {userId, deliveryItemGroup}), HttpMethod::Put, &timeWindow, std::move(callback),
        std::move(errorCb));
}

// The state object is local, which is fine because CallForCompletion turns it into text before
// returning.
SalesOrderService::RequestPtr SalesOrderService::PutSalesOrderToProcessing(const std::string& userId, Done callback,
                                                                           ErrorCb errorCallback) {
    so::SalesOrderState state;
    state.Text = "PROCESSING";
    return CallForCompletion<so::SalesOrderState, so::ErrorList>(
        Url(VUZ::PutSalesOrderState, {userId}), HttpMethod::Put, &state, std::move(callback), std::move(errorCallback));
}

SalesOrderService::RequestPtr SalesOrderService::PostPaymentGroupUnknown(const std::string& userId,
                                                                         Callback<so::PaymentGroupResponse> callback,
                                                                         ErrorCb errorCallback) {
    so::PaymentGroup group;
    group.PaymentType = "UNKNOWN";
    return Apicall<so::PaymentGroup, so::PaymentGroupResponse, so::ErrorList>(
        Url(VUZ::PostPaymentGroup, {userId}), HttpMethod::Post, AcceptHeader::XML_V2, RuvoConsumerId(),
        RuvoContractId(), &group, std::move(callback), std::move(errorCallback), true);
}

// One callback serves both outcomes: on success it gets the raw reply text, on failure a null
// pointer. A successful reply with no body still gives a non-null pointer to an empty string, so
// callers must test the pointer and not the text. Error details are not passed on.
SalesOrderService::RequestPtr SalesOrderService::PutFulfilmentMethod(
    const std::string& userId, const so::FulfilmentMethod& method,
    std::function<void(std::shared_ptr<std::string>)> callback) {
    Completion completion = MakeCompletion<so::ErrorList, so::ErrorList>(false, nullptr, nullptr);
    completion.parse = [callback](int, const std::string&, const std::string& body) -> std::function<void()> {
        // The body is copied into a shared string while parse runs, because the returned function
        // may be called after the referenced reply text is gone.
        return [callback, text = std::make_shared<std::string>(body)] {
            if (callback) callback(text);
        };
    };
    completion.failed = [callback](int, const std::string&, const std::string&, bool) {
        if (callback) callback(nullptr);
    };
    return Send(Url(VUZ::PutFulfilmentMethod, {userId}), HttpMethod::Put, XmlBody(method),
                RetailHeaders(AcceptHeader::XML_V2, RuvoConsumerId(), RuvoContractId()), std::move(completion), true);
}

}  // namespace zelto
