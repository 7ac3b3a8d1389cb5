/*
 * Runs the sales order client against a local HTTP server with scripted answers and checks both
 * the requests sent and what reaches the callbacks. The fixture sets up a scene with its hub, the
 * API settings and the client; a test scripts answers by path, starts calls, steps the scene until
 * their callbacks have run, then looks at the recorded requests. Backend, locale and market
 * settings together pick the base address. One test joins the client to the drawer and checkout to
 * follow a window from fetch to put.
 */
#include "shop/SalesOrderService.h"

#include "shop/Checkout.h"

#include "catalogue/ApiV2.h"
#include "catalogue/RuvoSettings.h"
#include "catalogue/WebAPI.h"
#include "core/TilkController.h"
#include "engine/Time.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/SteppedScene.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

namespace so = zelto::Api::Ecommerce::SalesOrder;
using zelto::SalesOrderService;
using zelto::TilkController;
using zelto::test::ScriptedAnswer;

constexpr const char* kSession =
    "<?xml version=\"1.0\"?><a:SessionContext xmlns:a=\"example.org/cem/qorb/kyv/AuthenticationService/1.0/\">"
    "<UserId>U1</UserId></a:SessionContext>";
constexpr const char* kOrder =
    "<?xml version=\"1.0\"?><s:SalesOrder xmlns:s=\"example.org/qorb/SalesOrderService/2.0/\" "
    "xmlns:o=\"example.org/qorb/SalesOrder/2.0/\"><o:Id>CART</o:Id></s:SalesOrder>";
constexpr const char* kErrors =
    "<?xml version=\"1.0\"?><s:ErrorList xmlns:s=\"example.org/qorb/SalesOrderService/2.0/\">"
    "<Error><ErrorCode>404</ErrorCode><ErrorMessage>No cart</ErrorMessage></Error></s:ErrorList>";

class SalesOrderServiceTest : public ::testing::Test {
protected:
    SalesOrderServiceTest() {
        hub = &scene.CreateHub();
        scene.Load();
        hub->SetLocale("en-us");
        auto settings = std::make_shared<zelto::RuvoSettings>();
        settings->RuvoAPIConsumerId = "CONSUMER";
        settings->RuvoAPIContractId = "CONTRACT";
        zelto::Locale market;
        market.LocaleName = "en-US";
        // The placeholders take country and language, so en-US gives /market/us/en/retail/qorb/.
        // The path differs from /prod and /test so that an address shows which base was chosen.
        market.SalesOrderBaseUrl = server.Url("/market/{0}/{1}/retail/qorb/");
        settings->Locales = std::vector<zelto::Locale>{market};
        // WebAPI::Instance() is shared between tests, so settings made for one would be seen by
        // the next. A fresh object for each test replaces them, along with the address of the
        // former server.
        zelto::WebAPI::Instance().api->SetSettings(settings);
        zelto::WebAPI::Instance().api->SetApiLocale("en-us");
    }
    // Callbacks arrive while the scene is stepped, so waiting has to go through here. It gives
    // false if the condition has not come true within the limit.
    bool Run(const std::function<bool()>& done) { return scene.RunUntilReal(done, 20); }
    std::string Prefix() const { return "/us/en/retail/qorb/"; }

    zelto::test::SteppedScene scene;
    zelto::test::LocalHttpServer server;
    TilkController* hub = nullptr;
    // Declared after the server because its initialiser asks the server for addresses, and members
    // are built in order of declaration. It is also destroyed before the server and the scene.
    SalesOrderService client{
        zelto::RetailServiceSettings{server.Url("/prod"), server.Url("/test"), "example.org", "", ""}};
};

