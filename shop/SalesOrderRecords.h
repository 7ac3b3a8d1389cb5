/*
 * Describes the sales-order service's messages as plain structs with tables that tell the JSON and
 * XML code how to map them. A record pairs its members with `fields`, the JSON names, and
 * `xmlFields`, the XML names; a type that can be a document's root also has xmlRootName and
 * xmlNamespaceBelowRoot. Records nest through optionals and vectors, so a reader walks down from a
 * root such as SalesOrderGet and tests the levels on the way. ZonedDateTime has its own codecs,
 * given at the end. A member added to a record needs an entry in both tables.
 */
#pragma once

// The records of the retailer's sales-order service: the session context, the cart's items, the sales
// order as read, delivery arrangement and time windows, addresses, order state, payment group and the
// error lists. Data only, apart from the error lists' message join. Every member starts absent and an
// absent member is not written. Namespaces are the retailer's namespace root (a deployment value)
// followed by one of the six paths below; request bodies declare only "os" and "so" on their root.
// Lists are written as their item element repeated, with no wrapper. Any thread.

#include "platform/Json.h"
#include "platform/Xml.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace zelto::Api::Ecommerce::SalesOrder {

namespace rec = ::zelto::Api::Ecommerce::SalesOrder;
using Text = std::optional<std::string>;

namespace ns {
// The root elements of the 2.0 documents take this path, while the order members below them are
// listed with ORD2. XML compares the namespace along with the name, so an element listed with the
// wrong one of the two no longer matches.
inline constexpr std::string_view SVC2 = "/qorb/SalesOrderService/2.0/";
inline constexpr std::string_view ORD2 = "/qorb/SalesOrder/2.0/";
// SVC12 and ORD12 serve the version 1.2 answer, SalesOrder, in the same way as the 2.0 pair: the
// root in the service path and its direct children in the order path.
inline constexpr std::string_view SVC12 = "/qorb/SalesOrderService/1.2/";
inline constexpr std::string_view ORD12 = "/qorb/SalesOrder/1.2/";
// Used for the root of SessionContext.
inline constexpr std::string_view AUTH = "/cem/qorb/kyv/AuthenticationService/1.0/";
// Sets ErrorListCustomerService apart from ErrorList, whose root has the same name.
inline constexpr std::string_view CUST = "/cem/qorb/CustomerService/3.0/";
}  // namespace ns

// An XML Schema date-time with the kind of its zone: none written (unspecified), "Z" (UTC) or an offset
// (local). `wall` is the date and time as written, without the zone applied.
struct ZonedDateTime {
    // Decides how the offset is used: Moment subtracts it for Local alone, and ToIso writes "Z"
    // for Utc and no zone for Unspecified.
    enum class Kind { Unspecified, Utc, Local };
    // Typed as system time but not UTC when the kind is Local, so put two values in order by
    // Moment() and not by wall. The unit is 100 nanoseconds, which is seven decimals of a second.
    std::chrono::sys_time<std::chrono::duration<int64_t, std::ratio<1, 10000000>>> wall{};
    Kind kind = Kind::Unspecified;
    // Minutes east of UTC, negative to the west: "-05:30" is -330.
    int offsetMinutes = 0;  // Local only

    // The moment it stands for; an unspecified one is taken as UTC.
    std::chrono::system_clock::time_point Moment() const;
    // "2026-01-05T08:00:00.0000000+01:00", "...Z", or no zone for an unspecified kind.
    std::string ToIso() const;
    // Gives nothing for a malformed text or a date the system clock cannot hold. Space around the
    // text is allowed, but the seconds must be written: "2026-01-05T08:00" is refused.
    static std::optional<ZonedDateTime> Parse(std::string_view text);
    // Compares what is written, not the moment: 08:00+01:00 and 07:00Z are the same moment and
    // still unequal.
    bool operator==(const ZonedDateTime&) const = default;
};

// ---- session ----

struct SessionContext {
    // Text is an optional string, so a member can be absent, present but empty, or filled.
    // has_value() does not tell the last two apart.
    Text UserType;
    Text UserId;
    Text UserName;
    static constexpr std::string_view xmlRootName = "SessionContext";
    static constexpr std::string_view xmlNamespaceBelowRoot = ns::AUTH;
    static constexpr auto fields = std::tuple{platform::Field("UserType", &SessionContext::UserType),
                                              platform::Field("UserId", &SessionContext::UserId),
                                              platform::Field("UserName", &SessionContext::UserName)};
    // These entries give no namespace of their own, unlike those of the order records, which name
    // one entry by entry.
    static constexpr auto xmlFields = std::tuple{platform::XmlElem("UserType", &SessionContext::UserType),
                                                 platform::XmlElem("UserId", &SessionContext::UserId),
                                                 platform::XmlElem("UserName", &SessionContext::UserName)};
};

// ---- prices ----

template <std::string_view const& NS>
struct PriceOf {
    // One set of amounts for both service versions: NS is a reference to one of the ns constants
    // and becomes the namespace of the four elements. The constants have static storage, which a
    // reference template argument requires.
    Text GrossAmount;
    // Amounts are the service's own text and are not parsed here. Code that calculates has to
    // convert them and deal with an absent or malformed one.
    Text NetAmount;
    Text VatAmount;
    Text CurrencyCode;
    static constexpr auto fields = std::tuple{
        platform::Field("GrossAmount", &PriceOf::GrossAmount), platform::Field("NetAmount", &PriceOf::NetAmount),
        platform::Field("VatAmount", &PriceOf::VatAmount), platform::Field("CurrencyCode", &PriceOf::CurrencyCode)};
    // NS goes into the table here, so PriceOf<ns::ORD2> and PriceOf<ns::ORD12> look for the same
    // names in different namespaces and are separate types.
    static constexpr auto xmlFields = std::tuple{platform::XmlElem("GrossAmount", &PriceOf::GrossAmount, NS),
                                                 platform::XmlElem("NetAmount", &PriceOf::NetAmount, NS),
                                                 platform::XmlElem("VatAmount", &PriceOf::VatAmount, NS),
                                                 platform::XmlElem("CurrencyCode", &PriceOf::CurrencyCode, NS)};
};
// The derived price structs add no members and inherit both tables. The element's name comes from
// the member that holds the price, such as SalesOrderItemPrice in SalesOrderItemGet, and not from
// the struct.
struct SalesOrderItemPrice : PriceOf<ns::ORD2> {};
struct SalesOrderSubTotalPrice : PriceOf<ns::ORD2> {};
struct SalesOrderPriceGet : PriceOf<ns::ORD2> {};
struct DeliveryPrice : PriceOf<ns::ORD2> {};
// The one price whose amounts are in the 1.2 order namespace.
struct SalesOrderPrice : PriceOf<ns::ORD12> {};

