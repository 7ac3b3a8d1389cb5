/*
 * Runs the checkout from the filled form to the payment hand-over, the receipt and the
 * delivery-window drawer, against a local HTTP server that plays both the order service and the
 * place look-ups. The fixture assembles the checkout as the scene does, gives the bag an order and
 * records calls to the platform activity. A test usually scripts the answers, fills the form,
 * triggers an action and waits until the drawer, the activity or the server shows the outcome.
 * Placing an order sends the billing address, the delivery address, the order state and the
 * payment in that order, and the first failure ends the run. The rule tests at the top need no
 * scene.
 */
#include "shop/Checkout.h"

#include "app/CheckoutScene.h"
#include "catalogue/ApiV2.h"
#include "catalogue/ProductStore.h"
#include "catalogue/RuvoSettings.h"
#include "catalogue/WebAPI.h"
#include "core/FiniteStateMachine.h"
#include "core/TilkController.h"
#include "platform/ActivityBridge.h"
#include "shop/CheckoutController.h"
#include "shop/DateTimeDrawerPanel.h"
#include "shop/ErrorDrawer.h"
#include "shop/Receipt.h"
#include "shop/SalesOrderService.h"
#include "shop/ShoppingBag.h"
#include "shop/SyncList.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/ShopMarket.h"
#include "tests/support/SteppedScene.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

namespace so = zelto::Api::Ecommerce::SalesOrder;
using zelto::Checkout;
using zelto::test::ScriptedAnswer;

// The path carries the market en-gb and the customer U1, so it has to agree with the locale and
// the userId set in the fixture.
const std::string kCart = "/t/gb/en/retail/qorb/customer/kyv/U1/orders/@cart";
// The /places prefix matches the address written to the placesaddress resource in the fixture,
// which sends the look-ups to the local server too.
const std::string kSuggestions = "/places/maps/api/place/autocomplete/json";
const std::string kDetails = "/places/maps/api/place/details/json";

// Builds an error list with one entry per message. The namespace is a parameter because the
// address steps and the order steps report errors under different ones. Messages go in unescaped,
// so they must not contain markup characters.
std::string CustomerErrors(const std::vector<std::string>& messages, const std::string& ns) {
    std::string errors;
    for (const auto& m : messages)
        errors += "<Error><ErrorCode>E</ErrorCode><ErrorMessage>" + m + "</ErrorMessage></Error>";
    return "<?xml version=\"1.0\"?><e:ErrorList xmlns:e=\"example.org" + ns + "\">" + errors + "</e:ErrorList>";
}

// The session token tok-1 is what the payment step has to find before the payment can start.
constexpr const char* kPaymentGroup =
    "<?xml version=\"1.0\"?><s:PaymentGroup xmlns:s=\"example.org/qorb/SalesOrderService/2.0/\" "
    "xmlns:o=\"example.org/qorb/SalesOrder/2.0/\"><o:PaymentType>UNKNOWN</o:PaymentType>"
    "<o:PaymentToken><o:SessionToken>tok-1</o:SessionToken></o:PaymentToken></s:PaymentGroup>";

// The checkout as the scene assembles it, beside a bag whose order is delivered as a parcel to SW1A 1AA;
// the sales-order service and the map-places look-ups answer on a local server.
class CheckoutTest : public ::testing::Test {
protected:
    CheckoutTest() {
        // The key and address of the place look-ups are in place before the checkout is assembled
        // and the scene loads.
        scene.WriteResource("googleapikey", "PLACESKEY");
        scene.WriteResource("placesaddress", server.Url("/places"));
        hub = &scene.CreateHub();
        auto& machine = scene.Create("FSM");
        hub->FSM = machine.AddComponent<zelto::FiniteStateMachine>();
        hub->FSM->StartState = scene.Create("State", &machine).AddComponent<zelto::State>();
        auto& bagObject = scene.Create("ShoppingBag");
        bag = bagObject.AddComponent<zelto::ShoppingBag>();
        hub->ShoppingBag = &bagObject;
        auto& canvas = scene.Create("Canvas");
        zelto::app::AddCheckout(scene.scene(), machine, canvas.transform(), *bag);
        scene.Load();
        hub->SetLocale("en-gb");
        zelto::Locale market;
        market.LocaleName = "en-GB";
        market.CurrencySymbol = "\xC2\xA3";
        // The GlobalProductId values G1 and G2 are the item numbers that the tests put into their
        // orders, so a bag row can be matched to a product.
        zelto::test::OpenShopMarket(
            std::make_shared<zelto::RuvoSettings>(), "en-gb", market,
            R"({"Categories":[],"Products":[{"ProductId":"p1","GlobalProductId":"G1","ProductName":"Lundra","ProductTypeName":"Sofa","Price":250,"PriceCurrencyCode":"GBP"},)"
            R"({"ProductId":"p2","GlobalProductId":"G2","ProductName":"Sittra","ProductTypeName":"Chair","Price":40,"PriceCurrencyCode":"GBP"}]})",
            server);

        checkout = bag->CheckoutComponent.get();
        checkout->userId = "U1";
        checkout->gameObject().SetActive(true);
        scene.StepFrames(1);
        bag->SetLastSalesOrder(Order("SW1A 1AA", {"G1"}));
        // The current activity is held outside the scene, so the fixture installs a fresh recorder
        // for its test and the destructor removes it again.
        activity = std::make_shared<platform::RecordingActivity>();
        platform::ActivityBridge::SetCurrent(activity);
    }
    ~CheckoutTest() override { platform::ActivityBridge::SetCurrent(nullptr); }

