/*
 * Runs the shop's sales-order client against a simulated back end over HTTP, from opening a
 * session to cart, delivery, addresses and payment. SetUp starts the back end with its own key
 * pair, writes its resources into the scene and fetches the enciphered market settings, which
 * carry the consumer and contract ids. Client calls end in callbacks, so a test starts a call and
 * steps the scene through Run, directly or by way of Await, until a flag is set. The cart tests
 * open a session first, because the later calls take its user id and need the cookies held by the
 * same client object.
 */
#include "sim/Backend.h"

#include "catalogue/ApiV2.h"
#include "catalogue/RijndaelManagedEncryption.h"
#include "catalogue/RuvoSettings.h"
#include "catalogue/WebAPI.h"
#include "engine/WallClock.h"
#include "platform/HttpClient.h"
#include "shop/SalesOrderService.h"
#include "shop/ShoppingBag.h"
#include "tests/support/SteppedScene.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace {

namespace so = zelto::Api::Ecommerce::SalesOrder;
using platform::HttpMethod;
using platform::HttpRequest;
using zelto::RijndaelManagedEncryption;
using zelto::SalesOrderService;

// The back end with the app's sales-order client beside it, on the market settings fetched as the app
// fetches them.
class BackendSalesOrderTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto pair = sim::Backend::MakeKeyPair();
        sim::BackendOptions options;
        options.dataFolder = std::filesystem::path(ZELTO_SIM_DIR) / "data";
        options.password = pair.password;
        options.salt = pair.salt;
        backend.emplace(options);
        ASSERT_TRUE(backend->Start());
        scene.WriteResource("kp.txt", sim::Backend::KeyPairResource(pair));
        scene.WriteResource("retailservice.json", backend->RetailServiceResource());
        // The pair is static state, so it is reset once the new kp.txt is written and before the
        // first encryption below. A pair left from another test would not match this back end's
        // password and salt.
        RijndaelManagedEncryption::ResetKeyPair();
        hub = &scene.CreateHub();
        scene.Load();
        hub->SetLocale("en-us");
        std::string cookie =
            RijndaelManagedEncryption::EncryptRijndael(RijndaelManagedEncryption::CookieTimeTextNow()).value();
        auto answer = Send(HttpMethod::Get, "/prod/2", {{"X-Cookie", cookie}});
        ASSERT_TRUE(answer && answer->statusCode == 200);
        // The body is deciphered before it is parsed, since the settings travel as cipher text.
        // The two ids taken from them are the ones the raw requests of the header test must send.
        auto settings = platform::FromJson<zelto::RuvoSettings>(
            RijndaelManagedEncryption::DecryptRijndael(answer->BodyText()).value());
        ASSERT_TRUE(settings);
        consumer = settings->RuvoAPIConsumerId;
        contract = settings->RuvoAPIContractId;
        // The settings go into a shared instance that outlasts the test, so each SetUp puts in
        // those of its own back end before it makes a client.
        auto& web = zelto::WebAPI::Instance();
        web.api->SetSettings(std::make_shared<zelto::RuvoSettings>(settings.value()));
        web.api->SetApiLocale("en-us");
        client = std::make_unique<SalesOrderService>();
    }
    void TearDown() override { RijndaelManagedEncryption::ResetKeyPair(); }

    // Every wait in these tests goes through here. Callers must check the result, because false
    // means the condition did not come true within the limit.
    bool Run(const std::function<bool()>& done) { return scene.RunUntilReal(done, 20); }
    // Sends a request past the sales-order client, so only the headers given here are set by the
    // test. The path starts with a slash because it is appended to the base address. The result is
    // empty when there was no answer.
    std::optional<platform::HttpResponse> Send(HttpMethod method, const std::string& path,
                                               platform::HttpHeaders headers = {}) {
        auto request = HttpRequest::Create(method, backend->BaseUrl() + path);
        for (auto& [name, value] : headers) request->SetHeader(name, value);
        bool done = false;
        request->SetOnFinished([&](HttpRequest&) { done = true; });
        request->Send();
        EXPECT_TRUE(Run([&] { return done; })) << path;
        return request->Response();
    }
    // One call of the client, waited for: its answer, or null with the error's status in `status`.
    template <class T, class Call>
    std::shared_ptr<T> Await(Call&& call, int* status = nullptr) {
        // Both callbacks write to these locals by reference, which is why the wait has to come
        // before the return.
        std::shared_ptr<T> answer;
        bool done = false;
        call(
            [&](std::shared_ptr<T> a) {
                answer = std::move(a);
                done = true;
            },
            [&](const SalesOrderService::Error& e) {
                // The status is written on an error only. A caller that reuses its variable must
                // clear it first, or it reads the code of an earlier call.
                if (status) *status = e.Value1;
                done = true;
            });
        EXPECT_TRUE(Run([&] { return done; }));
        return answer;
    }
    // Takes the client as an argument because the session belongs to it: a second client gets
    // another user id. An empty string stands for both a failed call and an answer without an id.
    std::string NewSession(SalesOrderService& on) {
        auto context = Await<so::SessionContext>([&](auto ok, auto fail) { on.GetSessionContext(ok, fail); });
        return context && context->UserId ? *context->UserId : std::string();
    }
    std::shared_ptr<so::SalesOrderGet> Read(SalesOrderService& on, const std::string& user, int* status = nullptr) {
        return Await<so::SalesOrderGet>([&](auto ok, auto fail) { on.GetSalesOrder(user, ok, fail); }, status);
    }
    // Builds a list of one line. Adding passes no id, while changing a line passes the id the back
    // end gave it. The quantity travels as text, so 2 becomes "2".
    static so::SalesOrderItemList Item(std::optional<std::string> id, const std::string& gid, int quantity) {
        so::SalesOrderItemList list;
        list.SalesOrderItem.push_back({std::move(id), gid, "ART", std::to_string(quantity), "PIECES"});
        return list;
    }

    // Declared first and so destroyed last: the client and the scene are gone before the back end
    // they talk to.
    std::optional<sim::Backend> backend;
    zelto::test::SteppedScene scene;
    // Points into the scene, which owns the hub, so it is never deleted here.
    zelto::TilkController* hub = nullptr;
    std::string consumer, contract;
    std::unique_ptr<SalesOrderService> client;
};

