// The sales-order service's checkout calls on a cart: the billing and delivery addresses (a customer-
// service error list names every missing field), the order's state "PROCESSING" (which needs both
// addresses and a delivery area), and the payment group (a new session token for each). Each cart has
// its order number from the start. Called with the service's lock held.

#include "sim/BackendSalesOrder.h"

#include "platform/Xml.h"
#include "sim/SalesOrderXml.h"

namespace sim {
namespace {

using platform::XmlNode;
using platform::XmlOut;
using salesorder::ChildNamed;
using salesorder::Elem;
using salesorder::kORD2;
using salesorder::kSVC2;
using salesorder::kV2;

// Joined straight after namespaceRoot_ with nothing put between them, so the leading slash belongs
// to the value.
constexpr std::string_view kCUST = "/cem/qorb/CustomerService/3.0/";

// Goes down one child per name in the path. An element that is absent and one that is present but
// empty both give an empty string, so callers need a single test for "not filled in".
std::string TextAt(XmlNode node, std::initializer_list<std::string_view> path) {
    std::optional<XmlNode> at = node;
    for (auto name : path) {
        // Catches a step that failed in the round before; a failure on the last name is caught by
        // the return line instead.
        if (!at) return {};
        at = ChildNamed(*at, name);
    }
    return at ? at->Text() : std::string();
}

}  // namespace

HttpServerReply SalesOrderService::CustomerError(int status,
                                                 const std::vector<std::pair<std::string, std::string>>& errors) const {
    platform::XmlWriteDocument doc;
    XmlOut root = doc.Root("cs:ErrorList");
    root.Attribute("xmlns:cs", namespaceRoot_ + std::string(kCUST));
    for (const auto& [code, message] : errors) {
        XmlOut error = root.Child("Error");
        Elem(error, "ErrorCode", code);
        Elem(error, "ErrorMessage", message);
    }
    return HttpServerReply::Text(status, doc.ToString({}), "application/xml");
}

// Returns no value for a path it does not know, which leaves the call open for the caller. A known
// path gets a reply, errors included. A cart passes through in order: both addresses, then /state,
// then /payments, which refuses until /state has succeeded.
std::optional<HttpServerReply> SalesOrderService::CheckoutCall(const HttpServerRequest& request, Session& session,
                                                               std::string_view rest) {
    const bool billing = rest == "/billingaddress";
    if (billing || rest == "/deliveryaddress") {
        if (request.method != "PUT") return Error(405, "METHOD", "PUT only");
        auto doc = platform::XmlDocument::ParseText(request.body);
        const std::string_view root = billing ? "BillingAddress" : "DeliveryAddress";
        // The root element must fit the path, so a DeliveryAddress sent to /billingaddress is
        // refused before its fields are read. The test of doc comes first because a failed parse
        // has no value to ask.
        if (!doc || doc.value().Root().LocalName() != root)
            return CustomerError(400, {{"BAD_BODY", "The body is not an address"}});
        XmlNode address = doc.value().Root();
        // Collected instead of returned at the first find: a body without City and Number is
        // answered with both. The session stays untouched until this list is empty.
        std::vector<std::pair<std::string, std::string>> missing;
        struct Required {
            std::initializer_list<std::string_view> path;
            const char* name;
        };
        // TextAt follows each path from the address root, and the second text goes into the
        // message, as in "City is missing". A body without the Postal element therefore reports
        // five missing fields.
        const Required required[] = {
            {{"Postal", "FirstName"}, "First name"},   {{"Postal", "LastName"}, "Last name"},
            {{"Postal", "AddressLine1"}, "Address"},   {{"Postal", "City"}, "City"},
            {{"Postal", "PostalCode"}, "Postal code"}, {{"Email", "EmailAddress"}, "E-mail address"},
            {{"Mobile", "Number"}, "Mobile number"}};
        for (const auto& field : required)
            if (TextAt(address, field.path).empty())
                missing.emplace_back("MISSING_FIELD", std::string(field.name) + " is missing");
        // A missing AddressType reads as empty text and so fails this comparison too.
        const std::string expected = billing ? "HOME" : "SHIPPING";
        if (TextAt(address, {"AddressType"}) != expected)
            missing.emplace_back("BAD_ADDRESS_TYPE", "The address type must be " + expected);
        if (!missing.empty()) return CustomerError(400, missing);
        // Of the whole address just these values are kept. The e-mail was checked as not empty
        // above, so /state can take a filled e-mail as proof that the address was accepted. A
        // later PUT replaces the values.
        if (billing) {
            session.checkout.billingEmail = TextAt(address, {"Email", "EmailAddress"});
        } else {
            session.checkout.deliveryEmail = TextAt(address, {"Email", "EmailAddress"});
            session.checkout.deliveryPostcode = TextAt(address, {"Postal", "PostalCode"});
        }
        return HttpServerReply::Text(200, "", std::string(kV2));
    }
    if (rest == "/state") {
        if (request.method != "PUT") return Error(405, "METHOD", "PUT only");
        auto doc = platform::XmlDocument::ParseText(request.body);
        if (!doc || doc.value().Root().LocalName() != "SalesOrderState" || doc.value().Root().Text() != "PROCESSING")
            return Error(400, "BAD_STATE", "Only PROCESSING can be set");
        // Each unmet condition adds its own entry, so an untouched cart gets all four errors in
        // one reply.
        std::vector<std::pair<std::string, std::string>> problems;
        if (session.checkout.billingEmail.empty())
            problems.emplace_back("NO_BILLING_ADDRESS", "The order has no billing address");
        if (session.checkout.deliveryEmail.empty())
            problems.emplace_back("NO_DELIVERY_ADDRESS", "The order has no delivery address");
        // This postcode is a different field from checkout.deliveryPostcode, so sending a delivery
        // address does not meet this condition.
        if (session.postcode.empty()) problems.emplace_back("NO_DELIVERY", "The order has no delivery arrangement");
        if (session.lines.empty()) problems.emplace_back("EMPTY_ORDER", "The order has no items");
        if (!problems.empty()) {
            // Same Error layout as CustomerError, but the root element belongs to the kSVC2
            // namespace.
            platform::XmlWriteDocument out;
            XmlOut list = out.Root("os:ErrorList");
            list.Attribute("xmlns:os", Ns(kSVC2));
            for (const auto& [code, message] : problems) {
                XmlOut error = list.Child("Error");
                Elem(error, "ErrorCode", code);
                Elem(error, "ErrorMessage", message);
            }
            return HttpServerReply::Text(400, out.ToString({}), "application/xml");
        }
        session.checkout.state = "PROCESSING";
        return HttpServerReply::Text(200, "", std::string(kV2));
    }
    if (rest == "/payments") {
        if (request.method != "POST") return Error(405, "METHOD", "POST only");
        auto doc = platform::XmlDocument::ParseText(request.body);
        if (!doc || doc.value().Root().LocalName() != "PaymentGroup")
            return Error(400, "BAD_BODY", "The body is not a payment group");
        // Checked after the body, so a malformed payment group gets 400 even when the order is not
        // ready.
        if (session.checkout.state != "PROCESSING")
            return Error(409, "NOT_PROCESSING", "The order is not ready for payment");
        // A repeated POST overwrites the token, and the session holds just the latest. The group
        // id below comes from the order number, so it stays the same: order "123" gives "PG123"
        // each time.
        session.checkout.paymentToken = salesorder::RandomToken(40);
        platform::XmlWriteDocument out;
        XmlOut root = out.Root("os:PaymentGroup");
        root.Attribute("xmlns:os", Ns(kSVC2));
        root.Attribute("xmlns:so", Ns(kORD2));
        // Echoes the type from the request; a request without one gets an empty element back.
        Elem(root, "so:PaymentType", TextAt(doc.value().Root(), {"PaymentType"}));
        Elem(root, "so:PaymentGroupId", "PG" + session.checkout.orderId);
        XmlOut status = root.Child("so:PaymentStatus");
        Elem(status, "so:Status", "PENDING");
        Elem(status, "so:IsValidForExternalSubmission", "true");
        XmlOut token = root.Child("so:PaymentToken");
        Elem(token, "so:SessionToken", session.checkout.paymentToken);
        return HttpServerReply::Text(201, out.ToString({}), std::string(kV2));
    }
    return std::nullopt;
}

}  // namespace sim