    // Builds an order with one delivery group that holds all items. The group's Id "1" is part of
    // the time-window paths, and the transport method decides whether the customer must choose a
    // window: TRUCK needs one, PARCEL does not.
    static std::shared_ptr<so::SalesOrderGet> Order(const std::string& postcode, const std::vector<std::string>& items,
                                                    const std::string& transport = "PARCEL") {
        auto order = std::make_shared<so::SalesOrderGet>();
        order->Id = "ORDER-7";
        so::SalesOrderItemListGet list;
        so::DeliveryItemGroup group;
        group.Id = "1";
        group.TransportMethod = transport;
        group.DeliveryItemList.emplace();
        for (size_t i = 0; i < items.size(); ++i) {
            so::SalesOrderItemGet item;
            item.Id = std::to_string(i + 1);
            item.ItemNo = items[i];
            item.SalesOrderQty = "1";
            list.SalesOrderItem.push_back(item);
            so::DeliveryItem delivered;
            // The delivery entry points at its sales item by Id. The Ids count from 1, so the
            // items G1 and G2 become "1" and "2".
            delivered.SalesOrderItemIdRef = item.Id;
            group.DeliveryItemList->DeliveryItems.push_back(delivered);
        }
        order->SalesOrderItemList = list;
        so::DeliveryArrangementGet arrangement;
        arrangement.DeliveryArea.emplace();
        arrangement.DeliveryArea->PostalCode = postcode;
        arrangement.DeliveryItemGroupList.emplace();
        arrangement.DeliveryItemGroupList->DeliveryItemGroups.push_back(group);
        order->FulfilmentMethod.emplace();
        order->FulfilmentMethod->DeliveryArrangement = arrangement;
        return order;
    }

    // A filled form whose billing set serves for delivery, with the chosen suggestion's postcode.
    void Fill(const std::string& postcode = "SW1A 1AA") {
        checkout->_fullName->text = "Alex Morgan";
        checkout->_billingAddress->text = "10 Fenwick Row London, UK";
        checkout->_email->text = "alex@example.org";
        checkout->_phone->text = "07700 900123";
        checkout->BillingAddress().City = "London";
        // City and postcode normally come from a chosen suggestion, not from the typed address
        // text, so they are set directly here.
        checkout->BillingAddress().Postcode = postcode;
        scene.scene().Find("Checkout Privacy Toggle")->GetComponent<ui::Toggle>()->SetIsOn(true);
        checkout->OpenCheckout();
        scene.StepFrames(3);
    }
    // Scripts success for the four steps of an order. A later answer for the same path takes the
    // place of the earlier one, so a test calls this first and then overrides the step that should
    // fail.
    void AnswerAll() {
        server.Answer(kCart + "/billingaddress", ScriptedAnswer::Status(200));
        server.Answer(kCart + "/deliveryaddress", ScriptedAnswer::Status(200));
        server.Answer(kCart + "/state", ScriptedAnswer::Status(200));
        server.Answer(kCart + "/payments", ScriptedAnswer::Status(201, kPaymentGroup));
    }
    std::vector<std::string> Calls() const {
        std::vector<std::string> out;
        for (const auto& r : server.Requests()) out.push_back(r.method + " " + r.path);
        return out;
    }
    // Two windows on 13 March 2025 for the order's first group, and the put of a chosen one.
    void AnswerTruckWindows() {
        std::string window;
        for (const char* from : {"09", "13"})
            window += std::string("<o:DeliveryTimeWindow><o:id>W") + from + "</o:id><o:FromDateTime>2025-03-13T" +
                      from + ":00:00Z</o:FromDateTime><o:ToDateTime>2025-03-13T" + (from[0] == '0' ? "13" : "17") +
                      ":00:00Z</o:ToDateTime><o:DeliveryPrice><o:GrossAmount>39</o:GrossAmount>"
                      "<o:CurrencyCode>GBP</o:CurrencyCode></o:DeliveryPrice></o:DeliveryTimeWindow>";
        server.Answer(kCart + "/fulfilmentmethod/deliveryarrangement/deliveryitemgroup/1/timewindows",
                      ScriptedAnswer::Status(200,
                                             "<?xml version=\"1.0\"?><s:DeliveryTimeWindowList "
                                             "xmlns:s=\"example.org/qorb/SalesOrderService/2.0/\" "
                                             "xmlns:o=\"example.org/qorb/SalesOrder/2.0/\">" +
                                                 window + "</s:DeliveryTimeWindowList>"));
        server.Answer(kCart + "/fulfilmentmethod/deliveryarrangement/deliveryitemgroup/1/timewindow",
                      ScriptedAnswer::Status(200));
    }
    // Answers arrive over a real connection, so waiting for them takes real time and not just
    // stepped frames. The limit of 5 turns a missing answer into a failed wait instead of a hang.
    bool Run(const std::function<bool()>& done) { return scene.RunUntilReal(done, 5); }
    // Gives an empty text when the drawer is missing, hidden or without a label. Tests can
    // therefore use a non-empty result as the sign that an error is on show.
    std::string DrawerText() const {
        auto* drawer = checkout->_errorDrawer.get();
        return drawer && drawer->gameObject().activeSelf() && drawer->MessageText ? drawer->MessageText->text : "";
    }