// Adding article 20297731 twice with quantity 1 must give one line of quantity 2: 2 x 89.00 =
// 178.00 for the line, and the same for the order.
TEST_F(BackendSalesOrderTest, ASessionsCartTakesItemsChangesThemAndIsPricedFromTheCatalogue) {
    std::string user = NewSession(*client);
    ASSERT_FALSE(user.empty());
    auto cookies = client->GetCookies();
    ASSERT_EQ(cookies.size(), 2u);
    EXPECT_EQ(cookies[0].Name, "SID");
    EXPECT_EQ(cookies[1].Name, "LB");

    bool added = false;
    for (int i = 0; i < 2; ++i) {
        // Cleared in each round, otherwise the second wait would end at once on the first round's
        // result.
        added = false;
        // No error callback is passed, and a null list leaves the flag false, so either kind of
        // failure shows up as a wait that is not fulfilled.
        client->AddItemToCart(
            user, Item(std::nullopt, "20297731", 1),
            [&](std::shared_ptr<so::SalesOrderItemList> r) { added = r != nullptr; }, nullptr);
        ASSERT_TRUE(Run([&] { return added; }));
    }
    auto order = Read(*client, user);
    ASSERT_TRUE(order && order->SalesOrderItemList);
    ASSERT_EQ(order->SalesOrderItemList->SalesOrderItem.size(), 1u) << "the same article is one line";
    const auto& line = order->SalesOrderItemList->SalesOrderItem[0];
    EXPECT_EQ(line.SalesOrderQty, "2");
    EXPECT_EQ(line.SalesOrderItemPrice->GrossAmount, "89.00");
    EXPECT_EQ(line.SalesOrderSubTotalPrice->GrossAmount, "178.00");
    EXPECT_EQ(order->SalesOrderPrice->GrossAmount, "178.00");
    // Nothing is arranged for delivery yet, so the balance equals the price of the goods.
    EXPECT_EQ(order->BalanceToPayAmount->Amount, "178.00");

    bool changed = false;
    // The line is addressed by its own id, and the quantity replaces the old one instead of being
    // added: 2 followed by 0 gives no line, not 2.
    client->UpdateItemsInCart(
        user, Item(*line.Id, "20297731", 0), [&] { changed = true; }, nullptr);
    ASSERT_TRUE(Run([&] { return changed; }));
    EXPECT_TRUE(Read(*client, user)->SalesOrderItemList->SalesOrderItem.empty()) << "\"0\" removes the line";
}