// ---- cart items ----

struct SalesOrderItem {
    // A cart line without prices, used in SalesOrderItemList and in the 1.2 item list.
    // SalesOrderItemGet repeats these five members and adds the prices, the sub-items and a
    // timestamp.
    Text Id;
    Text ItemNo;
    Text ItemType;
    // A quantity is text, so 2 is held as "2"; arithmetic needs a conversion first.
    Text SalesOrderQty;
    Text SalesOrderQtyType;
    static constexpr auto fields =
        std::tuple{platform::Field("Id", &SalesOrderItem::Id), platform::Field("ItemNo", &SalesOrderItem::ItemNo),
                   platform::Field("ItemType", &SalesOrderItem::ItemType),
                   platform::Field("SalesOrderQty", &SalesOrderItem::SalesOrderQty),
                   platform::Field("SalesOrderQtyType", &SalesOrderItem::SalesOrderQtyType)};
    static constexpr auto xmlFields =
        std::tuple{platform::XmlElem("Id", &SalesOrderItem::Id, ns::ORD2),
                   platform::XmlElem("ItemNo", &SalesOrderItem::ItemNo, ns::ORD2),
                   platform::XmlElem("ItemType", &SalesOrderItem::ItemType, ns::ORD2),
                   platform::XmlElem("SalesOrderQty", &SalesOrderItem::SalesOrderQty, ns::ORD2),
                   platform::XmlElem("SalesOrderQtyType", &SalesOrderItem::SalesOrderQtyType, ns::ORD2)};
};

struct SalesOrderItemList {
    // The member has the name of its element type, which hides that type inside the struct; the
    // rec alias reaches it by its full path. A plain SalesOrderItem would change its meaning
    // within the struct, which compilers may refuse.
    std::vector<rec::SalesOrderItem> SalesOrderItem;
    static constexpr std::string_view xmlRootName = "SalesOrderItemList";
    static constexpr std::string_view xmlNamespaceBelowRoot = ns::SVC2;
    static constexpr auto fields = std::tuple{platform::Field("SalesOrderItem", &SalesOrderItemList::SalesOrderItem)};
    // JSON has one SalesOrderItem array where XML repeats the element: two items give two
    // SalesOrderItem elements directly under the root.
    static constexpr auto xmlFields =
        std::tuple{platform::XmlList("SalesOrderItem", &SalesOrderItemList::SalesOrderItem, ns::ORD2)};
};

// The list and the line refer to each other, so one has to be declared ahead. A vector may be a
// member while its element type is still incomplete, but an optional may not, which is why the
// list is defined before the line.
struct SalesOrderItemGet;

struct SalesOrderItemListGet {
    // A vector has no absent state, so a list without items and a list whose items were left out
    // look the same here.
    std::vector<SalesOrderItemGet> SalesOrderItem;
    static constexpr auto fields =
        std::tuple{platform::Field("SalesOrderItem", &SalesOrderItemListGet::SalesOrderItem)};
    static constexpr auto xmlFields =
        std::tuple{platform::XmlList("SalesOrderItem", &SalesOrderItemListGet::SalesOrderItem, ns::ORD2)};
};

struct SalesOrderItemGet {
    Text Id;
    Text ItemNo;
    Text ItemType;
    Text SalesOrderQty;
    Text SalesOrderQtyType;
    // Absent when the answer gives no price for the line, so test it before reading an amount; the
    // amounts inside can be absent as well.
    std::optional<rec::SalesOrderItemPrice> SalesOrderItemPrice;
    std::optional<rec::SalesOrderSubTotalPrice> SalesOrderSubTotalPrice;
    // The list's items are of this same type, so sub-items can have sub-items. Code that looks for
    // a line by its Id has to go down recursively to find the nested ones.
    std::optional<SalesOrderItemListGet> SalesOrderItemList;  // sub-items of the line
    // Kept as text and not checked as a date; ZonedDateTime::Parse turns it into a value, or gives
    // nothing if the text is no date-time.
    Text AddedTimestamp;
    static constexpr auto fields =
        std::tuple{platform::Field("Id", &SalesOrderItemGet::Id),
                   platform::Field("ItemNo", &SalesOrderItemGet::ItemNo),
                   platform::Field("ItemType", &SalesOrderItemGet::ItemType),
                   platform::Field("SalesOrderQty", &SalesOrderItemGet::SalesOrderQty),
                   platform::Field("SalesOrderQtyType", &SalesOrderItemGet::SalesOrderQtyType),
                   platform::Field("SalesOrderItemPrice", &SalesOrderItemGet::SalesOrderItemPrice),
                   platform::Field("SalesOrderSubTotalPrice", &SalesOrderItemGet::SalesOrderSubTotalPrice),
                   platform::Field("SalesOrderItemList", &SalesOrderItemGet::SalesOrderItemList),
                   platform::Field("AddedTimestamp", &SalesOrderItemGet::AddedTimestamp)};
    // An entry gives the namespace of the element itself; the amounts inside a price take theirs
    // from PriceOf.
    static constexpr auto xmlFields =
        std::tuple{platform::XmlElem("Id", &SalesOrderItemGet::Id, ns::ORD2),
                   platform::XmlElem("ItemNo", &SalesOrderItemGet::ItemNo, ns::ORD2),
                   platform::XmlElem("ItemType", &SalesOrderItemGet::ItemType, ns::ORD2),
                   platform::XmlElem("SalesOrderQty", &SalesOrderItemGet::SalesOrderQty, ns::ORD2),
                   platform::XmlElem("SalesOrderQtyType", &SalesOrderItemGet::SalesOrderQtyType, ns::ORD2),
                   platform::XmlElem("SalesOrderItemPrice", &SalesOrderItemGet::SalesOrderItemPrice, ns::ORD2),
                   platform::XmlElem("SalesOrderSubTotalPrice", &SalesOrderItemGet::SalesOrderSubTotalPrice, ns::ORD2),
                   platform::XmlElem("SalesOrderItemList", &SalesOrderItemGet::SalesOrderItemList, ns::ORD2),
                   platform::XmlElem("AddedTimestamp", &SalesOrderItemGet::AddedTimestamp, ns::ORD2)};
};

// ---- the sales order ----

