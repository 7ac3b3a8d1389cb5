/*
 * Answers the sales-order calls from carts kept in memory. Route finds the market in the path, and
 * Handle checks the headers, then either opens a session or finds the caller's cart by user id and
 * cookie. The private Cart sends the rest of the path on to the item, delivery, checkout or order
 * code. Handle holds the one mutex during all cart work, so the methods below it use the Session
 * without locking. The session's postcode ties the parts together: while it is empty, the order
 * shows no delivery and no time windows can be read or chosen.
 */
#include "sim/BackendSalesOrder.h"

#include "platform/Cipher.h"
#include "engine/WallClock.h"
#include "platform/Xml.h"
#include "sim/SalesOrderXml.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>

namespace sim {
namespace {

using platform::XmlNode;
using platform::XmlOut;
using salesorder::ChildText;
using salesorder::Elem;
using salesorder::kORD2;
using salesorder::kSVC2;
using salesorder::kV2;

// Looked for inside the path rather than at its start, because the country and language, and
// perhaps a market's prefix, stand before it.
constexpr std::string_view kService = "/retail/qorb/customer/kyv/";
constexpr std::string_view kSalesOrder = "/salesorder/";
// Handle compares the accept header with this whole string, and replies carry it as their content
// type, so a change here alters both directions.
constexpr std::string_view kV1 = "application/vnd.ruvo.qorb+xml; version=1.0";
// This and the next two are only the tails of XML namespaces; Ns puts namespaceRoot_ in front of
// them.
constexpr std::string_view kSVC12 = "/qorb/SalesOrderService/1.2/";
constexpr std::string_view kORD12 = "/qorb/SalesOrder/1.2/";
constexpr std::string_view kAUTH = "/cem/qorb/kyv/AuthenticationService/1.0/";

// Gives at least one part, and keeps empty ones: "a//b" gives "a", "" and "b". The parts are views
// into the text, which must therefore outlive them.
std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    while (true) {
        size_t at = text.find(separator);
        parts.push_back(text.substr(0, at));
        if (at == std::string_view::npos) return parts;
        text.remove_prefix(at + 1);
    }
}

std::string Money(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

void Price(XmlOut& parent, std::string_view name, double gross, const std::string& currency) {
    XmlOut price = parent.Child(name);
    Elem(price, "so:GrossAmount", Money(gross));
    Elem(price, "so:NetAmount", Money(gross / 1.2));
    Elem(price, "so:VatAmount", Money(gross - gross / 1.2));
    Elem(price, "so:CurrencyCode", currency);
}

// Accepts a whole number from 0 up and nothing around it. Absent or empty text, "-1", "+1", " 1",
// "3x" and a number too large for int all give none. Zero passes, as PUT uses it to remove a line.
std::optional<int> Whole(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    int value = 0;
    auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), value);
    if (ec != std::errc() || end != text->data() + text->size() || value < 0) return std::nullopt;
    return value;
}

}  // namespace

// The data is kept by reference, so it must outlive the service; the strings are owned.
SalesOrderService::SalesOrderService(const BackendData& data, std::string baseUrl, std::string namespaceRoot,
                                     std::string consumer, std::string contract)
    : data_(data),
      baseUrl_(std::move(baseUrl)),
      namespaceRoot_(std::move(namespaceRoot)),
      consumer_(std::move(consumer)),
      contract_(std::move(contract)) {}

// The placeholders stay in the result for the caller to fill in. Route takes the two leading
// segments made here off again, so the two have to agree on the layout.
std::string SalesOrderService::MarketTemplate(const std::string& baseUrl, const std::string& marketKey) {
    return baseUrl + std::string(kSalesOrder) + marketKey + "/{0}/{1}/retail/qorb/";
}