TEST_F(BackendSalesOrderTest, ACartAnswersOnlyItsOwnSessionsCookieAndTheServicesHeaders) {
    std::string user = NewSession(*client);
    // This client has no session at first, so knowing the user id alone must not open the cart. It
    // then opens a session of its own and must still be refused.
    SalesOrderService stranger;
    int status = 0;
    EXPECT_FALSE(Read(stranger, user, &status));
    EXPECT_EQ(status, 404);
    std::string other = NewSession(stranger);
    EXPECT_NE(other, user);
    // Cleared because Await leaves it alone on success; the 404 from the first attempt would
    // otherwise satisfy the check below.
    status = 0;
    EXPECT_FALSE(Read(stranger, user, &status)) << "another session's cookie opens no cart";
    EXPECT_EQ(status, 404);

    const std::string session = "/us/en/retail/qorb/customer/kyv/sessioncontext";
    // One row is right and the others each spoil one header: an unsupported version in the accept
    // header gives 406, an unknown consumer gives 401.
    struct Case {
        platform::HttpHeaders headers;
        int status;
    } cases[] = {
        {{{"accept", "application/vnd.ruvo.qorb+xml; version=1.0"}, {"consumer", consumer}, {"contract", contract}},
         200},
        {{{"accept", "application/vnd.ruvo.qorb+xml; version=2.0"}, {"consumer", consumer}, {"contract", contract}},
         406},
        {{{"accept", "application/vnd.ruvo.qorb+xml; version=1.0"}, {"consumer", "x"}, {"contract", contract}}, 401},
    };
    for (const auto& c : cases) {
        auto answer = Send(HttpMethod::Get, session, c.headers);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->statusCode, c.status);
        if (c.status != 200) {
            // Searching from the colon finds the element whatever namespace prefix the answer
            // gives it.
            EXPECT_NE(answer->BodyText().find(":ErrorList"), std::string::npos);
        }
    }
    auto market =
        Send(HttpMethod::Get, "/salesorder/en-us/us/en/retail/qorb/customer/kyv/sessioncontext", cases[0].headers);
    ASSERT_TRUE(market);
    EXPECT_EQ(market->statusCode, 200) << "the market's own template reaches the same service";
}

}  // namespace