struct SalesOrderCustomer {
    // A struct around a single value, because the value sits one level down: a SalesOrderCustomer
    // element with RegisterType inside it.
    Text RegisterType;
    static constexpr auto fields = std::tuple{platform::Field("RegisterType", &SalesOrderCustomer::RegisterType)};
    static constexpr auto xmlFields =
        std::tuple{platform::XmlElem("RegisterType", &SalesOrderCustomer::RegisterType, ns::ORD2)};
};

struct Notification {
    Text NotificationCode;
    static constexpr auto fields = std::tuple{platform::Field("NotificationCode", &Notification::NotificationCode)};
    static constexpr auto xmlFields =
        std::tuple{platform::XmlElem("NotificationCode", &Notification::NotificationCode, ns::ORD2)};
};

struct NotificationList {
    // Nothing here removes duplicates, and an entry can lack its code, so test the code before
    // comparing it.
    std::vector<rec::Notification> Notification;
    static constexpr auto fields = std::tuple{platform::Field("Notification", &NotificationList::Notification)};
    static constexpr auto xmlFields =
        std::tuple{platform::XmlList("Notification", &NotificationList::Notification, ns::ORD2)};
};

struct BalanceToPayAmount {
    // Amount and currency are separate and either can be absent; an absent amount is not the same
    // as "0".
    Text Amount;
    Text CurrencyCode;
    static constexpr auto fields = std::tuple{platform::Field("Amount", &BalanceToPayAmount::Amount),
                                              platform::Field("CurrencyCode", &BalanceToPayAmount::CurrencyCode)};
    // The XML element is "amount" in lower case, while JSON uses "Amount". XML names are
    // case-sensitive, so evening out the spelling would lose the value.
    static constexpr auto xmlFields =
        std::tuple{platform::XmlElem("amount", &BalanceToPayAmount::Amount, ns::ORD2),
                   platform::XmlElem("CurrencyCode", &BalanceToPayAmount::CurrencyCode, ns::ORD2)};
};

struct UnavailableSalesOrderItem {
    // The entry carries a reference, a reason and a quantity but no item number, so it does not
    // name the product by itself.
    Text SalesOrderItemIdRef;
    Text UnavailableReasonCode;
    Text UnavailableItemQty;
    Text UnavailableItemQtyType;
    static constexpr auto fields =
        std::tuple{platform::Field("SalesOrderItemIdRef", &UnavailableSalesOrderItem::SalesOrderItemIdRef),
                   platform::Field("UnavailableReasonCode", &UnavailableSalesOrderItem::UnavailableReasonCode),
                   platform::Field("UnavailableItemQty", &UnavailableSalesOrderItem::UnavailableItemQty),
                   platform::Field("UnavailableItemQtyType", &UnavailableSalesOrderItem::UnavailableItemQtyType)};
    static constexpr auto xmlFields = std::tuple{
        platform::XmlElem("SalesOrderItemIdRef", &UnavailableSalesOrderItem::SalesOrderItemIdRef, ns::ORD2),
        platform::XmlElem("UnavailableReasonCode", &UnavailableSalesOrderItem::UnavailableReasonCode, ns::ORD2),
        platform::XmlElem("UnavailableItemQty", &UnavailableSalesOrderItem::UnavailableItemQty, ns::ORD2),
        platform::XmlElem("UnavailableItemQtyType", &UnavailableSalesOrderItem::UnavailableItemQtyType, ns::ORD2)};
};

struct UnavailableSalesOrderItemList {
    // This list occurs in two places: on SalesOrderGet itself and inside DeliveryArrangementGet.
    // The two are independent members, so finding one absent says nothing about the other.
    std::vector<rec::UnavailableSalesOrderItem> UnavailableSalesOrderItem;
    static constexpr auto fields = std::tuple{
        platform::Field("UnavailableSalesOrderItem", &UnavailableSalesOrderItemList::UnavailableSalesOrderItem)};
    static constexpr auto xmlFields = std::tuple{platform::XmlList(
        "UnavailableSalesOrderItem", &UnavailableSalesOrderItemList::UnavailableSalesOrderItem, ns::ORD2)};
};

struct DeliveryArea {
    // Being text, a postal code keeps its leading zeros: "01234" would become 1234 as a number.
    Text PostalCode;
    Text CountryCode;
    static constexpr auto fields = std::tuple{platform::Field("PostalCode", &DeliveryArea::PostalCode),
                                              platform::Field("CountryCode", &DeliveryArea::CountryCode)};
    static constexpr auto xmlFields =
        std::tuple{platform::XmlElem("PostalCode", &DeliveryArea::PostalCode, ns::ORD2),
                   platform::XmlElem("CountryCode", &DeliveryArea::CountryCode, ns::ORD2)};
};

struct DeliveryItem {
    Text SalesOrderItemIdRef;
    Text DeliveryItemQty;
    Text DeliveryItemQtyType;
    // A text and not a bool, so "false" is a present value; test what it says, not whether it is
    // there.
    Text HasExceptionalQuantity;
    static constexpr auto fields =
        std::tuple{platform::Field("SalesOrderItemIdRef", &DeliveryItem::SalesOrderItemIdRef),
                   platform::Field("DeliveryItemQty", &DeliveryItem::DeliveryItemQty),
                   platform::Field("DeliveryItemQtyType", &DeliveryItem::DeliveryItemQtyType),
                   platform::Field("HasExceptionalQuantity", &DeliveryItem::HasExceptionalQuantity)};
    static constexpr auto xmlFields =
        std::tuple{platform::XmlElem("SalesOrderItemIdRef", &DeliveryItem::SalesOrderItemIdRef, ns::ORD2),
                   platform::XmlElem("DeliveryItemQty", &DeliveryItem::DeliveryItemQty, ns::ORD2),
                   platform::XmlElem("DeliveryItemQtyType", &DeliveryItem::DeliveryItemQtyType, ns::ORD2),
                   platform::XmlElem("HasExceptionalQuantity", &DeliveryItem::HasExceptionalQuantity, ns::ORD2)};
};

struct DeliveryItemList {
    // The plural member name does not hide the DeliveryItem type, so the type needs no rec in
    // front of it.
    std::vector<DeliveryItem> DeliveryItems;
    static constexpr auto fields = std::tuple{platform::Field("DeliveryItems", &DeliveryItemList::DeliveryItems)};
    // JSON names the list "DeliveryItems" while XML repeats "DeliveryItem"; the delivery groups
    // and the time windows below are split in the same way.
    static constexpr auto xmlFields =
        std::tuple{platform::XmlList("DeliveryItem", &DeliveryItemList::DeliveryItems, ns::ORD2)};
};