    zelto::test::SteppedScene scene;
    // Declared after the scene, so it is destroyed before the scene is.
    zelto::test::LocalHttpServer server;
    zelto::TilkController* hub = nullptr;
    zelto::ShoppingBag* bag = nullptr;
    Checkout* checkout = nullptr;
    std::shared_ptr<platform::RecordingActivity> activity;
};

// Ten or eleven digits after a leading 0 pass, and so does 44 without a plus sign. A plus sign,
// twelve digits after a leading 0, a doubled or misplaced space, a letter and an empty text fail.
TEST(CheckoutRulesTest, PhoneNumbersFollowTheUnitedKingdomPattern) {
    struct Case {
        const char* number;
        bool valid;
    } cases[] = {
        {"07700 900123", true},   {"0770090012", true},     {"447700900123", true},
        {"+447700900123", false}, {"+07700 900123", false}, {"0 7700900123", false},
        {"07700  900123", false}, {"077009001234", false},  {"", false},
        {"07700 90012a", false},
    };
    for (const auto& c : cases) EXPECT_EQ(Checkout::IsValidPhoneNumber(c.number), c.valid) << c.number;
}

TEST(CheckoutRulesTest, PricesAndSuggestionTexts) {
    // The pound sign and the digits are separate literals because a hexadecimal escape takes every
    // hex digit after it, so "\xA3" followed directly by 12 would be read as one longer escape.
    EXPECT_EQ(Checkout::PriceToString(12.5f),
              "\xC2\xA3"
              "12.50");
    EXPECT_EQ(Checkout::PriceToString(0), "<b>FREE</b>");
    EXPECT_EQ(Checkout::PriceToString(-3), "<b>FREE</b>");
    auto prediction = [](std::vector<std::string> terms) {
        zelto::AutoCompletePrediction p;
        for (auto& t : terms) p.terms.push_back({t});
        return p;
    };
    // With four terms the first two are bold, as a house number and its street; with fewer, just
    // the first is. The field text is the same string without its tags, which is why no comma
    // stands between the bold part and the rest.
    struct Case {
        std::vector<std::string> terms;
        std::string text, field;
    } cases[] = {
        {{"street", "town", "country"}, "<b>street</b><size=20><#A8A8A8> town, country", "street town, country"},
        {{"1", "street", "town", "country"},
         "<b>1, street</b><size=20><#A8A8A8> town, country",
         "1, street town, country"},
        {{"street", "town"}, "<b>street</b><size=20><#A8A8A8> town", "street town"},
        {{"street"}, "<b>street", "street"},
    };
    for (const auto& c : cases) {
        auto p = prediction(c.terms);
        EXPECT_EQ(p.BuildPredictionText(), c.text);
        EXPECT_EQ(zelto::RemoveTags(p.BuildPredictionText()), c.field);
    }
    // The city needs at least two terms. A single term yields no value rather than an empty one.
    EXPECT_EQ(prediction({"street", "town"}).City(), "town");
    EXPECT_FALSE(prediction({"street"}).City());
}

// The steps hand their done callbacks to the test, which decides when and how they end. Step 0
// runs at once, its true starts step 1, and the false from step 1 ends the run with false, so step
// 2 never runs.
TEST(CheckoutRulesTest, SyncListRunsStepsInTurnAndStopsAtTheFirstFailure) {
    std::vector<int> ran;
    std::vector<zelto::SyncList::Done> pending;
    auto list = std::make_shared<zelto::SyncList>();
    for (int i = 0; i < 3; ++i)
        list->Add([&, i](zelto::SyncList::Done done) {
            ran.push_back(i);
            pending.push_back(done);
        });
    std::optional<bool> result;
    list->Execute([&](bool ok) { result = ok; });
    EXPECT_EQ(ran, std::vector<int>{0}) << "the next step waits for the previous one";
    pending.back()(true);
    pending.back()(false);
    EXPECT_EQ(ran, (std::vector<int>{0, 1}));
    EXPECT_EQ(result, false);
    // The result is still false from the run above, so reading true proves that a list without
    // steps calls back with success immediately.
    auto empty = std::make_shared<zelto::SyncList>();
    empty->Execute([&](bool ok) { result = ok; });
    EXPECT_EQ(result, true);
}

TEST_F(CheckoutTest, FirstOpeningCollapsesTheDeliveryAreaAndTheToggleExpandsIt) {
    checkout->OpenCheckout();
    // The area folds over time, so the test lets half a second pass before it expects a height of
    // 0 and an inactive object.
    scene.Advance(0.5);
    auto* area = checkout->_deliveryAddressArea.get();
    EXPECT_FALSE(area->gameObject().activeSelf());
    EXPECT_EQ(area->sizeDelta().y, 0);
    checkout->_useAsDeliveryAddress->SetIsOn(false);
    scene.Advance(0.7);
    EXPECT_TRUE(area->gameObject().activeSelf());
    EXPECT_EQ(area->sizeDelta().y, checkout->_deliveryAddressAreaHeight);
    // Without this check the height comparison above would also hold if the stored height were 0
    // and nothing had unfolded.
    EXPECT_GT(checkout->_deliveryAddressAreaHeight, 0);
    EXPECT_FLOAT_EQ(checkout->_deliveryAddressCanvasGroup->alpha, 1);
}