// Copies the lines out under the lock, so the result stays valid while requests go on changing the
// cart. An unknown user gives an empty list. The mutex is not recursive: calling this from code
// that Handle runs under its lock would block.
std::vector<std::pair<std::string, int>> SalesOrderService::Cart(const std::string& userId) const {
    std::lock_guard lock(mutex_);
    std::vector<std::pair<std::string, int>> out;
    auto it = sessions_.find(userId);
    if (it == sessions_.end()) return out;
    for (const auto& line : it->second.lines) out.emplace_back(line.itemNo, line.quantity);
    return out;
}

// None means that the path is not this service's; once the layout fits, even a failure is a reply.
// "/gb/en" before the service part splits into "gb" and "en" and is looked up as "en-gb", language
// first.
std::optional<HttpServerReply> SalesOrderService::Route(const HttpServerRequest& request) {
    std::string_view path = request.path;
    size_t service = path.find(kService);
    if (service == std::string_view::npos) return std::nullopt;
    // "/{country}/{language}" or "/salesorder/{market}/{country}/{language}" before the service's path.
    auto head = Split(path.substr(1, service - 1), '/');
    // The substr takes the slashes off both ends of the constant. The market segment is dropped
    // along with the prefix: country and language alone pick the market.
    if (head.size() == 4 && head[0] == kSalesOrder.substr(1, kSalesOrder.size() - 2))
        head.erase(head.begin(), head.begin() + 2);
    if (head.size() != 2) return std::nullopt;
    const MarketSource* market = data_.FindMarket(std::string(head[1]) + "-" + std::string(head[0]));
    if (!market) return Error(404, "UNKNOWN_MARKET", "No such market");
    return Handle(request, *market, path.substr(service + kService.size()));
}

// Checks the headers before the path, so a wrong consumer gets 401 and a wrong media type 406 even
// where the path would be a 404.
HttpServerReply SalesOrderService::Handle(const HttpServerRequest& request, const MarketSource& market,
                                          std::string_view rest) {
    if (request.Header("consumer") != consumer_ || request.Header("contract") != contract_) {
        return Error(401, "NOT_AUTHORISED", "Unknown consumer or contract");
    }
    std::string accept = request.Header("accept");
    bool session = rest == "sessioncontext";
    // Version 1.0 is spoken by the session call and by DELETE, version 2 by the others.
    bool v1 = session || request.method == "DELETE";
    if (accept != (v1 ? kV1 : kV2)) return Error(406, "NOT_ACCEPTABLE", "Unsupported media type");
    // NewSession locks the mutex itself, so it has to be called before the lock below is taken.
    if (session) return request.method == "GET" ? NewSession() : Error(405, "METHOD", "GET only");

    auto parts = Split(rest, '/');
    if (parts.size() < 3 || parts[1] != "orders" || parts[2] != "@cart") return Error(404, "NOT_FOUND", "Not found");
    // Held until the reply is built: the reference into sessions_ is passed down, and both the
    // lookup and the changes to the session need it.
    std::lock_guard lock(mutex_);
    auto it = sessions_.find(std::string(parts[0]));
    // A cart is reached only with its own session's cookie: any other request learns nothing of it.
    std::string cookies = request.Header("Cookie");
    bool own = false;
    if (it != sessions_.end()) {
        // Cookies are separated by "; ", so the blanks after a semicolon are taken off before
        // comparing. The whole pair must match, not just a part of the value.
        for (auto pair : Split(cookies, ';')) {
            while (pair.starts_with(' ')) pair.remove_prefix(1);
            own = own || pair == "SID=" + it->second.sid;
        }
    }
    if (!own) return Error(404, "CART_NOT_FOUND", "The cart does not exist");
    // What follows the cart's own path: "U000001/orders/@cart/items" leaves "/items", and the bare
    // cart path leaves an empty string.
    std::string_view cartRest =
        rest.substr(std::min(rest.size(), parts[0].size() + std::string_view("/orders/@cart").size()));
    return Cart(request, market, it->second, cartRest);
}

