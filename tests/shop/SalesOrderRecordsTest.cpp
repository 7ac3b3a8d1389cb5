/*
 * Checks how sales order records are written as XML request bodies and read back from XML answers.
 * Writing goes through a small subclass of the API base, reading through its Deserialize, and both
 * take the same root from which the namespaces are built. Inputs are assembled as text, so names,
 * namespaces and date-times can be varied separately. The last tests follow a date-time through
 * parsing, printing and the drawer's time frame.
 */
#include "shop/SalesOrderRecords.h"

#include "catalogue/ApiEcommerceBase.h"
#include "shop/DateTimeDrawer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

namespace so = zelto::Api::Ecommerce::SalesOrder;
using zelto::ApiEcommerceBase;

// Namespaces are this root followed by a path, such as example.org/qorb/SalesOrder/2.0/. Decl and
// the expected texts spell the root out, so they have to change with it.
constexpr const char* kRoot = "example.org";

// Request bodies as the client writes them.
class BodyWriter : public ApiEcommerceBase {
public:
    BodyWriter() : ApiEcommerceBase(zelto::RetailServiceSettings{"", "", kRoot, "", ""}) {}
    template <class T>
    std::string Write(const T& record) const {
        return XmlBody(record);
    }
};

// Null stands for a failed read, so callers can test the pointer alone.
template <class T>
std::shared_ptr<T> Read(const std::string& text) {
    auto read = ApiEcommerceBase::Deserialize<T>(text, kRoot);
    return read ? read.value() : nullptr;
}

// The root element and its namespace vary, while prefix o is bound to the order namespace. An
// element in the body without a prefix is in no namespace, as no default one is declared.
std::string Decl(const std::string& root, const std::string& ns, const std::string& body) {
    return "<?xml version=\"1.0\"?><r:" + root + " xmlns:r=\"example.org" + ns +
           "\" xmlns:o=\"example.org/qorb/SalesOrder/2.0/\">" + body + "</r:" + root + ">";
}

TEST(SalesOrderRecordsTest, AnItemListWritesItsItemsBareUnderTheRootWithoutEmptyMembers) {
    so::SalesOrderItemList list;
    // The first item has no Id and the second no quantity type, so the expected text shows that
    // unset members are left out. A quantity of "0" counts as set and is written.
    list.SalesOrderItem.push_back({std::nullopt, "30412286", "ART", "2", "PIECES"});
    list.SalesOrderItem.push_back({"7", "20297731", "ART", "0", std::nullopt});
    std::string body = BodyWriter().Write(list);
    // Comparing the whole text also fixes member order, indentation, prefixes and the closing line
    // break.
    EXPECT_EQ(body,
              "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
              "<os:SalesOrderItemList xmlns:os=\"example.org/qorb/SalesOrderService/2.0/\" "
              "xmlns:so=\"example.org/qorb/SalesOrder/2.0/\">\n"
              "  <so:SalesOrderItem>\n"
              "    <so:ItemNo>30412286</so:ItemNo>\n"
              "    <so:ItemType>ART</so:ItemType>\n"
              "    <so:SalesOrderQty>2</so:SalesOrderQty>\n"
              "    <so:SalesOrderQtyType>PIECES</so:SalesOrderQtyType>\n"
              "  </so:SalesOrderItem>\n"
              "  <so:SalesOrderItem>\n"
              "    <so:Id>7</so:Id>\n"
              "    <so:ItemNo>20297731</so:ItemNo>\n"
              "    <so:ItemType>ART</so:ItemType>\n"
              "    <so:SalesOrderQty>0</so:SalesOrderQty>\n"
              "  </so:SalesOrderItem>\n"
              "</os:SalesOrderItemList>\n");
}

TEST(SalesOrderRecordsTest, AddressChildrenAreUnqualifiedAndTimeWindowsAndPaymentsKeepTheirOwnNames) {
    so::BillingAddress billing;
    billing.AddressType = "HOME";
    billing.Postal = so::Postal{"Springfield", "12345", "Ann Lee", "Ann Lee", "1 Main St", {}, {}};
    billing.Email = so::Email{"ann@example.com"};
    billing.Mobile = so::Mobile{"555"};
    billing.Phone = so::Phone{"555"};
    std::string address = BodyWriter().Write(billing);
    EXPECT_NE(address.find("<os:BillingAddress xmlns:os="), std::string::npos) << address;
    // The names are searched with their opening bracket, so a prefixed element such as so:Postal
    // would not match.
    for (const char* bare : {"<AddressType>HOME</AddressType>", "<Postal>", "<City>Springfield</City>",
                             "<EmailAddress>ann@example.com</EmailAddress>", "<Mobile>", "<Phone>"})
        EXPECT_NE(address.find(bare), std::string::npos) << bare << "\n" << address;
    EXPECT_EQ(address.find("<Id"), std::string::npos);
    // A default namespace would take in the unprefixed address children, which must stay in no
    // namespace.
    EXPECT_EQ(address.find("xmlns=\""), std::string::npos) << "no default namespace";

    so::DeliveryTimeWindowPut window{"W1", "2026-01-05T08:00:00.0000000+01:00", "2026-01-05T12:00:00.0000000+01:00"};
    std::string put = BodyWriter().Write(window);
    // The root is named DeliveryTimeWindow, without the Put of the type's name, and the id element
    // is in lower case.
    EXPECT_NE(put.find("<os:DeliveryTimeWindow "), std::string::npos) << put;
    EXPECT_NE(put.find("<so:id>W1</so:id>"), std::string::npos) << put;

    so::SalesOrderState state;
    state.Text = "PROCESSING";
    EXPECT_NE(BodyWriter().Write(state).find("/qorb/SalesOrder/2.0/\">PROCESSING</os:SalesOrderState>"),
              std::string::npos);
    so::PaymentGroup group{"UNKNOWN"};
    EXPECT_NE(BodyWriter().Write(group).find("<so:PaymentType>UNKNOWN</so:PaymentType>"), std::string::npos);
}