TEST_F(SalesOrderServiceTest, ANewSessionGoesWithoutCookiesAndItsCookiesGoWithTheCartRead) {
    ScriptedAnswer session = ScriptedAnswer::Status(200, kSession);
    // Attributes after the first semicolon are not part of the cookie: the first header gives SID
    // with abc, without the path.
    session.headers = {{"Set-Cookie", "SID=abc; Path=/"}, {"Set-Cookie", "LB=1"}};
    server.Answer("/test" + Prefix() + "customer/kyv/sessioncontext", session);
    server.Answer("/test" + Prefix() + "customer/kyv/U1/orders/@cart", ScriptedAnswer::Status(200, kOrder));
    // Planted so that the test can see it vanish: it must neither go out with the session request
    // nor remain beside the new cookies.
    client.AddCookie({"OLD", "1"});

    std::shared_ptr<so::SessionContext> context;
    bool called = false;
    client.GetSessionContext(
        [&](std::shared_ptr<so::SessionContext> c) {
            called = true;
            context = std::move(c);
        },
        nullptr);
    ASSERT_TRUE(Run([&] { return called; }));
    ASSERT_TRUE(context);
    EXPECT_EQ(context->UserId, "U1");
    EXPECT_EQ(client.GetCookies(), (std::vector<SalesOrderService::Cookie>{{"SID", "abc"}, {"LB", "1"}}));
    auto first = server.Requests().at(0);
    EXPECT_EQ(first.Header("accept"), "application/vnd.ruvo.qorb+xml; version=1.0");
    EXPECT_EQ(first.Header("consumer"), "CONSUMER");
    EXPECT_EQ(first.Header("contract"), "CONTRACT");
    EXPECT_FALSE(first.HasHeader("Cookie")) << "a new session drops the old one's cookies";

    std::shared_ptr<so::SalesOrderGet> order;
    bool inFixedStep = false;
    // Without this reset the next wait would end at once, before the order has arrived.
    called = false;
    client.GetSalesOrder(
        "U1",
        [&](std::shared_ptr<so::SalesOrderGet> o) {
            called = true;
            // Read inside the callback, because the flag describes the step that is running and
            // may have changed once Run returns.
            inFixedStep = engine::Time::state().inFixedStep;
            order = std::move(o);
        },
        nullptr);
    ASSERT_TRUE(Run([&] { return called; }));
    ASSERT_TRUE(order);
    EXPECT_EQ(order->Id, "CART");
    EXPECT_TRUE(inFixedStep) << "a success reaches its caller through the hub's queue";
    auto read = server.Requests().at(1);
    // Both cookies go into one header, in the order received. The accept version differs by call:
    // 1.0 for the session, 2.0 for the order.
    EXPECT_EQ(read.Header("Cookie"), "SID=abc; LB=1");
    EXPECT_EQ(read.Header("accept"), "application/vnd.ruvo.qorb+xml; version=2.0");
}

TEST_F(SalesOrderServiceTest, TheBaseIsTheMarketsTemplateOnlyInProduction) {
    struct Case {
        TilkController::RuvoBackend backend;
        bool marketUrl;
        std::string base;
    } cases[] = {
        {TilkController::RuvoBackend::TEST, true, "/test/us/en/retail/qorb/"},
        {TilkController::RuvoBackend::PROD, true, "/market/us/en/retail/qorb/"},
        {TilkController::RuvoBackend::PROD, false, "/prod/us/en/retail/qorb/"},
    };
    for (const auto& c : cases) {
        hub->ruvoBackend = c.backend;
        // This empties the template in the shared settings and nothing puts it back, so the case
        // without a market address has to be last. Production then falls back to the client's own
        // base.
        if (!c.marketUrl) (*zelto::WebAPI::Instance().api->Settings()->Locales)[0].SalesOrderBaseUrl.clear();
        EXPECT_EQ(zelto::VUZ::ConstructUrl(client.ServiceSettings(), zelto::VUZ::GetSessionContext, "en-us"),
                  server.Url(c.base + "customer/kyv/sessioncontext"));
    }
    hub->SetLocale("en-gb");
    hub->ruvoBackend = TilkController::RuvoBackend::TEST;
    // The slash in the user id becomes %2F, or it would split the path into another segment. No
    // days are passed, which gives from=0 and to=7, and the path follows the hub's new locale as
    // gb/en.
    auto request = client.GetDeliveryTimeWindows("a/b", 3, nullptr, nullptr);
    EXPECT_EQ(request->Url(), server.Url("/test/gb/en/retail/qorb/customer/kyv/a%2Fb/orders/@cart/fulfilmentmethod/"
                                         "deliveryarrangement/deliveryitemgroup/3/timewindows?from=0&to=7"));
}