struct TimeWindow {
    // This is the window inside a delivery group, with its times as plain text.
    // DeliveryTimeWindow, the entry of the window list, has parsed times instead, so passing a
    // value from one to the other needs ZonedDateTime::Parse or ToIso.
    Text Id;
    Text FromDateTime;
    Text ToDateTime;
    // Absent means that no price was given, which is not the same as a price of zero.
    std::optional<rec::DeliveryPrice> DeliveryPrice;
    static constexpr auto fields =
        std::tuple{platform::Field("Id", &TimeWindow::Id), platform::Field("FromDateTime", &TimeWindow::FromDateTime),
                   platform::Field("ToDateTime", &TimeWindow::ToDateTime),
                   platform::Field("DeliveryPrice", &TimeWindow::DeliveryPrice)};
    // The element is "Id" here but "id" in DeliveryTimeWindow and DeliveryTimeWindowPut, although
    // the namespace is the same.
    static constexpr auto xmlFields =
        std::tuple{platform::XmlElem("Id", &TimeWindow::Id, ns::ORD2),
                   platform::XmlElem("FromDateTime", &TimeWindow::FromDateTime, ns::ORD2),
                   platform::XmlElem("ToDateTime", &TimeWindow::ToDateTime, ns::ORD2),
                   platform::XmlElem("DeliveryPrice", &TimeWindow::DeliveryPrice, ns::ORD2)};
};

// Ties a transport method to a list of items and at most one time window. An arrangement can have
// several groups, so method and window have to be read group by group.
struct DeliveryItemGroup {
    Text Id;
    Text TransportMethod;
    std::optional<rec::DeliveryItemList> DeliveryItemList;
    std::optional<rec::TimeWindow> TimeWindow;
    // Sits on the group and not in the window, so a TimeWindow handed on alone does not carry it.
    Text TimeWindowReliabilityCode;
    static constexpr auto fields =
        std::tuple{platform::Field("Id", &DeliveryItemGroup::Id),
                   platform::Field("TransportMethod", &DeliveryItemGroup::TransportMethod),
                   platform::Field("DeliveryItemList", &DeliveryItemGroup::DeliveryItemList),
                   platform::Field("TimeWindow", &DeliveryItemGroup::TimeWindow),
                   platform::Field("TimeWindowReliabilityCode", &DeliveryItemGroup::TimeWindowReliabilityCode)};
    static constexpr auto xmlFields = std::tuple{
        platform::XmlElem("Id", &DeliveryItemGroup::Id, ns::ORD2),
        platform::XmlElem("TransportMethod", &DeliveryItemGroup::TransportMethod, ns::ORD2),
        platform::XmlElem("DeliveryItemList", &DeliveryItemGroup::DeliveryItemList, ns::ORD2),
        platform::XmlElem("TimeWindow", &DeliveryItemGroup::TimeWindow, ns::ORD2),
        platform::XmlElem("TimeWindowReliabilityCode", &DeliveryItemGroup::TimeWindowReliabilityCode, ns::ORD2)};
};

struct DeliveryItemGroupList {
    // Can be empty even when the list object is present; code that takes the first group has to
    // check the size as well as the optional around the list.
    std::vector<DeliveryItemGroup> DeliveryItemGroups;
    static constexpr auto fields =
        std::tuple{platform::Field("DeliveryItemGroups", &DeliveryItemGroupList::DeliveryItemGroups)};
    static constexpr auto xmlFields =
        std::tuple{platform::XmlList("DeliveryItemGroup", &DeliveryItemGroupList::DeliveryItemGroups, ns::ORD2)};
};

// The arrangement as it comes inside an order. It has no root name, so it is not a document of its
// own, and it adds the unavailable items to what DeliveryArrangement has. ArrangementOf is the
// short way to reach it.
struct DeliveryArrangementGet {
    // The arrangement's own price. A time window has a separate DeliveryPrice, and nothing here
    // adds the two or checks that they agree.
    std::optional<rec::DeliveryPrice> DeliveryPrice;
    std::optional<rec::DeliveryArea> DeliveryArea;
    std::optional<rec::DeliveryItemGroupList> DeliveryItemGroupList;
    std::optional<rec::UnavailableSalesOrderItemList> UnavailableSalesOrderItemList;
    static constexpr auto fields = std::tuple{
        platform::Field("DeliveryPrice", &DeliveryArrangementGet::DeliveryPrice),
        platform::Field("DeliveryArea", &DeliveryArrangementGet::DeliveryArea),
        platform::Field("DeliveryItemGroupList", &DeliveryArrangementGet::DeliveryItemGroupList),
        platform::Field("UnavailableSalesOrderItemList", &DeliveryArrangementGet::UnavailableSalesOrderItemList)};
    static constexpr auto xmlFields =
        std::tuple{platform::XmlElem("DeliveryPrice", &DeliveryArrangementGet::DeliveryPrice, ns::ORD2),
                   platform::XmlElem("DeliveryArea", &DeliveryArrangementGet::DeliveryArea, ns::ORD2),
                   platform::XmlElem("DeliveryItemGroupList", &DeliveryArrangementGet::DeliveryItemGroupList, ns::ORD2),
                   platform::XmlElem("UnavailableSalesOrderItemList",
                                     &DeliveryArrangementGet::UnavailableSalesOrderItemList, ns::ORD2)};
};

struct FulfilmentMethodGet {
    // JSON keeps the underscore in the name, while the XML element is plain "FulfilmentMethod". In
    // an order that element sits inside another element of the same name, which also holds the
    // arrangement.
    Text FulfilmentMethod_;
    std::optional<DeliveryArrangementGet> DeliveryArrangement;
    static constexpr auto fields =
        std::tuple{platform::Field("FulfilmentMethod_", &FulfilmentMethodGet::FulfilmentMethod_),
                   platform::Field("DeliveryArrangement", &FulfilmentMethodGet::DeliveryArrangement)};
    static constexpr auto xmlFields =
        std::tuple{platform::XmlElem("FulfilmentMethod", &FulfilmentMethodGet::FulfilmentMethod_, ns::ORD2),
                   platform::XmlElem("DeliveryArrangement", &FulfilmentMethodGet::DeliveryArrangement, ns::ORD2)};
};