TEST(SalesOrderRecordsTest, AnOrderReadsByNameAndNamespaceSkippingWhatItDoesNotKnow) {
    // The unknown Surprise element comes between known ones, an item holds a further item list,
    // and the closing Id has no namespace. If that Id were matched by name alone, it could replace
    // CART.
    std::string text =
        Decl("SalesOrder", "/qorb/SalesOrderService/2.0/",
             "<o:Id>CART</o:Id><o:Surprise>x</o:Surprise>"
             "<o:SalesOrderItemList><o:SalesOrderItem><o:Id>1</o:Id><o:ItemNo>30412286</o:ItemNo>"
             "<o:SalesOrderQty>2</o:SalesOrderQty><o:SalesOrderItemList><o:SalesOrderItem>"
             "<o:Id>1.1</o:Id></o:SalesOrderItem></o:SalesOrderItemList></o:SalesOrderItem>"
             "<o:SalesOrderItem><o:Id>2</o:Id></o:SalesOrderItem></o:SalesOrderItemList>"
             "<o:NotificationList><o:Notification><o:NotificationCode>DELIVERY_RESET</o:NotificationCode>"
             "</o:Notification></o:NotificationList>"
             "<o:BalanceToPayAmount><o:amount>12.50</o:amount><o:Amount>99</o:Amount>"
             "</o:BalanceToPayAmount>"
             "<Id>not in the order namespace</Id>");
    auto order = Read<so::SalesOrderGet>(text);
    ASSERT_TRUE(order);
    EXPECT_EQ(order->Id, "CART");
    ASSERT_TRUE(order->SalesOrderItemList);
    ASSERT_EQ(order->SalesOrderItemList->SalesOrderItem.size(), 2u);
    const auto& line = order->SalesOrderItemList->SalesOrderItem[0];
    EXPECT_EQ(line.ItemNo, "30412286");
    ASSERT_TRUE(line.SalesOrderItemList);
    EXPECT_EQ(line.SalesOrderItemList->SalesOrderItem.at(0).Id, "1.1");
    EXPECT_EQ(order->NotificationList->Notification.at(0).NotificationCode, "DELIVERY_RESET");
    // Element names are matched by case: amount gives 12.50, and Amount with 99 is passed over
    // although the member is spelled that way.
    EXPECT_EQ(order->BalanceToPayAmount->Amount, "12.50") << "\"amount\" as written";
    EXPECT_FALSE(order->FulfilmentMethod);

    EXPECT_FALSE(Read<so::SalesOrderGet>(Decl("SalesOrder", "/qorb/SalesOrderService/1.2/", "<o:Id>1</o:Id>")))
        << "another root namespace is another record";
}

TEST(SalesOrderRecordsTest, ErrorListsAreToldApartByTheirRootNamespaceAndJoinTheirMessages) {
    // The second error has no message, to see how the joined text deals with a gap: it becomes A,
    // an empty line and B.
    std::string body =
        "<Error><ErrorCode>E1</ErrorCode><ErrorMessage>A</ErrorMessage></Error>"
        "<Error><ErrorCode>E2</ErrorCode></Error>"
        "<Error><ErrorMessage>B</ErrorMessage><ErrorAttributeList><ErrorAttribute><Name>n</Name>"
        "</ErrorAttribute></ErrorAttributeList></Error>";
    std::string customer = Decl("ErrorList", "/cem/qorb/CustomerService/3.0/", body);
    // Same body, different root namespace: that alone decides which of the two list types reads
    // it.
    EXPECT_TRUE(Read<so::ErrorListCustomerService>(customer));
    EXPECT_FALSE(Read<so::ErrorList>(customer));
    auto list = Read<so::ErrorList>(Decl("ErrorList", "/qorb/SalesOrderService/2.0/", body));
    ASSERT_TRUE(list);
    EXPECT_EQ(list->GetConcatenatedErrorMessage(), "A\n\nB");
    EXPECT_EQ(list->Error[2].ErrorAttributeList->ErrorAttribute->Name, "n");
}