// Opens an empty cart and hands out both things that later calls need: the user id in the body,
// which goes into the path, and the SID cookie that Handle compares.
HttpServerReply SalesOrderService::NewSession() {
    std::string user;
    std::string sid = salesorder::RandomToken(32);
    {
        std::lock_guard lock(mutex_);
        char id[32];
        // Both counters advance under the lock, so two sessions cannot share a number. The first
        // user is U000001 with order 1100001; after 999999 the id just grows a digit.
        std::snprintf(id, sizeof id, "U%06d", nextUser_++);
        user = id;
        Session fresh;
        fresh.sid = sid;
        fresh.checkout.orderId = std::to_string(1100000 + nextOrder_++);
        sessions_[user] = std::move(fresh);
    }
    platform::XmlWriteDocument doc;
    XmlOut root = doc.Root("ns3:SessionContext");
    root.Attribute("xmlns:ns3", Ns(kAUTH));
    Elem(root, "UserType", "ANONYMOUS");
    Elem(root, "UserId", user);
    auto reply = HttpServerReply::Text(200, doc.ToString({}), std::string(kV1));
    // Two separate headers, as each Set-Cookie carries one cookie.
    reply.headers.emplace_back("Set-Cookie", "SID=" + sid + "; Path=/");
    reply.headers.emplace_back("Set-Cookie", "LB=1");
    return reply;
}