// The top of the deepest tree here: order, fulfilment method, arrangement, group list, group,
// window, price. A level can be missing, so a path down has to test the optionals on it and the
// size of the group vector.
struct SalesOrderGet {
    Text Id;
    std::optional<rec::SalesOrderCustomer> SalesOrderCustomer;
    std::optional<SalesOrderItemListGet> SalesOrderItemList;
    std::optional<rec::NotificationList> NotificationList;
    // SalesOrderPriceGet and not SalesOrderPrice, because the amounts of this order are in ORD2.
    std::optional<SalesOrderPriceGet> SalesOrderPrice;
    std::optional<FulfilmentMethodGet> FulfilmentMethod;
    // Plain text here. The struct SalesOrderState further down is a separate document with the
    // same element name, and inside this struct the member hides it.
    Text SalesOrderState;
    std::optional<rec::BalanceToPayAmount> BalanceToPayAmount;
    std::optional<rec::UnavailableSalesOrderItemList> UnavailableSalesOrderItemList;
    Text OMSOrderNumber;
    // Stays text like AddedTimestamp, so sorting orders by date needs a parse first; the written
    // texts can have different offsets.
    Text OMSOrderCreationDateTime;
    static constexpr std::string_view xmlRootName = "SalesOrder";
    // Tells the 2.0 order from the 1.2 one: both roots are called "SalesOrder" and differ by
    // namespace.
    static constexpr std::string_view xmlNamespaceBelowRoot = ns::SVC2;
    static constexpr auto fields =
        std::tuple{platform::Field("Id", &SalesOrderGet::Id),
                   platform::Field("SalesOrderCustomer", &SalesOrderGet::SalesOrderCustomer),
                   platform::Field("SalesOrderItemList", &SalesOrderGet::SalesOrderItemList),
                   platform::Field("NotificationList", &SalesOrderGet::NotificationList),
                   platform::Field("SalesOrderPrice", &SalesOrderGet::SalesOrderPrice),
                   platform::Field("FulfilmentMethod", &SalesOrderGet::FulfilmentMethod),
                   platform::Field("SalesOrderState", &SalesOrderGet::SalesOrderState),
                   platform::Field("BalanceToPayAmount", &SalesOrderGet::BalanceToPayAmount),
                   platform::Field("UnavailableSalesOrderItemList", &SalesOrderGet::UnavailableSalesOrderItemList),
                   platform::Field("OMSOrderNumber", &SalesOrderGet::OMSOrderNumber),
                   platform::Field("OMSOrderCreationDateTime", &SalesOrderGet::OMSOrderCreationDateTime)};
    static constexpr auto xmlFields = std::tuple{
        platform::XmlElem("Id", &SalesOrderGet::Id, ns::ORD2),
        platform::XmlElem("SalesOrderCustomer", &SalesOrderGet::SalesOrderCustomer, ns::ORD2),
        platform::XmlElem("SalesOrderItemList", &SalesOrderGet::SalesOrderItemList, ns::ORD2),
        platform::XmlElem("NotificationList", &SalesOrderGet::NotificationList, ns::ORD2),
        platform::XmlElem("SalesOrderPrice", &SalesOrderGet::SalesOrderPrice, ns::ORD2),
        platform::XmlElem("FulfilmentMethod", &SalesOrderGet::FulfilmentMethod, ns::ORD2),
        platform::XmlElem("SalesOrderState", &SalesOrderGet::SalesOrderState, ns::ORD2),
        platform::XmlElem("BalanceToPayAmount", &SalesOrderGet::BalanceToPayAmount, ns::ORD2),
        platform::XmlElem("UnavailableSalesOrderItemList", &SalesOrderGet::UnavailableSalesOrderItemList, ns::ORD2),
        platform::XmlElem("OMSOrderNumber", &SalesOrderGet::OMSOrderNumber, ns::ORD2),
        platform::XmlElem("OMSOrderCreationDateTime", &SalesOrderGet::OMSOrderCreationDateTime, ns::ORD2)};
};

// ---- delivery arrangement ----

struct DeliveryArrangement {
    // The arrangement as a document, with a root name of its own. It has three member types in
    // common with DeliveryArrangementGet, so those values can be copied across one by one, but it
    // has no place for unavailable items.
    std::optional<rec::DeliveryPrice> DeliveryPrice;
    std::optional<rec::DeliveryArea> DeliveryArea;
    std::optional<rec::DeliveryItemGroupList> DeliveryItemGroupList;
    static constexpr std::string_view xmlRootName = "DeliveryArrangement";
    static constexpr std::string_view xmlNamespaceBelowRoot = ns::SVC2;
    static constexpr auto fields =
        std::tuple{platform::Field("DeliveryPrice", &DeliveryArrangement::DeliveryPrice),
                   platform::Field("DeliveryArea", &DeliveryArrangement::DeliveryArea),
                   platform::Field("DeliveryItemGroupList", &DeliveryArrangement::DeliveryItemGroupList)};
    static constexpr auto xmlFields =
        std::tuple{platform::XmlElem("DeliveryPrice", &DeliveryArrangement::DeliveryPrice, ns::ORD2),
                   platform::XmlElem("DeliveryArea", &DeliveryArrangement::DeliveryArea, ns::ORD2),
                   platform::XmlElem("DeliveryItemGroupList", &DeliveryArrangement::DeliveryItemGroupList, ns::ORD2)};
};

// ---- delivery time windows ----

struct DeliveryTimeWindow {
    Text Id;
    // Parsed while reading, unlike the text times of TimeWindow, and the codec reports failure for
    // a text that is not a date-time. Use Moment() to sort windows, as their offsets can differ,
    // for example across a change to summer time.
    std::optional<ZonedDateTime> FromDateTime;
    std::optional<ZonedDateTime> ToDateTime;
    std::optional<rec::DeliveryPrice> DeliveryPrice;
    static constexpr auto fields = std::tuple{platform::Field("Id", &DeliveryTimeWindow::Id),
                                              platform::Field("FromDateTime", &DeliveryTimeWindow::FromDateTime),
                                              platform::Field("ToDateTime", &DeliveryTimeWindow::ToDateTime),
                                              platform::Field("DeliveryPrice", &DeliveryTimeWindow::DeliveryPrice)};
    // "id" in lower case is the XML spelling of this record; JSON uses "Id".
    static constexpr auto xmlFields =
        std::tuple{platform::XmlElem("id", &DeliveryTimeWindow::Id, ns::ORD2),
                   platform::XmlElem("FromDateTime", &DeliveryTimeWindow::FromDateTime, ns::ORD2),
                   platform::XmlElem("ToDateTime", &DeliveryTimeWindow::ToDateTime, ns::ORD2),
                   platform::XmlElem("DeliveryPrice", &DeliveryTimeWindow::DeliveryPrice, ns::ORD2)};
};