namespace {

TEST_F(BackendSalesOrderTest, TheDeliveryArrangementIsPricedByPostcodeAndAnItemChangeResetsIt) {
    std::string user = NewSession(*client);
    bool added = false;
    client->AddItemToCart(
        user, Item(std::nullopt, "20297731", 1),
        [&](std::shared_ptr<so::SalesOrderItemList> r) { added = r != nullptr; }, nullptr);
    ASSERT_TRUE(Run([&] { return added; }));
    // Puts an arrangement that holds nothing but a postcode. It returns null when refused, with
    // the code in the status, so the refused and the accepted postcodes can share it.
    auto put = [&](const std::string& postcode, int* status) {
        so::DeliveryArrangement body;
        body.DeliveryArea.emplace();
        body.DeliveryArea->PostalCode = postcode;
        return Await<so::DeliveryArrangement>(
            [&](auto ok, auto fail) { client->PutDeliveryArrangement(user, body, ok, fail); }, status);
    };
    // The two refusals are told apart by status, 400 for the first postcode and 404 for the
    // second.
    struct Case {
        std::string postcode;
        int status;
    } refused[] = {{"ZE1 0AA", 400}, {"AB1 2CD", 404}};
    for (const auto& c : refused) {
        int status = 0;
        EXPECT_EQ(put(c.postcode, &status), nullptr) << c.postcode;
        EXPECT_EQ(status, c.status) << c.postcode;
    }
    int status = 0;
    auto answer = put("SW1A 1AA", &status);
    ASSERT_TRUE(answer && answer->DeliveryPrice);
    EXPECT_EQ(answer->DeliveryPrice->GrossAmount, "9.95");
    auto order = Read(*client, user);
    ASSERT_TRUE(order && order->FulfilmentMethod && order->FulfilmentMethod->DeliveryArrangement);
    EXPECT_EQ(order->FulfilmentMethod->DeliveryArrangement->DeliveryArea->PostalCode, "SW1A 1AA");
    // Goods plus delivery: 89.00 + 9.95 = 98.95.
    EXPECT_EQ(order->BalanceToPayAmount->Amount, "98.95");
    // No notice may exist yet, so that the one found further down can only come from the item
    // change.
    EXPECT_FALSE(order->NotificationList);

    added = false;
    client->AddItemToCart(
        user, Item(std::nullopt, "20297731", 1),
        [&](std::shared_ptr<so::SalesOrderItemList> r) { added = r != nullptr; }, nullptr);
    ASSERT_TRUE(Run([&] { return added; }));
    order = Read(*client, user);
    ASSERT_TRUE(order);
    EXPECT_FALSE(order->FulfilmentMethod) << "the change dropped the arrangement";
    ASSERT_TRUE(order->NotificationList);
    // Reading with at makes an empty list fail the test with an exception instead of reading past
    // its end.
    EXPECT_EQ(order->NotificationList->Notification.at(0).NotificationCode, "DELIVERY_RESET");
}

// A truck delivery offers the week after the app's date, priced, the first window arranged; a window
// taken over from the offer as the checkout sends it (UTC, seven fraction digits) is arranged instead,
// one not offered is refused, and a parcel delivery has no windows.
TEST_F(BackendSalesOrderTest, ATruckDeliveryOffersAWeekOfPricedWindowsAndArrangesTheOneSent) {
    using namespace std::chrono;
    // The offered windows and their ids follow from this date, so it is fixed before the session
    // and the cart are made. Wednesday 12 March makes TW20250313AM the first window.
    engine::WallClock::Set(sys_days{2025y / March / 12} + 10h);  // a Wednesday
    std::string user = NewSession(*client);
    bool added = false;
    client->AddItemToCart(
        user, Item(std::nullopt, "20297731", 1),
        [&](std::shared_ptr<so::SalesOrderItemList> r) { added = r != nullptr; }, nullptr);
    ASSERT_TRUE(Run([&] { return added; }));
    // Drops the answer on purpose, since the effect is read back from the order or the window
    // list.
    auto arrange = [&](const std::string& postcode) {
        so::DeliveryArrangement body;
        body.DeliveryArea.emplace();
        body.DeliveryArea->PostalCode = postcode;
        Await<so::DeliveryArrangement>(
            [&](auto ok, auto fail) { client->PutDeliveryArrangement(user, body, ok, fail); });
    };
    auto windows = [&](int* status) {
        return Await<so::DeliveryTimeWindowList>(
            [&](auto ok, auto fail) { client->GetDeliveryTimeWindows(user, 1, 0, 0, ok, fail); }, status);
    };
    // Reads the window out of a freshly fetched order and gives nothing if a level on the way is
    // missing. The group id is checked here because the put below addresses group "1".
    auto arranged = [&]() -> std::optional<so::TimeWindow> {
        auto order = Read(*client, user);
        if (!order || !order->FulfilmentMethod || !order->FulfilmentMethod->DeliveryArrangement) return std::nullopt;
        const auto& groups = order->FulfilmentMethod->DeliveryArrangement->DeliveryItemGroupList;
        if (!groups || groups->DeliveryItemGroups.empty()) return std::nullopt;
        EXPECT_EQ(groups->DeliveryItemGroups[0].Id, "1");
        return groups->DeliveryItemGroups[0].TimeWindow;
    };

    arrange("SW1A 1AA");
    int status = 0;
    EXPECT_EQ(windows(&status), nullptr);
    EXPECT_EQ(status, 404) << "a parcel delivery has no windows";
    EXPECT_FALSE(arranged());

    // A second postcode replaces the first arrangement on the same cart, turning the parcel
    // delivery into a truck delivery.
    arrange("EC1A 1BB");
    auto list = windows(&status);
    ASSERT_TRUE(list);
    // Thursday to Wednesday without the Sunday: two a weekday, the morning on Saturday.
    ASSERT_EQ(list->DeliveryTimeWindows.size(), 11u);
    const auto& first = list->DeliveryTimeWindows.front();
    EXPECT_EQ(first.Id, "TW20250313AM");
    ASSERT_TRUE(first.FromDateTime && first.DeliveryPrice);
    EXPECT_EQ(first.FromDateTime->ToIso(), "2025-03-13T09:00:00.0000000Z");
    EXPECT_EQ(first.DeliveryPrice->GrossAmount, "39.00");
    // Thursday takes indexes 0 and 1, Friday 2 and 3, Saturday morning 4, and with Sunday left out
    // Monday morning follows at 5.
    EXPECT_EQ(list->DeliveryTimeWindows[4].Id, "TW20250315AM");
    EXPECT_EQ(list->DeliveryTimeWindows[5].Id, "TW20250317AM");
    auto now = arranged();
    ASSERT_TRUE(now);
    EXPECT_EQ(now->Id, "TW20250313AM") << "the first offered window is arranged";

    auto put = [&](const so::DeliveryTimeWindowPut& body) {
        // The success callback carries no status, so 200 stands for success here and is
        // overwritten only by an error.
        int code = 200;
        bool done = false;
        client->PutDeliveryTimeWindow(
            user, "1", body, [&] { done = true; },
            [&](const SalesOrderService::Error& e) {
                code = e.Value1;
                done = true;
            });
        EXPECT_TRUE(Run([&] { return done; }));
        return code;
    };
    const auto& chosen = list->DeliveryTimeWindows[3];  // Friday afternoon
    EXPECT_EQ(put({chosen.Id, chosen.FromDateTime->ToIso(), chosen.ToDateTime->ToIso()}), 200);
    now = arranged();
    ASSERT_TRUE(now);
    EXPECT_EQ(now->Id, "TW20250314PM");
    EXPECT_EQ(now->FromDateTime, "2025-03-14T13:00:00.0000000Z");
    // The id is a valid one but the start is an hour early, so a matching id alone is not enough:
    // the times must agree with the offer too.
    EXPECT_EQ(put({chosen.Id, "2025-03-14T12:00:00.0000000Z", chosen.ToDateTime->ToIso()}), 400);
    EXPECT_EQ(put({"TW20250316AM", "2025-03-16T09:00:00.0000000Z", "2025-03-16T13:00:00.0000000Z"}), 400)
        << "no windows on Sunday";
    // Neither refused put may disturb the window arranged before.
    EXPECT_EQ(arranged()->Id, "TW20250314PM");
}

}  // namespace