// The caller must hold the mutex. The delivery paths and the checkout get their turn first, and
// what none of them takes has to be "/items".
HttpServerReply SalesOrderService::Cart(const HttpServerRequest& request, const MarketSource& market, Session& session,
                                        std::string_view rest) {
    if (rest.empty()) {
        if (request.method == "GET") return Order(market, session, false);
        if (request.method == "DELETE") {
            // The reply is built before the lines go, so it still shows what was in the cart.
            // nextLine is not set back, and later lines get ids not used before.
            auto reply = Order(market, session, true);
            session.lines.clear();
            return reply;
        }
        return Error(405, "METHOD", "GET or DELETE only");
    }
    if (rest == "/fulfilmentmethod/deliveryarrangement") return DeliveryArrangement(request, market, session);
    constexpr std::string_view kGroups = "/fulfilmentmethod/deliveryarrangement/deliveryitemgroup/";
    if (rest.starts_with(kGroups)) return TimeWindows(request, market, session, rest.substr(kGroups.size()));
    if (auto reply = CheckoutCall(request, session, rest)) return *reply;
    if (rest != "/items") return Error(404, "NOT_FOUND", "Not found");
    bool post = request.method == "POST";
    if (!post && request.method != "PUT") return Error(405, "METHOD", "POST or PUT only");
    auto doc = platform::XmlDocument::ParseText(request.body);
    if (!doc || doc.value().Root().LocalName() != "SalesOrderItemList" ||
        doc.value().Root().NamespaceUri() != Ns(kSVC2)) {
        return Error(400, "BAD_BODY", "The body is not an item list");
    }
    std::vector<Line> changes;
    bool ok = true;
    // Children of another name or namespace are passed over. A POST item needs an item number and
    // must not bring an id, since ids are given out here; a PUT item needs the id. Both need a
    // quantity that Whole accepts, and one bad item refuses the whole list.
    doc.value().Root().ForEachChild([&](XmlNode item) {
        if (item.LocalName() != "SalesOrderItem" || item.NamespaceUri() != Ns(kORD2)) return true;
        Line line;
        line.id = ChildText(item, "Id").value_or("");
        line.itemNo = ChildText(item, "ItemNo").value_or("");
        line.itemType = ChildText(item, "ItemType").value_or("ART");
        line.unit = ChildText(item, "SalesOrderQtyType").value_or("PIECES");
        auto quantity = Whole(ChildText(item, "SalesOrderQty"));
        ok = ok && quantity && (post ? line.id.empty() && !line.itemNo.empty() : !line.id.empty());
        if (quantity) line.quantity = *quantity;
        changes.push_back(std::move(line));
        return ok;
    });
    if (!ok || changes.empty()) return Error(400, "BAD_ITEM", "An item is not valid");
    if (!post) {
        // A first pass only looks the ids up, so a PUT that names an unknown line is refused
        // before anything has changed.
        for (const auto& change : changes) {
            auto line = std::find_if(session.lines.begin(), session.lines.end(),
                                     [&](const Line& l) { return l.id == change.id; });
            if (line == session.lines.end()) return Error(404, "ITEM_NOT_FOUND", "No such line");
        }
        for (const auto& change : changes) {
            auto line = std::find_if(session.lines.begin(), session.lines.end(),
                                     [&](const Line& l) { return l.id == change.id; });
            if (change.quantity == 0) {
                session.lines.erase(line);
            } else {
                line->quantity = change.quantity;
            }
        }
        // The notice is raised only if an area had been accepted. Clearing the postcode is enough
        // to withdraw the delivery: the price, group and window left behind are not read while it
        // is empty, and the next arrangement overwrites them.
        if (!session.postcode.empty()) session.deliveryReset = true;
        session.postcode.clear();
        return HttpServerReply::Text(200, "", std::string(kV2));
    }
    if (!session.postcode.empty()) session.deliveryReset = true;
    session.postcode.clear();
    platform::XmlWriteDocument out;
    XmlOut root = out.Root("os:SalesOrderItemList");
    root.Attribute("xmlns:os", Ns(kSVC2));
    root.Attribute("xmlns:so", Ns(kORD2));
    for (auto& change : changes) {
        if (change.quantity == 0) return Error(400, "BAD_QUANTITY", "An added quantity must be positive");
        // An item already in the cart adds to its line instead of making a second one. With 2 in
        // the cart, a POST of 3 answers with the old line id and quantity 5, and the line keeps
        // its first type and unit.
        auto line = std::find_if(session.lines.begin(), session.lines.end(),
                                 [&](const Line& l) { return l.itemNo == change.itemNo; });
        if (line == session.lines.end()) {
            change.id = std::to_string(session.nextLine++);
            session.lines.push_back(change);
            // push_back may move the vector's storage, so the iterator has to be taken anew.
            line = session.lines.end() - 1;
        } else {
            line->quantity += change.quantity;
        }
        XmlOut item = root.Child("so:SalesOrderItem");
        Elem(item, "so:Id", line->id);
        Elem(item, "so:ItemNo", line->itemNo);
        Elem(item, "so:ItemType", line->itemType);
        Elem(item, "so:SalesOrderQty", std::to_string(line->quantity));
        Elem(item, "so:SalesOrderQtyType", line->unit);
    }
    return HttpServerReply::Text(201, out.ToString({}), std::string(kV2));
}