// With the separate delivery set in use its company name is checked and fails. Once the billing
// set serves for both, that check no longer applies and the full name is the field under test.
TEST_F(CheckoutTest, VerifyStopsAtTheFirstFailingFieldAndKeepsItsFirstAlert) {
    Fill();
    checkout->_useAsDeliveryAddress->SetIsOn(false);
    EXPECT_FALSE(checkout->VerifyInput()) << "an empty company name";
    // The form filler leaves the delivery fields blank, yet there is one alert, because checking
    // ends at the first field that fails.
    ASSERT_EQ(checkout->_alerts.size(), 1u);
    EXPECT_TRUE(checkout->_alerts.contains(checkout->_companyName.get()));
    checkout->_useAsDeliveryAddress->SetIsOn(true);
    // Blanks alone count as no name, whereas the single letter set further down is enough.
    checkout->_fullName->text = "   ";
    EXPECT_FALSE(checkout->VerifyInput());
    auto* alert = checkout->_alerts.at(checkout->_fullName.get()).get();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->GetComponentInChildren<ui::Text>(true)->text, Checkout::kNameAlert);
    // The alert sits directly after its field among the siblings, so the layout places it next to
    // the input it belongs to.
    EXPECT_EQ(alert->transform().GetSiblingIndex(), checkout->_fullName->transform().GetSiblingIndex() + 1);
    checkout->_fullName->text = "A";
    EXPECT_TRUE(checkout->VerifyInput()) << "a parcel order needs no time window";
    EXPECT_FALSE(checkout->_alerts.contains(checkout->_fullName.get()));
}

TEST_F(CheckoutTest, TheBillingSetGoesOutTwiceAndTryAgainResendsBothAddresses) {
    Fill();
    AnswerAll();
    // This overrides the success that was just scripted for the state step. Both addresses still
    // go through, and the payment must not be requested.
    server.Answer(kCart + "/state", ScriptedAnswer::Status(400, CustomerErrors({"First problem", "Second problem"},
                                                                               "/qorb/SalesOrderService/2.0/")));
    checkout->PlaceOrder();
    ASSERT_TRUE(Run([&] { return !DrawerText().empty(); }));
    EXPECT_EQ(DrawerText(), "First problem\nSecond problem");
    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].path, kCart + "/billingaddress");
    EXPECT_EQ(requests[1].path, kCart + "/deliveryaddress");
    EXPECT_EQ(requests[2].path, kCart + "/state");
    // Both bodies must carry the whole billing set, since the form has no separate delivery
    // address here. What tells them apart is the address type checked after the loop.
    for (const auto& sent : {requests[0], requests[1]}) {
        for (const char* part :
             {"Alex Morgan", "10 Fenwick Row London, UK", "alex@example.org", "07700 900123", "SW1A 1AA", "London"})
            EXPECT_NE(sent.body.find(part), std::string::npos) << part << " in " << sent.body;
    }
    EXPECT_NE(requests[0].body.find(">HOME<"), std::string::npos);
    EXPECT_NE(requests[1].body.find(">SHIPPING<"), std::string::npos);

    server.Answer(kCart + "/state", ScriptedAnswer::Status(200));
    // Trying again repeats the whole run, not just the failed state step. The three requests from
    // before plus four new ones make seven.
    checkout->_errorDrawer->TryAgain();
    // The activity is called after the payment answer has been handled, so one recorded call means
    // that the whole second run is over.
    ASSERT_TRUE(Run([&] { return activity->calls().size() == 1; }));
    auto again = Calls();
    ASSERT_EQ(again.size(), 7u);
    EXPECT_EQ(again[3], "PUT " + kCart + "/billingaddress");
    EXPECT_EQ(again[4], "PUT " + kCart + "/deliveryaddress");
    EXPECT_EQ(again[5], "PUT " + kCart + "/state");
    EXPECT_EQ(again[6], "POST " + kCart + "/payments");
}

// The sent column counts the requests up to and including the failing one. A failure at /state
// gives 3: two addresses and the state itself.
TEST_F(CheckoutTest, EachFailingStepStopsTheRunAndShowsItsOwnErrorList) {
    const std::string customer = "/cem/qorb/CustomerService/3.0/", order = "/qorb/SalesOrderService/2.0/";
    struct Case {
        std::string path;
        std::string ns;
        size_t sent;
    } cases[] = {
        {"/billingaddress", customer, 1},
        {"/deliveryaddress", customer, 2},
        {"/state", order, 3},
        {"/payments", order, 4},
    };
    Fill();
    for (const auto& c : cases) {
        // Scripts success for all four steps again, which removes the failure left by the round
        // before. The server's request count keeps growing, so a round compares against the count
        // at its start.
        AnswerAll();
        server.Answer(kCart + c.path, ScriptedAnswer::Status(400, CustomerErrors({c.path, "and more"}, c.ns)));
        const size_t before = server.Count();
        checkout->PlaceOrder();
        ASSERT_TRUE(Run([&] { return !DrawerText().empty(); })) << c.path;
        EXPECT_EQ(DrawerText(), c.path + "\nand more");
        EXPECT_EQ(server.Count() - before, c.sent) << c.path << ": the run stops at the failed step";
        EXPECT_EQ(server.Requests().back().path, kCart + c.path);
        EXPECT_TRUE(activity->calls().empty()) << c.path;
        // The drawer must be gone before the next round. Otherwise the wait would be satisfied at
        // once by the old text.
        checkout->_errorDrawer->Hide();
        scene.StepFrames(1);
    }
}