// A document of its own whose list can be empty. The root is in SVC2, the windows and their
// contents in ORD2.
struct DeliveryTimeWindowList {
    std::vector<DeliveryTimeWindow> DeliveryTimeWindows;
    static constexpr std::string_view xmlRootName = "DeliveryTimeWindowList";
    static constexpr std::string_view xmlNamespaceBelowRoot = ns::SVC2;
    static constexpr auto fields =
        std::tuple{platform::Field("DeliveryTimeWindows", &DeliveryTimeWindowList::DeliveryTimeWindows)};
    static constexpr auto xmlFields =
        std::tuple{platform::XmlList("DeliveryTimeWindow", &DeliveryTimeWindowList::DeliveryTimeWindows, ns::ORD2)};
};

// Has the root name "DeliveryTimeWindow", the same as the repeated element in the list, but in
// SVC2 rather than ORD2. It has no price, so a window built from a list entry leaves that behind.
struct DeliveryTimeWindowPut {
    Text Id;
    // A start read as 2026-01-05T08:00:00+01:00 goes out as 2026-01-05T08:00:00.0000000+01:00:
    // seven decimals are added and the offset is kept, not converted to UTC.
    Text FromDateTime;  // ZonedDateTime::ToIso of the window's start
    Text ToDateTime;
    static constexpr std::string_view xmlRootName = "DeliveryTimeWindow";
    static constexpr std::string_view xmlNamespaceBelowRoot = ns::SVC2;
    static constexpr auto fields = std::tuple{platform::Field("Id", &DeliveryTimeWindowPut::Id),
                                              platform::Field("FromDateTime", &DeliveryTimeWindowPut::FromDateTime),
                                              platform::Field("ToDateTime", &DeliveryTimeWindowPut::ToDateTime)};
    static constexpr auto xmlFields =
        std::tuple{platform::XmlElem("id", &DeliveryTimeWindowPut::Id, ns::ORD2),
                   platform::XmlElem("FromDateTime", &DeliveryTimeWindowPut::FromDateTime, ns::ORD2),
                   platform::XmlElem("ToDateTime", &DeliveryTimeWindowPut::ToDateTime, ns::ORD2)};
};

// ---- addresses ----

struct Postal {
    // The person's name is held together with the place, and there is no member for a country.
    Text City;
    Text PostalCode;
    Text FirstName;
    Text LastName;
    // Leave an unused line absent rather than setting it to an empty text: an absent member is
    // left out, while an empty one still counts as present.
    Text AddressLine1;
    Text AddressLine2;
    Text AddressLine3;
    static constexpr auto fields = std::tuple{platform::Field("City", &Postal::City),
                                              platform::Field("PostalCode", &Postal::PostalCode),
                                              platform::Field("FirstName", &Postal::FirstName),
                                              platform::Field("LastName", &Postal::LastName),
                                              platform::Field("AddressLine1", &Postal::AddressLine1),
                                              platform::Field("AddressLine2", &Postal::AddressLine2),
                                              platform::Field("AddressLine3", &Postal::AddressLine3)};
    static constexpr auto xmlFields = std::tuple{platform::XmlElem("City", &Postal::City),
                                                 platform::XmlElem("PostalCode", &Postal::PostalCode),
                                                 platform::XmlElem("FirstName", &Postal::FirstName),
                                                 platform::XmlElem("LastName", &Postal::LastName),
                                                 platform::XmlElem("AddressLine1", &Postal::AddressLine1),
                                                 platform::XmlElem("AddressLine2", &Postal::AddressLine2),
                                                 platform::XmlElem("AddressLine3", &Postal::AddressLine3)};
};

struct Email {
    // A wrapper around one value: the text sits in EmailAddress inside the Email element of an
    // address.
    Text EmailAddress;
    static constexpr auto fields = std::tuple{platform::Field("EmailAddress", &Email::EmailAddress)};
    static constexpr auto xmlFields = std::tuple{platform::XmlElem("EmailAddress", &Email::EmailAddress)};
};

struct Mobile {
    // Mobile and Phone have the same shape but are separate types. The member of AddressOf that
    // holds them gives the element its name.
    Text Number;
    static constexpr auto fields = std::tuple{platform::Field("Number", &Mobile::Number)};
    static constexpr auto xmlFields = std::tuple{platform::XmlElem("Number", &Mobile::Number)};
};

struct Phone {
    Text Number;
    static constexpr auto fields = std::tuple{platform::Field("Number", &Phone::Number)};
    static constexpr auto xmlFields = std::tuple{platform::XmlElem("Number", &Phone::Number)};
};

template <class Self>
struct AddressOf {
    // The common part of the two addresses. Self gives each derived struct a base type of its own;
    // the derived struct adds the root name, which tells the two documents apart.
    Text AddressType;
    Text Id;
    Text IsPrimary;
    std::optional<rec::Postal> Postal;
    // The contact details are siblings of Postal, not part of it, and can be present without it.
    std::optional<rec::Email> Email;
    std::optional<rec::Mobile> Mobile;
    std::optional<rec::Phone> Phone;
    // Inherited by both addresses, so a change here moves both documents to another namespace.
    static constexpr std::string_view xmlNamespaceBelowRoot = ns::SVC2;
    // The table points to members of the base. Such pointers work on a derived object too, so
    // neither address has to repeat a table.
    static constexpr auto fields = std::tuple{platform::Field("AddressType", &AddressOf::AddressType),
                                              platform::Field("Id", &AddressOf::Id),
                                              platform::Field("IsPrimary", &AddressOf::IsPrimary),
                                              platform::Field("Postal", &AddressOf::Postal),
                                              platform::Field("Email", &AddressOf::Email),
                                              platform::Field("Mobile", &AddressOf::Mobile),
                                              platform::Field("Phone", &AddressOf::Phone)};
    static constexpr auto xmlFields = std::tuple{platform::XmlElem("AddressType", &AddressOf::AddressType),
                                                 platform::XmlElem("Id", &AddressOf::Id),
                                                 platform::XmlElem("IsPrimary", &AddressOf::IsPrimary),
                                                 platform::XmlElem("Postal", &AddressOf::Postal),
                                                 platform::XmlElem("Email", &AddressOf::Email),
                                                 platform::XmlElem("Mobile", &AddressOf::Mobile),
                                                 platform::XmlElem("Phone", &AddressOf::Phone)};
};