// Writes one order in two shapes. The 1.2 shape, used for the DELETE reply, has its own namespaces
// for the frame but the same "so:" items, which is why that namespace is declared in both. It
// leaves out line prices, notices, delivery and the balance.
HttpServerReply SalesOrderService::Order(const MarketSource& market, const Session& session, bool v12) const {
    platform::XmlWriteDocument doc;
    std::string o = v12 ? "o12:" : "so:";
    XmlOut root = doc.Root(v12 ? "s12:SalesOrder" : "os:SalesOrder");
    root.Attribute(v12 ? "xmlns:s12" : "xmlns:os", Ns(v12 ? kSVC12 : kSVC2));
    root.Attribute("xmlns:so", Ns(kORD2));
    if (v12) root.Attribute("xmlns:o12", Ns(kORD12));
    Elem(root, o + "Id", session.checkout.orderId);
    double total = 0;
    XmlOut list = root.Child(o + "SalesOrderItemList");
    for (const auto& line : session.lines) {
        // Stays 0 for an item number that the catalogue does not have, so such a line is listed
        // without adding to the total.
        double piece = 0;
        for (const auto& p : data_.catalogue().Products) {
            if (p.Gid == line.itemNo) piece = data_.WireProduct(p, market, baseUrl_).Price;
        }
        total += piece * line.quantity;
        XmlOut item = list.Child("so:SalesOrderItem");
        Elem(item, "so:Id", line.id);
        Elem(item, "so:ItemNo", line.itemNo);
        Elem(item, "so:ItemType", line.itemType);
        Elem(item, "so:SalesOrderQty", std::to_string(line.quantity));
        Elem(item, "so:SalesOrderQtyType", line.unit);
        if (!v12) {
            Price(item, "so:SalesOrderItemPrice", piece, market.Currency);
            Price(item, "so:SalesOrderSubTotalPrice", piece * line.quantity, market.Currency);
        }
    }
    // The notice stays in each order read until a new arrangement is accepted; reading it does not
    // clear it.
    if (!v12 && session.deliveryReset) {
        XmlOut notices = root.Child("so:NotificationList");
        XmlOut notice = notices.Child("so:Notification");
        Elem(notice, "so:NotificationCode", "DELIVERY_RESET");
    }
    if (!v12 && !session.postcode.empty()) {
        // Has to come before the order price and the balance are written: two pieces at 100 with a
        // delivery of 39 give 239.00 in both.
        total += session.deliveryPrice;
        XmlOut method = root.Child("so:FulfilmentMethod");
        Elem(method, "so:FulfilmentMethod", "DELIVERY");
        XmlOut arrangement = method.Child("so:DeliveryArrangement");
        Price(arrangement, "so:DeliveryPrice", session.deliveryPrice, market.Currency);
        XmlOut area = arrangement.Child("so:DeliveryArea");
        Elem(area, "so:PostalCode", session.postcode);
        WriteGroups(arrangement, market, session);
    }
    Price(root, o + "SalesOrderPrice", total, market.Currency);
    Elem(root, o + "SalesOrderState", "CART");
    if (!v12) {
        XmlOut balance = root.Child("so:BalanceToPayAmount");
        Elem(balance, "so:amount", Money(total));
        Elem(balance, "so:CurrencyCode", market.Currency);
    }
    return HttpServerReply::Text(200, doc.ToString({}), std::string(v12 ? kV1 : kV2));
}

// Invented postcodes: two priced (a parcel and a truck delivery), one whose items cannot be delivered
// (400) and one outside every delivery area (404); any other is unknown (404).
HttpServerReply SalesOrderService::DeliveryArrangement(const HttpServerRequest& request, const MarketSource& market,
                                                       Session& session) {
    if (request.method != "PUT") return Error(405, "METHOD", "PUT only");
    auto doc = platform::XmlDocument::ParseText(request.body);
    if (!doc || doc.value().Root().LocalName() != "DeliveryArrangement") {
        return Error(400, "BAD_BODY", "The body is not a delivery arrangement");
    }
    std::optional<std::string> postcode;
    // With several areas the last one counts.
    doc.value().Root().ForEachChild([&](XmlNode child) {
        if (child.LocalName() == "DeliveryArea") postcode = ChildText(child, "PostalCode");
        return true;
    });
    if (!postcode || postcode->empty()) return Error(400, "BAD_AREA", "No postal code");
    struct Area {
        const char* postcode;
        double price;
        const char* group;
    };
    static constexpr Area kAreas[] = {{"SW1A 1AA", 9.95, "PARCEL"}, {"EC1A 1BB", 39, "TRUCK"}};
    // Tested ahead of the table, where it has no row and would end as the 404 of an unknown area.
    if (*postcode == "ZE1 0AA") return Error(400, "NOT_DELIVERABLE", "The items cannot be delivered there");
    const Area* found = nullptr;
    for (const auto& area : kAreas)
        if (*postcode == area.postcode) found = &area;
    if (!found) return Error(404, "UNKNOWN_AREA", "The postal code is outside every delivery area");
    // The session changes only from here on, after every check, so a refused request leaves an
    // earlier arrangement as it was.
    session.postcode = *postcode;
    session.deliveryPrice = found->price;
    session.deliveryGroup = found->group;
    session.deliveryReset = false;
    auto windows = OfferedWindows();
    // A truck starts with the earliest window; a parcel gets an empty id, which also removes a
    // window left from an earlier truck delivery.
    session.windowId = session.deliveryGroup == "TRUCK" && !windows.empty() ? windows.front().id : std::string();
    platform::XmlWriteDocument out;
    XmlOut root = out.Root("os:DeliveryArrangement");
    root.Attribute("xmlns:os", Ns(kSVC2));
    root.Attribute("xmlns:so", Ns(kORD2));
    Price(root, "so:DeliveryPrice", found->price, market.Currency);
    XmlOut area = root.Child("so:DeliveryArea");
    Elem(area, "so:PostalCode", *postcode);
    // Reads the group and window from the session, so it must follow the assignments above.
    WriteGroups(root, market, session);
    return HttpServerReply::Text(200, out.ToString({}), std::string(kV2));
}