TEST_F(CheckoutTest, TheDeliveryPostcodeMustBeTheOrdersUpToOuterBlanksAndZeroWidthSpaces) {
    struct Case {
        std::string postcode;
        // The order's postcode is SW1A 1AA. Blanks around it and a zero-width space (the bytes E2
        // 80 8B) inside it are ignored, but an extra ordinary space inside it makes a different
        // postcode.
        bool sends;
    } cases[] = {{" SW1A 1AA ", true}, {"SW1A\xE2\x80\x8B 1AA", true}, {"SW1A 1 AA", false}, {"", false}};
    AnswerAll();
    for (const auto& c : cases) {
        Fill(c.postcode);
        // The last case stands for an address without any postcode, so the empty text is turned
        // into no value at all. It must be refused like a wrong one.
        if (c.postcode.empty()) checkout->BillingAddress().Postcode.reset();
        const size_t before = server.Count();
        checkout->PlaceOrder();
        if (c.sends) {
            // A complete run is four requests and then the call to the activity. Waiting for both
            // keeps late requests of this round out of the next round's count.
            ASSERT_TRUE(Run([&] { return server.Count() >= before + 4 && !activity->calls().empty(); })) << c.postcode;
            // A fresh recorder starts without calls. With the old one, the next wait would see a
            // call that belongs to this round.
            activity = std::make_shared<platform::RecordingActivity>();
            platform::ActivityBridge::SetCurrent(activity);
        } else {
            // The postcode is compared before anything is sent, so no answer has to be awaited and
            // a few frames are enough.
            scene.StepFrames(5);
            EXPECT_EQ(server.Count(), before) << c.postcode;
            EXPECT_EQ(DrawerText(), Checkout::kPostcodeMismatch) << c.postcode;
            // The blocker must be lifted after a refusal too, or the customer could not correct
            // the form.
            EXPECT_FALSE(checkout->_loadingBlocker->activeSelf());
            checkout->_errorDrawer->TryAgain();
            EXPECT_EQ(DrawerText(), "") << "try again only hides the drawer";
        }
    }
}

// The status 201 alone does not make the payment step succeed: without a session token it fails.
// The answer carries no error list, so the drawer falls back to its general text.
TEST_F(CheckoutTest, APaymentGroupWithoutATokenFailsTheStepWithTheGeneralText) {
    Fill();
    AnswerAll();
    server.Answer(kCart + "/payments", ScriptedAnswer::Status(201,
                                                              "<?xml version=\"1.0\"?><s:PaymentGroup "
                                                              "xmlns:s=\"example.org/qorb/SalesOrderService/2.0/\"/>"));
    std::vector<std::string> events;
    auto connection = Checkout::OnReport.Subscribe(
        [&](const std::string& event, const Checkout::Fields&) { events.push_back(event); });
    checkout->PlaceOrder();
    ASSERT_TRUE(Run([&] { return !DrawerText().empty(); }));
    EXPECT_EQ(DrawerText(), zelto::ErrorDrawer::kGeneralError);
    EXPECT_TRUE(activity->calls().empty()) << "no StartPayment";
    // The scan is blocked when the payment is handed over, so a run that fails before this point
    // must not report a block that nothing would release.
    EXPECT_EQ(std::count(events.begin(), events.end(), "block AR"), 0);
}