// The two address structs have equal members but different base types and no conversion between
// them, so an address used for both is copied member by member.
struct BillingAddress : AddressOf<BillingAddress> {
    static constexpr std::string_view xmlRootName = "BillingAddress";
};
struct DeliveryAddress : AddressOf<DeliveryAddress> {
    static constexpr std::string_view xmlRootName = "DeliveryAddress";
};

// ---- order state, payment, fulfilment method ----

struct SalesOrderState {
    // Not optional, so an empty state and a missing one both leave an empty string. The member is
    // called Text and hides the alias of that name inside this struct.
    std::string Text;  // the root element's own text
    static constexpr std::string_view xmlRootName = "SalesOrderState";
    static constexpr std::string_view xmlNamespaceBelowRoot = ns::SVC2;
    static constexpr auto fields = std::tuple{platform::Field("Text", &SalesOrderState::Text)};
    // XmlText binds the member to the element's own content, so there is no child element to name
    // and no ORD2 here.
    static constexpr auto xmlFields = std::tuple{platform::XmlText(&SalesOrderState::Text)};
};

struct PaymentGroup {
    // The short form, with the payment type alone. PaymentGroupResponse has the same root name and
    // namespace, so the root cannot tell them apart and the caller has to choose the type.
    Text PaymentType;
    static constexpr std::string_view xmlRootName = "PaymentGroup";
    static constexpr std::string_view xmlNamespaceBelowRoot = ns::SVC2;
    static constexpr auto fields = std::tuple{platform::Field("PaymentType", &PaymentGroup::PaymentType)};
    static constexpr auto xmlFields =
        std::tuple{platform::XmlElem("PaymentType", &PaymentGroup::PaymentType, ns::ORD2)};
};

struct PaymentStatus {
    Text Status;
    // A flag held as text; when absent it was not given, which is different from a written
    // "false".
    Text IsValidForExternalSubmission;
    static constexpr auto fields =
        std::tuple{platform::Field("Status", &PaymentStatus::Status),
                   platform::Field("IsValidForExternalSubmission", &PaymentStatus::IsValidForExternalSubmission)};
    static constexpr auto xmlFields = std::tuple{
        platform::XmlElem("Status", &PaymentStatus::Status, ns::ORD2),
        platform::XmlElem("IsValidForExternalSubmission", &PaymentStatus::IsValidForExternalSubmission, ns::ORD2)};
};

struct PaymentToken {
    // Can be absent, and an empty text is still present, so code that needs a token tests for
    // both.
    Text SessionToken;
    static constexpr auto fields = std::tuple{platform::Field("SessionToken", &PaymentToken::SessionToken)};
    static constexpr auto xmlFields =
        std::tuple{platform::XmlElem("SessionToken", &PaymentToken::SessionToken, ns::ORD2)};
};

struct PaymentGroupResponse {
    Text PaymentType;
    Text PaymentGroupId;
    // Status and token are optional independently, so a group can have a status and no token; test
    // the one being read.
    std::optional<rec::PaymentStatus> PaymentStatus;
    std::optional<rec::PaymentToken> PaymentToken;
    static constexpr std::string_view xmlRootName = "PaymentGroup";
    static constexpr std::string_view xmlNamespaceBelowRoot = ns::SVC2;
    static constexpr auto fields = std::tuple{platform::Field("PaymentType", &PaymentGroupResponse::PaymentType),
                                              platform::Field("PaymentGroupId", &PaymentGroupResponse::PaymentGroupId),
                                              platform::Field("PaymentStatus", &PaymentGroupResponse::PaymentStatus),
                                              platform::Field("PaymentToken", &PaymentGroupResponse::PaymentToken)};
    static constexpr auto xmlFields =
        std::tuple{platform::XmlElem("PaymentType", &PaymentGroupResponse::PaymentType, ns::ORD2),
                   platform::XmlElem("PaymentGroupId", &PaymentGroupResponse::PaymentGroupId, ns::ORD2),
                   platform::XmlElem("PaymentStatus", &PaymentGroupResponse::PaymentStatus, ns::ORD2),
                   platform::XmlElem("PaymentToken", &PaymentGroupResponse::PaymentToken, ns::ORD2)};
};

// The item list of a version 1.2 order: its items stay in the order namespace 2.0.
struct SalesOrderItemList12 {
    // SalesOrder puts this list's own element in ORD12, so the path down is SVC12 for the root,
    // ORD12 for the list and ORD2 for the items.
    std::vector<rec::SalesOrderItem> SalesOrderItem;
    static constexpr auto fields = std::tuple{platform::Field("SalesOrderItem", &SalesOrderItemList12::SalesOrderItem)};
    static constexpr auto xmlFields =
        std::tuple{platform::XmlList("SalesOrderItem", &SalesOrderItemList12::SalesOrderItem, ns::ORD2)};
};

struct FulfilmentMethod {
    // This struct has the method alone, and serves both as a document and as a member of the 1.2
    // SalesOrder. A 2.0 order uses FulfilmentMethodGet, which adds the arrangement.
    Text FulfilmentMethod_;
    static constexpr std::string_view xmlRootName = "FulfilmentMethod";
    static constexpr std::string_view xmlNamespaceBelowRoot = ns::SVC2;
    static constexpr auto fields =
        std::tuple{platform::Field("FulfilmentMethod_", &FulfilmentMethod::FulfilmentMethod_)};
    static constexpr auto xmlFields =
        std::tuple{platform::XmlElem("FulfilmentMethod", &FulfilmentMethod::FulfilmentMethod_, ns::ORD2)};
};

// The answer of the cart's DELETE, in the version 1.2 namespaces.
struct SalesOrder {
    Text Id;
    std::optional<SalesOrderItemList12> SalesOrderItemList;
    // SalesOrderPrice carries ORD12 into its amounts, so this price is in the 1.2 namespace from
    // its element down.
    std::optional<rec::SalesOrderPrice> SalesOrderPrice;
    std::optional<rec::FulfilmentMethod> FulfilmentMethod;
    Text SalesOrderState;
    static constexpr std::string_view xmlRootName = "SalesOrder";
    static constexpr std::string_view xmlNamespaceBelowRoot = ns::SVC12;
    static constexpr auto fields = std::tuple{platform::Field("Id", &SalesOrder::Id),
                                              platform::Field("SalesOrderItemList", &SalesOrder::SalesOrderItemList),
                                              platform::Field("SalesOrderPrice", &SalesOrder::SalesOrderPrice),
                                              platform::Field("FulfilmentMethod", &SalesOrder::FulfilmentMethod),
                                              platform::Field("SalesOrderState", &SalesOrder::SalesOrderState)};
    static constexpr auto xmlFields =
        std::tuple{platform::XmlElem("Id", &SalesOrder::Id, ns::ORD12),
                   platform::XmlElem("SalesOrderItemList", &SalesOrder::SalesOrderItemList, ns::ORD12),
                   platform::XmlElem("SalesOrderPrice", &SalesOrder::SalesOrderPrice, ns::ORD12),
                   platform::XmlElem("FulfilmentMethod", &SalesOrder::FulfilmentMethod, ns::ORD12),
                   platform::XmlElem("SalesOrderState", &SalesOrder::SalesOrderState, ns::ORD12)};
};