// Built afresh on each call and not stored. The ids are made from the date and half-day, so calls
// on the same UTC day agree, and a stored windowId can be found again. Seven days in a row hold
// one Saturday and one Sunday, which makes 5 x 2 + 1 = 11 windows.
std::vector<SalesOrderService::Window> SalesOrderService::OfferedWindows() {
    using namespace std::chrono;
    const auto today = floor<days>(engine::WallClock::Now());
    std::vector<Window> out;
    for (int d = 1; d <= 7; ++d) {
        const sys_days day = today + days(d);
        const weekday wd{day};
        if (wd == Sunday) continue;
        const year_month_day date{day};
        char stamp[16];
        std::snprintf(stamp, sizeof stamp, "%04d%02u%02u", static_cast<int>(date.year()),
                      static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
        // Captures the day by reference and is used only within the same turn of the loop.
        auto at = [&](int hour) {
            char text[40];
            std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:00:00.0000000Z", static_cast<int>(date.year()),
                          static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()), hour);
            return std::string(text);
        };
        if (wd == Saturday) {
            out.push_back({std::string("TW") + stamp + "AM", at(9), at(13), 49});
            continue;
        }
        out.push_back({std::string("TW") + stamp + "AM", at(9), at(13), 39});
        out.push_back({std::string("TW") + stamp + "PM", at(13), at(17), 29});
    }
    return out;
}

// Puts every line into a single group with the id "1", the id that TimeWindows expects in its
// path. Lines are referred to by their line id, not by item number.
void SalesOrderService::WriteGroups(XmlOut& parent, const MarketSource& market, const Session& session) const {
    XmlOut groups = parent.Child("so:DeliveryItemGroupList");
    XmlOut group = groups.Child("so:DeliveryItemGroup");
    Elem(group, "so:Id", "1");
    Elem(group, "so:TransportMethod", session.deliveryGroup);
    Elem(group, "so:DeliveryItemGroupType", session.deliveryGroup);
    XmlOut items = group.Child("so:DeliveryItemList");
    for (const auto& line : session.lines) {
        XmlOut item = items.Child("so:DeliveryItem");
        Elem(item, "so:SalesOrderItemIdRef", line.id);
        Elem(item, "so:DeliveryItemQty", std::to_string(line.quantity));
        Elem(item, "so:DeliveryItemQtyType", line.unit);
    }
    if (session.windowId.empty()) return;
    // The id is looked up in today's offer. Once its day has dropped out of the week, nothing
    // matches and the group is written without a window.
    for (const auto& w : OfferedWindows()) {
        if (w.id != session.windowId) continue;
        XmlOut window = group.Child("so:TimeWindow");
        Elem(window, "so:Id", w.id);
        Elem(window, "so:FromDateTime", w.from);
        Elem(window, "so:ToDateTime", w.to);
        Price(window, "so:DeliveryPrice", w.price, market.Currency);
    }
}