TEST_F(CheckoutTest, TheThirdCharacterLooksUpAndAChosenSuggestionFillsTheSet) {
    server.Answer(
        kSuggestions,
        ScriptedAnswer::Status(
            200,
            R"({"predictions":[{"place_id":"P1","terms":[{"value":"street"},{"value":"town"},{"value":"country"}]},)"
            R"({"place_id":"P2","terms":[{"value":"other"},{"value":"city"},{"value":"country"}]}]})"));
    // The prefix component comes first on purpose. The postcode has to be picked by its exact type
    // postal_code, not by position or by a partial match.
    server.Answer(kDetails,
                  ScriptedAnswer::Status(
                      200, R"({"result":{"address_components":[{"long_name":"SW1A","types":["postal_code_prefix"]},)"
                           R"({"long_name":"SW1A 1AA","types":["postal_code"]}]}})"));
    checkout->OpenCheckout();
    auto* field = checkout->_billingAddress.get();
    // The texts "s" and "st" must not cause a request; the third character does, which the count
    // of 1 below confirms.
    for (const char* text : {"s", "st", "str"}) {
        field->TypeText(text);
        scene.StepFrames(2);
    }
    ASSERT_TRUE(Run([&] { return field->Predictions->IsExpanded(); }));
    EXPECT_EQ(server.Requests(kSuggestions).size(), 1u);
    const std::string query = server.Requests(kSuggestions).at(0).query;
    EXPECT_EQ(query, "input=str&key=PLACESKEY&types=address&components=country:gb");
    // The place look-up goes to another service than the shop's, so it must carry neither the
    // shop's consumer header nor its cookies.
    EXPECT_FALSE(server.Requests(kSuggestions).at(0).HasHeader("consumer"));
    EXPECT_FALSE(server.Requests(kSuggestions).at(0).HasHeader("Cookie"));
    // The text gets shorter here. No look-up follows, and the list already open stays as it is.
    field->TypeText("st");
    scene.StepFrames(3);
    EXPECT_EQ(server.Requests(kSuggestions).size(), 1u) << "deleting a character looks nothing up";
    EXPECT_TRUE(field->Predictions->IsExpanded());

    // The choice fills the text, the city and the place id immediately. The postcode is not part
    // of a suggestion and arrives later with the details request for P1, hence the wait below.
    field->Predictions->Choose(0);
    EXPECT_EQ(field->text, "street town, country");
    EXPECT_EQ(checkout->BillingAddress().City, "town");
    EXPECT_EQ(checkout->BillingAddress().PlaceId, "P1");
    ASSERT_TRUE(Run([&] { return checkout->BillingAddress().Postcode.has_value(); }));
    EXPECT_EQ(*checkout->BillingAddress().Postcode, "SW1A 1AA") << "the first component typed postal_code";
    EXPECT_EQ(server.Requests(kDetails).at(0).query, "placeid=P1&key=PLACESKEY&fields=address_component");
    scene.Advance(0.6);
    EXPECT_FALSE(field->Predictions->Blocker()) << "the blocker goes half a second after the list";
}

TEST_F(CheckoutTest, OneSuggestionIsExtendedWithoutARequestAndAMissingAnswerEndsTheLookup) {
    // The connection ends without any answer, which has to finish the look-up as well. If it
    // stayed marked as running, the next text could not be looked up.
    server.Queue(kSuggestions, ScriptedAnswer::Dropped());
    checkout->OpenCheckout();
    auto* field = checkout->_billingAddress.get();
    field->TypeText("abc");
    // The client may try a dropped connection once more before it ends without an answer.
    ASSERT_TRUE(Run([&] { return server.Count() >= 1 && !checkout->_autoCompleting; }));
    // The number of attempts may be one or two, so the later check counts from here instead of
    // from a fixed number.
    const size_t dropped = server.Requests(kSuggestions).size();
    server.Answer(
        kSuggestions,
        ScriptedAnswer::Status(200, R"({"predictions":[{"place_id":"P","terms":[{"value":"abcd"},{"value":"t"}]}]})"));
    // This look-up gets exactly one suggestion. From then on the longer texts "abcXY" and "abcXYZ"
    // extend that suggestion from the cache, so the total grows by one request and not by three.
    field->TypeText("abcX");
    ASSERT_TRUE(Run([&] { return field->Predictions->IsExpanded(); })) << "the dropped answer did not block lookups";
    field->TypeText("abcXY");
    scene.StepFrames(3);
    field->TypeText("abcXYZ");
    scene.StepFrames(3);
    EXPECT_EQ(server.Requests(kSuggestions).size(), dropped + 1);
    // The extended result is stored under the full typed text, with the single suggestion still in
    // it.
    EXPECT_EQ(checkout->_autocompleteCache.at("abcXYZ")->predictions.size(), 1u);
}

// Lengths and the last character are counted in characters of the typed text, not in its bytes.
TEST_F(CheckoutTest, TheLookupCountsCharactersNotBytes) {
    server.Answer(kSuggestions,
                  ScriptedAnswer::Status(
                      200, R"({"predictions":[{"place_id":"P","terms":[{"value":"Z\u00fcri"},{"value":"t"}]}]})"));
    checkout->OpenCheckout();
    auto* field = checkout->_billingAddress.get();
    // This is two characters but three bytes. Counting bytes would reach the limit of three and
    // send a request too early.
    field->TypeText("Z\xC3\xBC");
    scene.StepFrames(3);
    EXPECT_EQ(server.Requests(kSuggestions).size(), 0u) << "two characters are not looked up";
    field->TypeText("Z\xC3\xBCr");
    ASSERT_TRUE(Run([&] { return field->Predictions->IsExpanded(); }));
    // The added last character takes two bytes. It has to be appended whole, so the cache key
    // checked below is the complete typed text.
    field->TypeText("Z\xC3\xBCr\xC3\xA9");
    scene.StepFrames(3);
    EXPECT_EQ(server.Requests(kSuggestions).size(), 1u) << "one suggestion extends to a typed wide character";
    EXPECT_TRUE(checkout->_autocompleteCache.contains("Z\xC3\xBCr\xC3\xA9"));
}