// ---- errors ----

struct ErrorAttribute {
    // Either half can be absent, so a value may come without the name that explains it.
    Text Name;
    Text Value;
    static constexpr auto fields =
        std::tuple{platform::Field("Name", &ErrorAttribute::Name), platform::Field("Value", &ErrorAttribute::Value)};
    static constexpr auto xmlFields = std::tuple{platform::XmlElem("Name", &ErrorAttribute::Name),
                                                 platform::XmlElem("Value", &ErrorAttribute::Value)};
};

struct ErrorAttributeList {
    // Holds one attribute at most, although its name says list: it is an optional with XmlElem,
    // not a vector with XmlList.
    std::optional<rec::ErrorAttribute> ErrorAttribute;
    static constexpr auto fields = std::tuple{platform::Field("ErrorAttribute", &ErrorAttributeList::ErrorAttribute)};
    static constexpr auto xmlFields =
        std::tuple{platform::XmlElem("ErrorAttribute", &ErrorAttributeList::ErrorAttribute)};
};

struct Error {
    // The code is kept apart from the message and does not appear in the joined text, so a caller
    // that wants to show or log it reads the entries itself.
    Text ErrorCode;
    Text ErrorMessage;
    std::optional<rec::ErrorAttributeList> ErrorAttributeList;
    static constexpr auto fields = std::tuple{platform::Field("ErrorCode", &Error::ErrorCode),
                                              platform::Field("ErrorMessage", &Error::ErrorMessage),
                                              platform::Field("ErrorAttributeList", &Error::ErrorAttributeList)};
    static constexpr auto xmlFields = std::tuple{platform::XmlElem("ErrorCode", &Error::ErrorCode),
                                                 platform::XmlElem("ErrorMessage", &Error::ErrorMessage),
                                                 platform::XmlElem("ErrorAttributeList", &Error::ErrorAttributeList)};
};

struct BaseErrorList {
    // This member hides the type of the same name, hence rec::Error. The base has no tables of its
    // own; the derived lists supply them and the root, and share the message join.
    std::vector<rec::Error> Error;
    // Every entry's message, in order, joined by "\n" (an absent message gives an empty line).
    std::string GetConcatenatedErrorMessage() const;
};

struct ErrorList : BaseErrorList {
    static constexpr std::string_view xmlRootName = "ErrorList";
    static constexpr std::string_view xmlNamespaceBelowRoot = ns::SVC2;
    // The table points to the inherited vector. The two derived lists differ in their namespace
    // constant and in nothing else.
    static constexpr auto fields = std::tuple{platform::Field("Error", &ErrorList::Error)};
    static constexpr auto xmlFields = std::tuple{platform::XmlList("Error", &ErrorList::Error)};
};

// A separate type is needed because the root constants belong to the type: the name "ErrorList" in
// ns::CUST is a different XML element from the one in ns::SVC2.
struct ErrorListCustomerService : BaseErrorList {
    static constexpr std::string_view xmlRootName = "ErrorList";
    static constexpr std::string_view xmlNamespaceBelowRoot = ns::CUST;
    static constexpr auto fields = std::tuple{platform::Field("Error", &ErrorListCustomerService::Error)};
    static constexpr auto xmlFields = std::tuple{platform::XmlList("Error", &ErrorListCustomerService::Error)};
};

// An order's delivery arrangement; null when there is no order or it has none.
inline const DeliveryArrangementGet* ArrangementOf(const SalesOrderGet* order) {
    // The tests run from the outside in, because the later ones read through the earlier. An order
    // with a fulfilment method but no arrangement gives null as well.
    if (!order || !order->FulfilmentMethod || !order->FulfilmentMethod->DeliveryArrangement) return nullptr;
    // Points into the order and copies nothing, so the result is good only while the order lives
    // and its FulfilmentMethod is not replaced.
    return &*order->FulfilmentMethod->DeliveryArrangement;
}

}  // namespace zelto::Api::Ecommerce::SalesOrder

template <>
struct platform::XmlCodec<zelto::Api::Ecommerce::SalesOrder::ZonedDateTime> {
    // An explicit specialisation has to be declared before the first use that would instantiate
    // the general template, so these declarations belong in the header next to the type. On false,
    // out keeps its value.
    static bool FromText(std::string_view text, zelto::Api::Ecommerce::SalesOrder::ZonedDateTime& out);
    static std::string ToText(const zelto::Api::Ecommerce::SalesOrder::ZonedDateTime& value);
};

// A date-time of a JSON answer is its XML Schema text.
template <>
struct platform::JsonCodec<zelto::Api::Ecommerce::SalesOrder::ZonedDateTime> {
    // There are two ways to fail: the JSON value is not a string, for instance a number, or the
    // string is not a date-time. The messages tell them apart, and out is unchanged in both cases.
    static bool Read(platform::JsonValue v, zelto::Api::Ecommerce::SalesOrder::ZonedDateTime& out,
                     platform::JsonReadError& err) {
        std::string_view text;
        if (!v.GetString(text)) return err.Fail("expected a date-time text");
        // Goes through the XML codec, so JSON and XML accept the same date-time texts and a change
        // to Parse reaches both.
        if (!platform::XmlCodec<zelto::Api::Ecommerce::SalesOrder::ZonedDateTime>::FromText(text, out))
            return err.Fail("not a date-time");
        return true;
    }
    static void Write(platform::JsonWriter& w, const zelto::Api::Ecommerce::SalesOrder::ZonedDateTime& value) {
        // A text read and written back can look different: "2026-01-05T08:00:00Z" becomes
        // "2026-01-05T08:00:00.0000000Z", which is the same moment.
        w.String(platform::XmlCodec<zelto::Api::Ecommerce::SalesOrder::ZonedDateTime>::ToText(value));
    }
};
