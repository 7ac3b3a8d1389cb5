#pragma once

// The back end's sales-order service: anonymous sessions (a user id and two session cookies), one cart
// per user id that only that session's cookies reach (anything else is 404, as for an unknown cart), item
// POST and PUT ("0" removes a line), the order with line and order prices from the demo catalogue, and the
// cart's DELETE. Every request must carry the service's media type and the settings' consumer and
// contract. A postcode's delivery arrangement is priced by a table; a truck delivery offers a week of
// priced time windows, the first of them arranged, and takes another by PUT. Errors are ErrorList
// documents. Reached under "/{country}/{language}/retail/qorb/" and under each market's own template
// "/salesorder/{market}/...". Locked; any thread.

#include "platform/Xml.h"
#include "sim/BackendData.h"
#include "sim/HttpServer.h"

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

class SalesOrderService {
public:
    SalesOrderService(const BackendData& data, std::string baseUrl, std::string namespaceRoot, std::string consumer,
                      std::string contract);

    // The answer for a path of this service, or none for another path.
    std::optional<HttpServerReply> Route(const HttpServerRequest& request);

    // A market's base template, with {0} for the country and {1} for the language.
    static std::string MarketTemplate(const std::string& baseUrl, const std::string& marketKey);

    // Lines of a user's cart, for tests: (global id, quantity).
    std::vector<std::pair<std::string, int>> Cart(const std::string& userId) const;

private:
    struct Line {
        std::string id;
        std::string itemNo;
        std::string itemType;
        int quantity = 0;
        std::string unit;
    };
    struct Session {
        std::string sid;
        std::vector<Line> lines;
        int nextLine = 1;
        // The accepted delivery area and its price; an item change resets it (DELIVERY_RESET).
        std::string postcode;
        double deliveryPrice = 0;
        std::string deliveryGroup;
        bool deliveryReset = false;
        // The checkout: the addresses sent, the order's state, its number and payment session token.
        struct CheckoutState {
            std::string billingEmail, deliveryEmail, deliveryPostcode;
            std::string state = "CART";
            std::string orderId;
            std::string paymentToken;
        } checkout;
        // The arranged time window of a truck delivery: an offered window's id, or empty.
        std::string windowId;
    };
    // The checkout's calls on a cart (addresses, state, payments); none for another path.
    std::optional<HttpServerReply> CheckoutCall(const HttpServerRequest& request, Session& session,
                                                std::string_view rest);
    HttpServerReply CustomerError(int status, const std::vector<std::pair<std::string, std::string>>& errors) const;
    // A priced time window of a truck delivery, its times in UTC as the service writes them.
    struct Window {
        std::string id, from, to;
        double price = 0;
    };
    // The week of windows offered now: the seven days after today's date of the app's wall clock, two a
    // weekday (09:00-13:00 and 13:00-17:00 UTC), the morning on Saturdays, none on Sundays.
    static std::vector<Window> OfferedWindows();
    HttpServerReply DeliveryArrangement(const HttpServerRequest& request, const MarketSource& market, Session& session);
    HttpServerReply TimeWindows(const HttpServerRequest& request, const MarketSource& market, Session& session,
                                std::string_view rest);
    // The delivery group of the arrangement, with the arranged window of a truck delivery.
    void WriteGroups(platform::XmlOut& parent, const MarketSource& market, const Session& session) const;

    HttpServerReply Handle(const HttpServerRequest& request, const MarketSource& market, std::string_view rest);
    HttpServerReply Cart(const HttpServerRequest& request, const MarketSource& market, Session& session,
                         std::string_view rest);
    HttpServerReply NewSession();
    HttpServerReply Order(const MarketSource& market, const Session& session, bool v12) const;
    HttpServerReply Error(int status, const std::string& code, const std::string& message) const;
    std::string Ns(std::string_view path) const { return namespaceRoot_ + std::string(path); }

    const BackendData& data_;
    std::string baseUrl_;
    std::string namespaceRoot_, consumer_, contract_;
    mutable std::mutex mutex_;
    std::map<std::string, Session> sessions_;  // by user id
    int nextUser_ = 1;
    int nextOrder_ = 1;
};

}  // namespace sim