// The platform answers with texts of the form KEY:value. Both PAYMENT answers release the scan,
// but the receipt opens just for the value TRUE in capitals.
TEST_F(CheckoutTest, PaymentAnswersOpenTheReceiptOnlyOnTrueAndAlwaysReleaseTheScan) {
    auto& views = *hub->FSM;
    auto& receiptView = *scene.scene().Find("ReceiptView");
    (void)receiptView;
    // The goods at 100 and the delivery at 9.5 add up to the 109.50 handed to the activity,
    // written with two decimals.
    checkout->SetPrices(100, 9.5f);
    std::vector<std::string> events;
    // Other reports may pass through the same event, so the test keeps the scan reports and notes
    // their first value, BLOCK or UNBLOCK.
    auto reports = Checkout::OnReport.Subscribe([&](const std::string& event, const Checkout::Fields& fields) {
        if (event == "block AR") events.push_back(fields.at(0).second);
    });
    std::vector<std::pair<zelto::CHECKOUTSTATUS, std::string>> statuses;
    auto heard = zelto::CheckoutController::OnReceivePaymentStatus.Subscribe(
        [&](zelto::CHECKOUTSTATUS s, const std::string& v) { statuses.emplace_back(s, v); });
    bag->SetLastSalesOrder(Order("SW1A 1AA", {"G1"}));
    checkout->GotoPayment("tok-1");
    ASSERT_EQ(activity->calls().size(), 1u);
    EXPECT_EQ(activity->calls()[0].method, "StartPayment");
    EXPECT_EQ(activity->calls()[0].arguments, (std::vector<std::string>{"109.50", "GBP", "tok-1"}));
    EXPECT_EQ(events, std::vector<std::string>{"BLOCK"});

    auto say = [&](const std::string& text) {
        activity->Post(zelto::CheckoutController::kObjectName, "CheckoutCallback", text);
        scene.StepFrames(2);
    };
    say("PAYMENT:true");
    EXPECT_FALSE(views.IsCurrentState("ReceiptView"));
    // The text is split at its colons and just the second part counts as the value, so a:b arrives
    // as "a".
    say("TRANSACTIONID:a:b");
    // Arrives as ERROR_TRANSACTION with an empty value; the word after the colon is not passed on.
    // The key without a colon below also gives an empty value.
    say("ERROR_TRANSACTION_STR:declined");
    say("CHECKOUTYPE");
    // An unknown key produces no status, so the six messages lead to five entries.
    say("SOMETHING:else");
    say("PAYMENT:TRUE");
    EXPECT_TRUE(views.IsCurrentState("ReceiptView"));
    EXPECT_EQ(events, (std::vector<std::string>{"BLOCK", "UNBLOCK", "UNBLOCK"}));
    using S = zelto::CHECKOUTSTATUS;
    EXPECT_EQ(statuses, (std::vector<std::pair<S, std::string>>{{S::PAYMENT, "true"},
                                                                {S::TRANSACTIONID, "a"},
                                                                {S::ERROR_TRANSACTION, ""},
                                                                {S::CHECKOUTYPE, ""},
                                                                {S::PAYMENT, "TRUE"}}));
    auto* receipt = scene.scene().FindObjectOfType<zelto::Receipt>(true);
    ASSERT_TRUE(receipt);
    EXPECT_NE(receipt->orderConfirmationLabel->text.find("ORDER-7"), std::string::npos);
}

TEST_F(CheckoutTest, TheReceiptRefillsFromItsTemplatesAndSizesForOneItem) {
    auto* receipt = scene.scene().FindObjectOfType<zelto::Receipt>(true);
    ASSERT_TRUE(receipt);
    receipt->gameObject().SetActive(true);
    // The height has to be read before the first fill, because filling for one item shrinks the
    // window to 826. An order with two items must bring this original height back.
    const float tall = receipt->innerWindow->sizeDelta().y;
    Fill();
    receipt->FillWithShoppingBag(bag);
    EXPECT_EQ(receipt->innerWindow->sizeDelta().y, 826) << bag->ItemsInBag();
    EXPECT_EQ(receipt->scroller->sizeDelta().y, 175);
    EXPECT_EQ(receipt->titleLabel->text, "Thank you, Alex Morgan!");
    EXPECT_EQ(receipt->RowCount(), 1);

    auto second = Order("SW1A 1AA", {"G1", "G2"});
    second->Id = "ORDER-8";
    // The receipt is filled a second time without being rebuilt. Two rows, not three, show that
    // the first order's row was removed, and the new order number shows that the label text starts
    // from its template again.
    bag->SetLastSalesOrder(second);
    receipt->FillWithShoppingBag(bag);
    EXPECT_NE(receipt->orderConfirmationLabel->text.find("ORDER-8"), std::string::npos)
        << "a second receipt shows the second order: " << receipt->orderConfirmationLabel->text;
    EXPECT_EQ(receipt->RowCount(), 2);
    EXPECT_EQ(receipt->innerWindow->sizeDelta().y, tall);
}