namespace {

TEST_F(BackendSalesOrderTest, ThePlacesStandInAnswersTheConfiguredKeyOnly) {
    // Each row gives a query, the number of predictions and the status text expected. Lower case
    // finds the same postcode as upper case, while a wrong key yields no predictions even for a
    // known one.
    struct Case {
        std::string query;
        size_t predictions;
        std::string status;
    } cases[] = {
        {"input=SW1A%201A&types=(regions)&key=demo-places-key&components=country:gb", 1, "OK"},
        {"input=sw1a%201aa&types=(regions)&key=demo-places-key&components=country:gb", 1, "OK"},
        {"input=Q&types=(regions)&key=demo-places-key&components=country:gb", 0, "ZERO_RESULTS"},
        {"input=SW1A%201A&types=(regions)&key=other&components=country:gb", 0, "REQUEST_DENIED"},
    };
    for (const auto& c : cases) {
        // A denied key still answers 200; the verdict stands in the status member of the body.
        auto answer = Send(HttpMethod::Get, "/maps/api/place/autocomplete/json?" + c.query);
        ASSERT_TRUE(answer && answer->statusCode == 200) << c.query;
        std::string body = answer->BodyText();
        EXPECT_NE(body.find("\"status\":\"" + c.status + "\""), std::string::npos) << body;
        // The shop's own reader goes over the body as well, so the answer has to have the shape
        // the app reads and not just contain the right status text.
        auto check = zelto::ShoppingBag::ReadPostalCodeAnswer(c.predictions ? "SW1A 1AA" : "", body);
        ASSERT_TRUE(check) << body;
        EXPECT_EQ(check->predictions, c.predictions) << c.query;
    }
}

TEST_F(BackendSalesOrderTest, CheckoutNeedsBothAddressesBeforeProcessingAndEachPaymentGroupHasItsOwnToken) {
    std::string user = NewSession(*client);
    bool done = false;
    client->AddItemToCart(
        user, Item(std::nullopt, "20297731", 1), [&](std::shared_ptr<so::SalesOrderItemList>) { done = true; },
        nullptr);
    ASSERT_TRUE(Run([&] { return done; }));
    so::DeliveryArrangement area;
    area.DeliveryArea.emplace();
    area.DeliveryArea->PostalCode = "EC1A 1BB";
    // The arrangement creates the delivery item group that is checked next, and the group refers
    // back to the cart line by its id.
    Await<so::DeliveryArrangement>([&](auto ok, auto fail) { client->PutDeliveryArrangement(user, area, ok, fail); });
    auto order = Read(*client, user);
    ASSERT_TRUE(order && order->FulfilmentMethod && order->FulfilmentMethod->DeliveryArrangement);
    const auto& groups = order->FulfilmentMethod->DeliveryArrangement->DeliveryItemGroupList->DeliveryItemGroups;
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].TransportMethod, "TRUCK");
    EXPECT_EQ(groups[0].DeliveryItemList->DeliveryItems.at(0).SalesOrderItemIdRef,
              order->SalesOrderItemList->SalesOrderItem.at(0).Id);

    // Tries to move the order to processing and returns whether it went through, with the error
    // list or null. It shares the outer flag, so that is cleared before each call.
    auto state = [&]() {
        std::shared_ptr<so::ErrorList> errors;
        bool ok = false;
        done = false;
        client->PutSalesOrderToProcessing(
            user,
            [&] {
                ok = true;
                done = true;
            },
            [&](const SalesOrderService::Error& e) {
                errors = e.Value3;
                done = true;
            });
        EXPECT_TRUE(Run([&] { return done; }));
        return std::pair{ok, errors};
    };
    auto [early, earlyErrors] = state();
    EXPECT_FALSE(early);
    ASSERT_TRUE(earlyErrors);
    // Both missing addresses are reported in one answer, joined by a newline, billing first.
    EXPECT_EQ(earlyErrors->GetConcatenatedErrorMessage(),
              "The order has no billing address\nThe order has no delivery address");

    so::BillingAddress billing;
    billing.AddressType = "HOME";
    billing.Postal = so::Postal{"London", "EC1A 1BB", "Alex", "Alex", "10 Fenwick Row", {}, {}};
    billing.Mobile = so::Mobile{"07700 900123"};
    std::shared_ptr<so::ErrorListCustomerService> missing;
    done = false;
    // This call reports its errors in another list type than the processing call, so the callback
    // has a different signature.
    client->PutBillingAddress(
        user, billing, [&] { done = true; },
        [&](const SalesOrderService::Tuple<int, std::string, std::shared_ptr<so::ErrorListCustomerService>>& e) {
            missing = e.Value3;
            done = true;
        });
    ASSERT_TRUE(Run([&] { return done; }));
    ASSERT_TRUE(missing) << "a customer-service error list";
    EXPECT_EQ(missing->GetConcatenatedErrorMessage(), "E-mail address is missing");

    billing.Email = so::Email{"alex@example.org"};
    so::DeliveryAddress delivery;
    delivery.AddressType = "SHIPPING";
    delivery.Postal = billing.Postal;
    delivery.Email = billing.Email;
    delivery.Mobile = billing.Mobile;
    // Both puts are under way together and may finish in either order, so successes are counted
    // instead of setting one flag. A refusal leaves the count below 2 and fails the wait.
    int sent = 0;
    client->PutBillingAddress(
        user, billing, [&] { ++sent; }, nullptr);
    client->PutDeliveryAddress(
        user, delivery, [&] { ++sent; }, nullptr);
    ASSERT_TRUE(Run([&] { return sent == 2; }));
    EXPECT_TRUE(state().first);
    std::vector<std::string> tokens;
    for (int i = 0; i < 2; ++i) {
        done = false;
        client->PostPaymentGroupUnknown(
            user,
            [&](std::shared_ptr<so::PaymentGroupResponse> r) {
                // An answer without a payment token adds nothing, which the count of 2 below then
                // catches. A token without its session text is added as an empty string.
                if (r && r->PaymentToken) tokens.push_back(r->PaymentToken->SessionToken.value_or(""));
                done = true;
            },
            [&](const SalesOrderService::Error&) { done = true; });
        ASSERT_TRUE(Run([&] { return done; }));
    }
    ASSERT_EQ(tokens.size(), 2u);
    EXPECT_FALSE(tokens[0].empty());
    EXPECT_NE(tokens[0], tokens[1]);
}

}  // namespace