TEST_F(SalesOrderServiceTest, CompletionsIgnoreTheBodyAndFailuresCarryTheParsedErrorList) {
    // Three kinds of answer: a success whose body is no complete document, a failure with an error
    // list, and a success with an empty body, which a reading call hands on as a null order.
    server.Answer("/test" + Prefix() + "customer/kyv/U1/orders/@cart/items", ScriptedAnswer::Status(200, "<?xml"));
    server.Answer("/test" + Prefix() + "customer/kyv/U2/orders/@cart/items", ScriptedAnswer::Status(404, kErrors));
    server.Answer("/test" + Prefix() + "customer/kyv/U3/orders/@cart", ScriptedAnswer::Status(200, ""));
    so::SalesOrderItemList items;
    items.SalesOrderItem.push_back({"1", "30412286", "ART", "0", std::nullopt});
    int done = 0;
    std::vector<SalesOrderService::Error> errors;
    auto onError = [&](const SalesOrderService::Error& e) { errors.push_back(e); };
    client.UpdateItemsInCart(
        "U1", items, [&] { ++done; }, onError);
    client.UpdateItemsInCart(
        "U2", items, [&] { ++done; }, onError);
    bool emptyRead = false;
    client.GetSalesOrder(
        "U3", [&](std::shared_ptr<so::SalesOrderGet> o) { emptyRead = !o; }, onError);
    // The three answers may come in any order, so the wait covers both updates, whichever way they
    // end, and the empty read.
    ASSERT_TRUE(Run([&] { return done + errors.size() == 2 && emptyRead; }));
    EXPECT_EQ(done, 1);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].Value1, 404);
    EXPECT_EQ(errors[0].Value2, "Not Found");
    ASSERT_TRUE(errors[0].Value3);
    EXPECT_EQ(errors[0].Value3->GetConcatenatedErrorMessage(), "No cart");
    auto put = server.Requests("/test" + Prefix() + "customer/kyv/U1/orders/@cart/items").at(0);
    EXPECT_EQ(put.method, "PUT");
    EXPECT_NE(put.body.find("<so:SalesOrderQty>0</so:SalesOrderQty>"), std::string::npos) << put.body;
}

TEST_F(SalesOrderServiceTest, TheTimeWindowDrawerFetchesTheGroupsWindowsAndTheCheckoutPutsTheArrangedOne) {
    using namespace std::chrono;
    const std::string group =
        "/test" + Prefix() + "customer/kyv/U1/orders/@cart/fulfilmentmethod/deliveryarrangement/deliveryitemgroup/7/";
    server.Answer(
        group + "timewindows",
        ScriptedAnswer::Status(
            200,
            "<?xml version=\"1.0\"?><s:DeliveryTimeWindowList xmlns:s=\"example.org/qorb/SalesOrderService/2.0/\" "
            "xmlns:o=\"example.org/qorb/SalesOrder/2.0/\"><o:DeliveryTimeWindow><o:id>W1</o:id>"
            "<o:FromDateTime>2025-03-12T09:00:00Z</o:FromDateTime><o:ToDateTime>2025-03-12T13:00:00Z"
            "</o:ToDateTime></o:DeliveryTimeWindow></s:DeliveryTimeWindowList>"));
    server.Answer(group + "timewindow", ScriptedAnswer::Status(200, ""));
    zelto::DateTimeDrawer drawer;
    zelto::Checkout checkout;
    // The wiring comes before SetDeliveryArrangement, which fetches at once and needs both the
    // service and the user id.
    checkout.UseSalesOrderService(client, drawer);
    drawer.userId = checkout.userId = "U1";
    drawer.today = [] { return sys_days{2025y / March / 12}; };
    so::DeliveryItemGroup arrangedGroup;
    arrangedGroup.Id = "7";
    arrangedGroup.TimeWindow = so::TimeWindow{"W1", "2025-03-12T09:00:00Z", "2025-03-12T13:00:00Z", std::nullopt};
    so::DeliveryArrangementGet arrangement;
    arrangement.DeliveryItemGroupList = so::DeliveryItemGroupList{{arrangedGroup}};
    checkout._deliveryArrangement = arrangement;
    drawer.SetDeliveryArrangement(arrangement);
    // The drawer opens before the fetch has been answered. The put follows once the answer has
    // been read and W1 matched to the arrangement, so waiting for the put covers the whole chain.
    checkout.OpenDateTimeDrawer(drawer);
    ASSERT_TRUE(Run([&] { return server.Requests(group + "timewindow").size() == 1; }));
    auto put = server.Requests(group + "timewindow").at(0);
    EXPECT_EQ(put.method, "PUT");
    EXPECT_NE(put.body.find("2025-03-12T09:00:00.0000000Z"), std::string::npos) << put.body;
    EXPECT_EQ(checkout.truckDateText, "12 March 2025, 09:00 - 13:00");
}