// Opening the checkout loads the windows of a truck order, the button shows them by week, and
// choosing one updates the checkout at once while the drawer closes later.
TEST_F(CheckoutTest, TheTruckDateButtonOpensTheDrawerWhoseWindowChoiceClosesItHalfASecondLater) {
    using namespace std::chrono;
    bag->SetLastSalesOrder(Order("EC1A 1BB", {"G1"}, "TRUCK"));
    auto* panel = checkout->_dateTimeDrawer.get();
    ASSERT_TRUE(panel);
    // A fixed today makes the week predictable. 12 March 2025 is a Wednesday, so the week runs
    // from Monday the 10th to Sunday the 16th, and the button with index 3 is Thursday the 13th.
    panel->drawer.today = [] { return sys_days{2025y / March / 12}; };
    AnswerTruckWindows();
    checkout->OpenCheckout();
    // The drawer is opened after the windows have arrived, so that the days can be told apart by
    // whether they have any.
    ASSERT_TRUE(Run([&] { return !panel->drawer.deliveryTimeWindows.empty() && !panel->drawer._loading; }));
    EXPECT_FALSE(checkout->CheckDate()) << "a truck delivery needs a window";
    ASSERT_TRUE(checkout->truck.dateButton->gameObject().activeInHierarchy());
    checkout->truck.dateButton->onClick.Raise();
    scene.StepFrames(2);
    ASSERT_TRUE(panel->Panel->activeSelf());
    EXPECT_TRUE(panel->Blur->gameObject().activeSelf());
    EXPECT_EQ(panel->WeekLabel->text, "March 10 - March 16");
    EXPECT_EQ(panel->dayButtons[3].DayNumber->text, "13");
    EXPECT_TRUE(panel->DrawnButtons().empty() || !scene.scene().Find("Time Window 0")) << "no day chosen yet";
    // Index 2 is 12 March. Both scripted windows lie on the 13th, so this tap must not select
    // anything.
    panel->dayButtons[2].button->onClick.Raise();
    scene.StepFrames(1);
    EXPECT_FALSE(panel->DaySelector->activeSelf()) << "a day without windows ignores the tap";
    panel->dayButtons[3].button->onClick.Raise();
    scene.StepFrames(1);
    EXPECT_TRUE(panel->DaySelector->activeSelf());
    // A single selector marks the chosen day by being moved under that day's number.
    EXPECT_EQ(panel->DaySelector->transform().parent(), &panel->dayButtons[3].DayNumber->transform());
    auto* second = scene.scene().Find("Time Window 1");
    ASSERT_TRUE(second);
    EXPECT_EQ(second->transform().Find("Time")->gameObject().GetComponent<ui::Text>()->text, "13:00 - 17:00");
    EXPECT_EQ(second->transform().Find("Cost")->gameObject().GetComponent<ui::Text>()->text,
              "\xC2\xA3"
              "39.00");
    // The text and the date check react to the tap within a frame. The drawer remains for about
    // half a second, which the two time steps of 0.3 and 0.6 enclose.
    second->GetComponent<ui::Button>()->onClick.Raise();
    scene.StepFrames(1);
    EXPECT_EQ(checkout->truckDateText, "13 March 2025, 13:00 - 17:00");
    EXPECT_TRUE(checkout->CheckDate());
    scene.Advance(0.3);
    EXPECT_TRUE(panel->Panel->activeSelf()) << "still open within the half second";
    scene.Advance(0.6);
    EXPECT_FALSE(panel->Panel->activeSelf());
    // The choice must also reach the server. The request is awaited last because it runs
    // independently of the closing drawer.
    ASSERT_TRUE(Run([&] {
        return !server.Requests(kCart + "/fulfilmentmethod/deliveryarrangement/deliveryitemgroup/1/timewindow").empty();
    }));
}

// The drawer speaks the app's language and the market's currency as it opens, and the truck date that
// the choice shows stays in that language.
TEST_F(CheckoutTest, TheTimeWindowDrawerTakesTheLocaleAndCurrencyInUseWhenItOpens) {
    using namespace std::chrono;
    bag->SetLastSalesOrder(Order("EC1A 1BB", {"G1"}, "TRUCK"));
    auto* panel = checkout->_dateTimeDrawer.get();
    panel->drawer.today = [] { return sys_days{2025y / March / 12}; };
    AnswerTruckWindows();
    checkout->OpenCheckout();
    ASSERT_TRUE(Run([&] { return !panel->drawer.deliveryTimeWindows.empty() && !panel->drawer._loading; }));
    // The language and the currency change after the windows have loaded but before the drawer
    // opens, so the texts below show that it reads both on opening.
    hub->SetLocale("fr-ch");
    for (auto& market : *zelto::WebAPI::Instance().api->Settings()->Locales) market.CurrencySymbol = "CHF";
    checkout->truck.dateButton->onClick.Raise();
    scene.StepFrames(2);
    // The month names change with the language while the order of month and day stays. The text of
    // a chosen window puts the day first instead, as checked at the end.
    EXPECT_EQ(panel->WeekLabel->text, "mars 10 - mars 16");
    EXPECT_EQ(panel->dayButtons[0].DayLabel->text, "L");
    panel->dayButtons[3].button->onClick.Raise();
    scene.StepFrames(1);
    auto* second = scene.scene().Find("Time Window 1");
    ASSERT_TRUE(second);
    // The window's answer still names GBP as its currency code. The price shows CHF because the
    // symbol comes from the market and not from the answer.
    EXPECT_EQ(second->transform().Find("Cost")->gameObject().GetComponent<ui::Text>()->text, "CHF39.00");
    second->GetComponent<ui::Button>()->onClick.Raise();
    scene.StepFrames(1);
    EXPECT_EQ(checkout->truckDateText, "13 mars 2025, 13:00 - 17:00");
}

}  // namespace