// "1/timewindows?from=F&to=T" (GET, the offered week whatever the days asked for) and "1/timewindow"
// (PUT, one of the offered windows by its id and times). Only the arranged truck delivery has windows.
HttpServerReply SalesOrderService::TimeWindows(const HttpServerRequest& request, const MarketSource& market,
                                               Session& session, std::string_view rest) {
    auto parts = Split(rest, '/');
    if (parts.size() != 2 || (parts[1] != "timewindows" && parts[1] != "timewindow"))
        return Error(404, "NOT_FOUND", "Not found");
    if (session.postcode.empty() || parts[0] != "1")
        return Error(404, "GROUP_NOT_FOUND", "The order has no such delivery group");
    if (session.deliveryGroup != "TRUCK")
        return Error(404, "NO_TIME_WINDOWS", "The delivery group has no time windows");
    if (parts[1] == "timewindows") {
        if (request.method != "GET") return Error(405, "METHOD", "GET only");
        // Both must be given as whole numbers, and they may be equal: from=0 and to=0 passes,
        // from=3 and to=1 does not.
        std::optional<int> from, to;
        for (auto pair : Split(request.query, '&')) {
            if (pair.starts_with("from=")) from = Whole(std::string(pair.substr(5)));
            if (pair.starts_with("to=")) to = Whole(std::string(pair.substr(3)));
        }
        if (!from || !to || *to < *from) return Error(400, "BAD_DAYS", "from and to are whole days, from first");
        platform::XmlWriteDocument out;
        XmlOut root = out.Root("os:DeliveryTimeWindowList");
        root.Attribute("xmlns:os", Ns(kSVC2));
        root.Attribute("xmlns:so", Ns(kORD2));
        for (const auto& w : OfferedWindows()) {
            XmlOut window = root.Child("so:DeliveryTimeWindow");
            Elem(window, "so:id", w.id);
            Elem(window, "so:FromDateTime", w.from);
            Elem(window, "so:ToDateTime", w.to);
            Price(window, "so:DeliveryPrice", w.price, market.Currency);
        }
        return HttpServerReply::Text(200, out.ToString({}), std::string(kV2));
    }
    if (request.method != "PUT") return Error(405, "METHOD", "PUT only");
    auto doc = platform::XmlDocument::ParseText(request.body);
    if (!doc || doc.value().Root().LocalName() != "DeliveryTimeWindow")
        return Error(400, "BAD_BODY", "The body is not a delivery time window");
    XmlNode root = doc.value().Root();
    // The lower-case name matches the "so:id" that the list above writes, unlike the "so:Id" of
    // WriteGroups.
    auto id = ChildText(root, "id");
    auto from = ChildText(root, "FromDateTime");
    auto to = ChildText(root, "ToDateTime");
    for (const auto& w : OfferedWindows()) {
        if (id != w.id) continue;
        // An absent element compares unequal to any text, so leaving out a time refuses the window
        // just as a wrong one does. Ids are unique within the offer, so there is no need to look
        // further.
        if (from != w.from || to != w.to) break;
        session.windowId = w.id;
        return HttpServerReply::Text(200, "", std::string(kV2));
    }
    return Error(400, "BAD_WINDOW", "The time window is not offered");
}

// Takes no lock and reads only the namespace root, so it can be called with or without the mutex
// held. The entries have no prefix, unlike the root, and the content type is plain XML whichever
// version was asked for.
HttpServerReply SalesOrderService::Error(int status, const std::string& code, const std::string& message) const {
    platform::XmlWriteDocument doc;
    XmlOut root = doc.Root("os:ErrorList");
    root.Attribute("xmlns:os", Ns(kSVC2));
    XmlOut error = root.Child("Error");
    Elem(error, "ErrorCode", code);
    Elem(error, "ErrorMessage", message);
    return HttpServerReply::Text(status, doc.ToString({}), "application/xml");
}

}  // namespace sim