TEST(SalesOrderRecordsTest, TimeWindowsKeepTheKindOfTheirZone) {
    // A trailing Z gives Utc, a numeric offset Local and no zone Unspecified. Offsets are signed
    // minutes, so -05:30 is -(5 * 60 + 30) = -330. Printing keeps the clock time and zone as read
    // and fills the fraction to seven digits, .5 becoming .5000000.
    struct Case {
        const char* text;
        so::ZonedDateTime::Kind kind;
        int offset;
        const char* written;
    } cases[] = {
        {"2026-01-05T08:00:00+01:00", so::ZonedDateTime::Kind::Local, 60, "2026-01-05T08:00:00.0000000+01:00"},
        {"2026-01-05T08:00:00.5Z", so::ZonedDateTime::Kind::Utc, 0, "2026-01-05T08:00:00.5000000Z"},
        {"2026-01-05T08:00:00", so::ZonedDateTime::Kind::Unspecified, 0, "2026-01-05T08:00:00.0000000"},
        {"2026-01-05T08:00:00-05:30", so::ZonedDateTime::Kind::Local, -330, "2026-01-05T08:00:00.0000000-05:30"},
    };
    for (const auto& c : cases) {
        auto list =
            Read<so::DeliveryTimeWindowList>(Decl("DeliveryTimeWindowList", "/qorb/SalesOrderService/2.0/",
                                                  std::string("<o:DeliveryTimeWindow><o:id>9</o:id><o:FromDateTime>") +
                                                      c.text + "</o:FromDateTime></o:DeliveryTimeWindow>"));
        ASSERT_TRUE(list) << c.text;
        const auto& window = list->DeliveryTimeWindows.at(0);
        EXPECT_EQ(window.Id, "9");
        ASSERT_TRUE(window.FromDateTime) << c.text;
        EXPECT_EQ(window.FromDateTime->kind, c.kind) << c.text;
        EXPECT_EQ(window.FromDateTime->offsetMinutes, c.offset) << c.text;
        EXPECT_EQ(window.FromDateTime->ToIso(), c.written);
    }
    auto local = so::ZonedDateTime::Parse("2026-01-05T08:00:00+01:00");
    auto utc = so::ZonedDateTime::Parse("2026-01-05T07:00:00Z");
    // Moment takes the offset off: 08:00 less 60 minutes is 07:00 UTC, so both texts name the same
    // instant.
    EXPECT_EQ(local->Moment(), utc->Moment());
    EXPECT_FALSE(so::ZonedDateTime::Parse("2026-13-05T08:00:00"));
    EXPECT_FALSE(Read<so::DeliveryTimeWindowList>(
        Decl("DeliveryTimeWindowList", "/qorb/SalesOrderService/2.0/",
             "<o:DeliveryTimeWindow><o:FromDateTime>soon</o:FromDateTime></o:DeliveryTimeWindow>")))
        << "a date-time that does not read spoils the answer";
}

TEST(SalesOrderRecordsTest, ADateTimeBeyondTheClocksRangeIsRefused) {
    // The bounds fit a signed 64-bit count of nanoseconds since 1970, which spans about
    // 1677-09-21T00:12:43 to 2262-04-11T23:47:16 UTC. The offset counts too: 23:47:16 at -14:00 is
    // already 13:47:16 UTC on 12 April 2262.
    for (const char* text : {"2262-04-12T00:00:00Z", "9999-12-31T23:59:59", "1677-09-21T00:00:00Z",
                             "2262-04-11T23:47:16-14:00", "0001-01-01T00:00:00+01:00"}) {
        EXPECT_FALSE(so::ZonedDateTime::Parse(text)) << text;
        // The refusal has to hold on the other routes as well: a date-time inside a record, and
        // one made into a time frame.
        EXPECT_FALSE(Read<so::DeliveryTimeWindowList>(Decl(
            "DeliveryTimeWindowList", "/qorb/SalesOrderService/2.0/",
            std::string("<o:DeliveryTimeWindow><o:FromDateTime>") + text + "</o:FromDateTime></o:DeliveryTimeWindow>")))
            << text;
        EXPECT_FALSE(zelto::TimeFrame::FromTimeWindow(so::TimeWindow{"A", text, text, std::nullopt}, "en-us")) << text;
    }
    // Both lie inside the range, close to its two ends, and must pass, so the refusal above does
    // not cut off valid dates.
    for (const char* text : {"2262-04-11T00:00:00Z", "1678-01-01T00:00:00Z"}) {
        auto parsed = so::ZonedDateTime::Parse(text);
        ASSERT_TRUE(parsed) << text;
        EXPECT_EQ(zelto::TimeFrame::FromTimeWindow(so::TimeWindow{"A", text, text, std::nullopt}, "en-us")->From,
                  *parsed);
    }
}

}  // namespace