// A JSON answer reads with the records' member names as its keys, whatever their case.
TEST_F(SalesOrderServiceTest, JsonAnswersReadByMemberName) {
    const std::string cart = "/test" + Prefix() + "customer/kyv/U1/orders/@cart";
    // The white space ahead of the brace must not stop the answer from being taken as JSON, and
    // userId has to reach the member UserId despite its small u.
    server.Answer("/test" + Prefix() + "customer/kyv/sessioncontext",
                  ScriptedAnswer::Status(200, "  \n{\"UserType\":\"GUEST\",\"userId\":\"U1\"}"));
    // FulfilmentMethod_ is the member's own name, set apart from the object of nearly the same
    // name around it. The key Extra matches no member, and its array has to be skipped.
    server.Answer(cart, ScriptedAnswer::Status(
                            200, R"({"Id":"CART","SalesOrderItemList":{"SalesOrderItem":[{"Id":"1","ItemNo":"G1",)"
                                 R"("SalesOrderQty":"2"}]},"FulfilmentMethod":{"FulfilmentMethod_":"DELIVERY",)"
                                 R"("DeliveryArrangement":{"DeliveryArea":{"PostalCode":"SW1A 1AA"},)"
                                 R"("DeliveryItemGroupList":{"DeliveryItemGroups":[{"Id":"7"}]}}},)"
                                 R"("BalanceToPayAmount":{"amount":"12.50"},"Extra":[1,2]})"));
    server.Answer(cart + "/fulfilmentmethod/deliveryarrangement/deliveryitemgroup/7/timewindows",
                  ScriptedAnswer::Status(200, R"({"DeliveryTimeWindows":[{"Id":"W1",)"
                                              R"("FromDateTime":"2025-03-12T09:00:00Z"}]})"));
    server.Answer("/test" + Prefix() + "customer/kyv/U3/orders/@cart",
                  ScriptedAnswer::Status(404, R"({"Error":[{"ErrorCode":"1","ErrorMessage":"No cart"}]})"));

    std::shared_ptr<so::SessionContext> context;
    std::shared_ptr<so::SalesOrderGet> order;
    std::shared_ptr<so::DeliveryTimeWindowList> windows;
    std::vector<SalesOrderService::Error> errors;
    // Counts successes and failures alike, so the wait ends at four even if a call ends the wrong
    // way, and the checks below then show which one did.
    int answers = 0;
    auto onError = [&](const SalesOrderService::Error& e) {
        errors.push_back(e);
        ++answers;
    };
    client.GetSessionContext(
        [&](std::shared_ptr<so::SessionContext> c) {
            context = std::move(c);
            ++answers;
        },
        onError);
    client.GetSalesOrder(
        "U1",
        [&](std::shared_ptr<so::SalesOrderGet> o) {
            order = std::move(o);
            ++answers;
        },
        onError);
    client.GetDeliveryTimeWindows(
        "U1", 7,
        [&](std::shared_ptr<so::DeliveryTimeWindowList> w) {
            windows = std::move(w);
            ++answers;
        },
        onError);
    client.GetSalesOrder(
        "U3", [&](std::shared_ptr<so::SalesOrderGet>) { ++answers; }, onError);
    ASSERT_TRUE(Run([&] { return answers == 4; }));
    ASSERT_TRUE(context);
    EXPECT_EQ(context->UserId, "U1");
    EXPECT_EQ(context->UserType, "GUEST");
    ASSERT_TRUE(order);
    EXPECT_EQ(order->Id, "CART");
    ASSERT_TRUE(order->SalesOrderItemList);
    ASSERT_EQ(order->SalesOrderItemList->SalesOrderItem.size(), 1u);
    EXPECT_EQ(order->SalesOrderItemList->SalesOrderItem[0].SalesOrderQty, "2");
    auto* arrangement = so::ArrangementOf(order.get());
    ASSERT_TRUE(arrangement);
    EXPECT_EQ(arrangement->DeliveryArea->PostalCode, "SW1A 1AA");
    EXPECT_EQ(arrangement->DeliveryItemGroupList->DeliveryItemGroups.at(0).Id, "7");
    EXPECT_EQ(order->FulfilmentMethod->FulfilmentMethod_, "DELIVERY");
    EXPECT_EQ(order->BalanceToPayAmount->Amount, "12.50");
    ASSERT_TRUE(windows);
    ASSERT_EQ(windows->DeliveryTimeWindows.size(), 1u);
    EXPECT_EQ(windows->DeliveryTimeWindows[0].FromDateTime->ToIso(), "2025-03-12T09:00:00.0000000Z");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].Value1, 404);
    // A JSON error list reads into the same record as an XML one, so callers get the message in
    // the same way.
    ASSERT_TRUE(errors[0].Value3);
    EXPECT_EQ(errors[0].Value3->GetConcatenatedErrorMessage(), "No cart");
}

}  // namespace
