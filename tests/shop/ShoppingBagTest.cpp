/*
 * Drives the shopping bag in a stepped scene against a local HTTP server, then checks both what
 * the server received and what the screen shows. A bag test scripts its answers first, then makes
 * the bag, which restores a stored session as it wakes, and then raises the settings event, which
 * leads to the session request and the cart read. The base fixture holds the scene, server and
 * clock setup; two derived fixtures add a built row with its edit panel, and a postcode bar with
 * place lookups. Requests accumulate in the server, so tests note a count before an action and
 * wait for it to grow. The string array coding and the error drawer are tested without a bag.
 */
#include "shop/ShoppingBag.h"

#include "catalogue/ApiV2.h"
#include "catalogue/ProductStore.h"
#include "catalogue/RuvoSettings.h"
#include "catalogue/WebAPI.h"
#include "core/TilkController.h"
#include "engine/PlayerPrefs.h"
#include "engine/WallClock.h"
#include "browse/ProductDropdown.h"
#include "core/AnimationAndSound.h"
#include "core/PressHandler.h"
#include "shop/EditShoppingItem.h"
#include "shop/ErrorDrawer.h"
#include "shop/ProceedToCheckoutButton.h"
#include "shop/SalesOrderService.h"
#include "shop/ShoppingBagRemoveButton.h"
#include "shop/ShoppingItem.h"
#include "shop/ShoppingItemConfirmEditButton.h"
#include "shop/UnavailableItem.h"
#include "shop/StoredStringArray.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/ShopMarket.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ScopedTimeZone.h"
#include "tests/support/SteppedScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <string>
#include <vector>

namespace {

using zelto::ShoppingBag;
using zelto::test::ReceivedRequest;
using zelto::test::ScriptedAnswer;
namespace sa = zelto::StoredStringArray;

// The preference key shared with the bag: tests write a session here for it to restore and read
// back what it stored.
constexpr const char* kKey = "SalesOrderUserIdTEST";
// The user id follows this prefix directly, so a missing id would show up in a path as "/kyv//".
const std::string kCart = "/t/us/en/retail/qorb/customer/kyv/";
constexpr const char* kAdded =
    "<?xml version=\"1.0\"?><s:SalesOrderItemList xmlns:s=\"example.org/qorb/SalesOrderService/2.0/\"/>";

std::string Session(const std::string& user) {
    return "<?xml version=\"1.0\"?><a:SessionContext xmlns:a=\"example.org/cem/qorb/kyv/AuthenticationService/1.0/\">"
           "<UserId>" +
           user + "</UserId></a:SessionContext>";
}

// An order of (line id, global id, quantity) with optional delivery price and unavailable quantities.
std::string Order(const std::vector<std::tuple<std::string, std::string, int>>& lines, const std::string& extra = "") {
    // The id in ItemNo is the catalogue's global product id, so "G1" leads to p1, while an id
    // outside the catalogue gives a line without a product.
    std::string items;
    for (const auto& [id, gid, qty] : lines)
        items += "<o:SalesOrderItem><o:Id>" + id + "</o:Id><o:ItemNo>" + gid + "</o:ItemNo><o:SalesOrderQty>" +
                 std::to_string(qty) + "</o:SalesOrderQty></o:SalesOrderItem>";
    // Both amounts stay at 112.50 whatever the lines are, which is why totals are checked against
    // that figure. The extra text lands inside the order element, so it can use the "o" prefix
    // declared here.
    return "<?xml version=\"1.0\"?><s:SalesOrder xmlns:s=\"example.org/qorb/SalesOrderService/2.0/\" "
           "xmlns:o=\"example.org/qorb/SalesOrder/2.0/\"><o:SalesOrderItemList>" +
           items +
           "</o:SalesOrderItemList><o:SalesOrderPrice><o:GrossAmount>112.50</o:GrossAmount></o:SalesOrderPrice>" +
           extra + "<o:BalanceToPayAmount><o:amount>112.50</o:amount></o:BalanceToPayAmount></s:SalesOrder>";
}

// The price goes in as text, so "0.00" and "12.5" reach the bag exactly as written. The postcode
// is 12345 for any price.
std::string Delivery(const std::string& price) {
    return "<o:FulfilmentMethod><o:DeliveryArrangement><o:DeliveryPrice><o:GrossAmount>" + price +
           "</o:GrossAmount></o:DeliveryPrice><o:DeliveryArea><o:PostalCode>12345</o:PostalCode></o:DeliveryArea>"
           "</o:DeliveryArrangement></o:FulfilmentMethod>";
}

// The day is fixed, so two times compare by their clock part alone. The parse result is
// dereferenced directly, so the argument has to be a time that ParseLocal accepts.
engine::WallClock::TimePoint At(const char* time) {
    return *engine::WallClock::ParseLocal(std::string("2026-12-28 ") + time);
}

// Base fixture for tests that need a bag. The constructor opens the market and sets the clock but
// makes no bag, so a test can store a session or script answers before calling MakeBag. Derived
// fixtures build on the same sequence.
class ShoppingBagTest : public ::testing::Test {
protected:
    ShoppingBagTest() {
        // These resources point place lookups at the local server and supply the key that a
        // postcode test later expects in the lookup query.
        scene.WriteResource("googleapikey", "PLACESKEY");
        scene.WriteResource("placesaddress", server.Url("/places"));
        hub = &scene.CreateHub();
        scene.Load();
        hub->SetLocale("en-us");
        auto settings = std::make_shared<zelto::RuvoSettings>();
        settings->RuvoAPIConsumerId = "C";
        settings->RuvoAPIContractId = "K";
        zelto::Locale market;
        market.LocaleName = "en-US";
        market.CurrencySymbol = "$";
        // Two products are enough for the variant tests: p1 with global id G1 and p2 with G2. Ids
        // such as "G-unknown" are left out of this list on purpose by the orders that use them.
        zelto::test::OpenShopMarket(
            settings, "en-us", market,
            R"({"Categories":[],"Products":[{"ProductId":"p1","ProductKeyId":"K1","GlobalProductId":"G1","ProductType":"ART","ItemUnitCode":"PIECES","ProductName":"Lundra"},)"
            R"({"ProductId":"p2","ProductKeyId":"K2","GlobalProductId":"G2","ProductType":"ART","ProductName":"Sittra"}]})",
            server);
        // New sessions in these tests start from 10:00, which makes their expected expiry 10:30.
        engine::WallClock::Set(At("10:00"));
    }

    // The bag with its screen; it restores a stored session as it wakes.
    ShoppingBag* MakeBag(const std::function<void(ShoppingBag&)>& beforeWake = nullptr) {
        auto& object = scene.Create("ShoppingBag");
        // The object stays inactive while its fields are wired, because the bag restores its
        // session on waking. A stored session, and anything the wake may need, must therefore be
        // in place before SetActive(true) below.
        object.SetActive(false);
        bag = object.AddComponent<ShoppingBag>();
        auto text = [&](const std::string& name) { return scene.Create(name).AddComponent<ui::Text>(); };
        bag->Title = text("Title");
        bag->ProductsValue = text("Products");
        bag->DeliveryValue = text("Delivery");
        bag->TotalValue = text("Total");
        bag->BagButtonQuantity = text("Bag Count");
        bag->BagButtonBadge = &scene.Create("Bag Badge");
        bag->EmptyBagText = &scene.Create("Empty");
        bag->BottomMenu = &scene.Create("Bottom");
        auto& row = scene.Create("Row");
        bag->RowTemplate = row.AddComponent<zelto::ShoppingItem>();
        row.SetActive(false);
        bag->RowContainer = &scene.Create("Rows").transform();
        bag->Drawer = scene.Create("Drawer").AddComponent<zelto::ErrorDrawer>();
        hub->ShoppingBag = &object;
        // Last chance to add parts before the wake; the postcode fixture builds its bar here.
        if (beforeWake) beforeWake(*bag);
        object.SetActive(true);
        scene.StepFrames(1);
        bag->isDataLoaded = true;
        return bag;
    }
    // Waits for a cart read by user U1, so a test using it must have the session end up as U1. The
    // count covers the server's whole life, so a second call would not wait for a fresh read. A
    // failed assertion here leaves only this helper, not the calling test.
    void StartSession() {
        zelto::ApiV2::OnSettingsLoaded.Raise();
        ASSERT_TRUE(Run([&] { return server.Requests(kCart + "U1/orders/@cart").size() > 0 && !bag->IsGetting(); }));
        Settle();
    }
    // Two separate cookie headers, one with a Path attribute, show that the bag gathers both and
    // keeps just the name and value: "SID=abc" and "LB=1".
    void AnswerSession(const std::string& user = "U1") {
        ScriptedAnswer answer = ScriptedAnswer::Status(200, Session(user));
        answer.headers = {{"Set-Cookie", "SID=abc; Path=/"}, {"Set-Cookie", "LB=1"}};
        server.Answer(kCart + "sessioncontext", answer);
    }
    // Returns whether the condition came true before the limit, so callers wrap it in an assertion
    // instead of hanging on a request that is not sent.
    bool Run(const std::function<bool()>& done) { return scene.RunUntilReal(done, 20); }
    // Ends on the 31st poll of its condition, or at the time limit. It gives late or unwanted
    // requests a chance to arrive before a test claims that nothing more was sent.
    void Settle() {
        int frames = 0;
        scene.RunUntilReal([&] { return ++frames > 30; }, 5);
    }
    // The bag's entry has three strings in this order: user id, expiry, and cookies joined by
    // semicolons.
    std::vector<std::string> Stored() { return sa::Get(kKey); }

    // Members are built in this order and destroyed in reverse, so the time zone is set before the
    // constructor body parses its first time and outlives the scene and the server.
    zelto::test::ScopedTimeZone zone{"UTC"};
    zelto::test::SteppedScene scene;
    zelto::test::LocalHttpServer server;
    zelto::TilkController* hub = nullptr;
    ShoppingBag* bag = nullptr;
};

// The texts are run together after the bar and the lengths before it say where to cut, so "ab",
// "c" and "" become "abc" and still come back as three entries, the empty one included.
TEST(StoredStringArrayTest, EncodesLengthsThenTextsAndRefusesWhatDoesNotDecode) {
    zelto::test::LogCapture logs;
    EXPECT_EQ(sa::Encode({"ab", "c", ""}, kKey), "AwIBAA==|abc");
    EXPECT_EQ(sa::Decode("AwIBAA==|abc", kKey), (std::vector<std::string>{"ab", "c", ""}));
    // The word has 4 UTF-16 units but 5 UTF-8 bytes, so lengths counted one way and cut the other
    // would not give the same text back.
    EXPECT_EQ(sa::Decode(*sa::Encode({"Dröm"}, kKey), kKey), std::vector<std::string>{"Dröm"}) << "UTF-16 lengths";
    // A value that does not decode gives an empty array and one logged error instead of a partial
    // result. The last two cases keep the text "abc" and differ just in the part before the bar,
    // yet one is reported as the wrong type and the other as corrupt.
    struct Case {
        std::string value;
        std::string log;
    } broken[] = {
        {"Awe|abc", std::string("Corrupt preference file for ") + kKey},
        {"no bar at all", std::string("Corrupt preference file for ") + kKey},
        {"AgIBAA==|abc", std::string(kKey) + " is not a string array"},
        {"AwIBBQ==|abc", std::string("Corrupt preference file for ") + kKey},
    };
    for (const auto& c : broken) {
        // Emptied for each value so that the count of exactly one belongs to this case.
        logs.Clear();
        EXPECT_TRUE(sa::Decode(c.value, kKey).empty()) << c.value;
        EXPECT_EQ(logs.Count(engine::LogType::Error, c.log), 1u) << c.value;
    }
    // 255 is the longest string accepted. Encoding then yields no value at all, which is also what
    // keeps an oversized cookie text from being written in the session test.
    EXPECT_FALSE(sa::Encode({std::string(256, 'x')}, kKey));
    EXPECT_TRUE(logs.Contains(std::string("Strings cannot be longer than 255 characters when setting ") + kKey));
    // One null entry refuses the whole array; the valid "a" beside it is not saved alone.
    EXPECT_FALSE(sa::Encode({"a", std::nullopt}, kKey));
    EXPECT_TRUE(logs.Contains(std::string("Can't save null entries in the string array when setting ") + kKey));
}

// Covers the first start without a stored session, then two quits that write the session again
// with cookie texts on either side of the length limit.
TEST_F(ShoppingBagTest, ANewSessionIsStoredWithThisRunsExpiryAndAt256CookieCharactersNothingIsWritten) {
    AnswerSession();
    server.Answer(kCart + "U1/orders/@cart", ScriptedAnswer::Status(200, Order({})));
    MakeBag();
    StartSession();
    // The session request carries no cookie because its answer is what supplies them; the cart
    // read that follows sends both.
    auto first = server.Requests(kCart + "sessioncontext").at(0);
    EXPECT_EQ(first.Header("accept"), "application/vnd.ruvo.qorb+xml; version=1.0");
    EXPECT_FALSE(first.HasHeader("Cookie"));
    EXPECT_EQ(server.Requests(kCart + "U1/orders/@cart").at(0).Header("Cookie"), "SID=abc; LB=1");
    // 10:00 plus half an hour gives 10:30. The stored cookies are joined by ";" alone, while the
    // request header uses "; ".
    EXPECT_EQ(Stored(), (std::vector<std::string>{"U1", ShoppingBag::FormatExpiry(At("10:30")), "SID=abc;LB=1"}));

    // The clock moves past the expiry, so an expiry recalculated at quit would read 11:20 and the
    // check for 10:30 would catch it.
    engine::WallClock::Set(At("10:50"));
    auto& client = *zelto::WebAPI::Instance().salesOrderService;
    // The order matters: the pass with 255 leaves the value that the refused pass with 256 must
    // find untouched. "X=" takes two characters, so 253 and 254 letters make up the two totals.
    for (size_t total : {255u, 256u}) {
        client.authorizationCookies = std::vector<zelto::ApiEcommerceBase::Cookie>{{"X", std::string(total - 2, 'v')}};
        bag->OnApplicationQuit();
        auto stored = Stored();
        ASSERT_EQ(stored.size(), 3u);
        EXPECT_EQ(stored[1], ShoppingBag::FormatExpiry(At("10:30"))) << "the expiry of the run that stored it";
        EXPECT_EQ(stored[2].size(), 255u) << total << ": the old value stays";
    }
}

TEST_F(ShoppingBagTest, AStoredSessionIsUsedUntilItsExpiry) {
    AnswerSession("U2");
    server.Answer(kCart + "U1/orders/@cart", ScriptedAnswer::Status(200, Order({})));
    server.Answer(kCart + "U2/orders/@cart", ScriptedAnswer::Status(200, Order({})));
    // With an expiry of 10:30, a restart at 10:20 keeps U1 and one at 10:31 drops it and asks for
    // a new session. The new session answers as U2, so in the second pass the wait cannot be met
    // by a cart read left from the first.
    for (const char* restart : {"10:20", "10:31"}) {
        SCOPED_TRACE(restart);
        zelto::test::LogCapture logs;
        // The doubled semicolon and the second equals sign test the splitting: the empty piece is
        // dropped, and "LB" keeps "1=2" as its value.
        sa::Set(kKey, {"U1", ShoppingBag::FormatExpiry(At("10:30")), "SID=abc;;LB=1=2"});
        // Storage and clock are both set before MakeBag because the decision whether the session
        // still holds is made on waking.
        engine::WallClock::Set(At(restart));
        MakeBag();
        bool valid = std::string(restart) == "10:20";
        EXPECT_EQ(bag->UserID(), valid ? std::optional<std::string>("U1") : std::nullopt);
        zelto::ApiV2::OnSettingsLoaded.Raise();
        std::string user = valid ? "U1" : "U2";
        ASSERT_TRUE(Run([&] { return !server.Requests(kCart + user + "/orders/@cart").empty(); }));
        // Counted over both passes: none after the first, one after the second.
        EXPECT_EQ(server.Requests(kCart + "sessioncontext").size(), valid ? 0u : 1u);
        if (valid) {
            EXPECT_EQ(server.Requests(kCart + "U1/orders/@cart").at(0).Header("Cookie"), "SID=abc; LB=1=2");
        } else {
            EXPECT_TRUE(logs.Contains("Is not valid")) << "in debug builds";
        }
        // Session cookies must stay out of the log. Both the stored and the newly answered cookies
        // contain "abc", so this catches either one in any message.
        for (const auto& entry : logs.entries()) EXPECT_EQ(entry.message.find("abc"), std::string::npos);
        // Removes this pass's bag, with a frame for it to go, before the next pass raises the
        // settings event again.
        scene.scene().Destroy(bag->gameObject());
        scene.StepFrames(1);
    }
}

TEST_F(ShoppingBagTest, QuickAddsEachPostAndTheReloadWaitsForBothAnUnknownLineCountsWithoutARow) {
    AnswerSession();
    server.Answer(kCart + "U1/orders/@cart", ScriptedAnswer::Status(200, Order({})));
    MakeBag();
    StartSession();
    // The delay makes the order of events measurable: a reload that did not wait would reach the
    // server well before the adds are answered.
    ScriptedAnswer slow = ScriptedAnswer::Status(201, kAdded);
    slow.delay = std::chrono::milliseconds(300);
    server.Answer(kCart + "U1/orders/@cart/items", slow);
    server.Answer(kCart + "U1/orders/@cart",
                  ScriptedAnswer::Status(200, Order({{"1", "G1", 1}, {"2", "G-unknown", 2}})));
    auto api = zelto::WebAPI::Instance().api;
    bag->AddToShoppingBag(*api->GetItem("p1"), 1);
    bag->AddToShoppingBag(*api->GetItem("p2"), 2);
    // Noted before the bag is opened, so the wait below is for the reload and not for the read
    // made at session start.
    size_t readsBefore = server.Requests(kCart + "U1/orders/@cart").size();
    bag->OpenShoppingBag();
    ASSERT_TRUE(
        Run([&] { return server.Requests(kCart + "U1/orders/@cart").size() > readsBefore && !bag->IsGetting(); }));
    Settle();
    auto posts = server.Requests(kCart + "U1/orders/@cart/items");
    ASSERT_EQ(posts.size(), 2u);
    // The two adds run at once and may arrive in either order.
    EXPECT_TRUE(posts[0].body.find("<so:SalesOrderQty>2</so:SalesOrderQty>") != std::string::npos ||
                posts[1].body.find("<so:SalesOrderQty>2</so:SalesOrderQty>") != std::string::npos);
    auto read = server.Requests(kCart + "U1/orders/@cart").back();
    // The answer takes 300 ms; asking for 250 leaves some slack for timing while still ruling out
    // a reload sent alongside the adds.
    EXPECT_GE(read.arrival, posts[1].arrival + std::chrono::milliseconds(250)) << "after the last add's answer";
    // The order has two lines with 1 + 2 = 3 pieces, so the 2 shown here counts lines, not pieces.
    // The unknown product is part of that count but gets no row, as there is no product to show.
    EXPECT_TRUE(bag->Title->text.ends_with("<sup>(2)")) << bag->Title->text;
    EXPECT_EQ(bag->BagButtonQuantity->text, "2");
    EXPECT_TRUE(bag->BagButtonBadge->activeSelf());
    ASSERT_EQ(bag->Rows().size(), 1u);
    EXPECT_EQ(bag->Rows()[0]->IdInSalesOrder, "1");
    EXPECT_FALSE(bag->EmptyBagText->activeSelf());
}

TEST_F(ShoppingBagTest, AmountsAndTheDeliveryPriceAsTheServiceWroteIt) {
    // The products amount is the gross amount less delivery: 112.50 - 12.5 = 100.00, written with
    // two decimals. The delivery price is shown as the service wrote it, "12.5", except that zero
    // becomes the word for free.
    struct Case {
        std::string delivery;
        std::string shown;
        std::string products;
    } cases[] = {{"0.00", "<b>FREE</b>", "$112.50"}, {"12.5", "$12.5", "$100.00"}};
    AnswerSession();
    server.Answer(kCart + "U1/orders/@cart", ScriptedAnswer::Status(200, Order({})));
    MakeBag();
    bag->DeliveryLabel = scene.Create("Delivery Label").AddComponent<ui::Text>();
    StartSession();
    for (const auto& c : cases) {
        server.Answer(kCart + "U1/orders/@cart",
                      ScriptedAnswer::Status(200, Order({{"1", "G1", 1}}, Delivery(c.delivery))));
        bool done = false;
        // The callback reports that the order has been read and shown, so texts are compared only
        // after it ran.
        bag->FillShoppingBagBySalesOrder([&] { done = true; });
        ASSERT_TRUE(Run([&] { return done; }));
        EXPECT_EQ(bag->DeliveryValue->text, c.shown);
        EXPECT_EQ(bag->ProductsValue->text, c.products);
        EXPECT_EQ(bag->TotalValue->text, "$112.50");
        EXPECT_EQ(bag->PostCode(), "12345");
        EXPECT_EQ(bag->DeliveryLabel->text, "Delivery Charge(<color=#0058ABFF><link='0'><u>12345</color></link></u>)")
            << "the order's postcode links to the bar";
        // An order that already carries a delivery arrangement counts as having an accepted
        // postcode, without anything typed in this run.
        EXPECT_TRUE(bag->_acceptedValidPostcode);
    }
    // A reset delivery asks again: with a postcode accepted, "Recalculate".
    server.Answer(kCart + "U1/orders/@cart", ScriptedAnswer::Status(200, Order({{"1", "G1", 1}},
                                                                               "<o:NotificationList><o:Notification>"
                                                                               "<o:NotificationCode>DELIVERY_RESET"
                                                                               "</o:NotificationCode></o:Notification>"
                                                                               "</o:NotificationList>")));
    bool done = false;
    bag->FillShoppingBagBySalesOrder([&] { done = true; });
    ASSERT_TRUE(Run([&] { return done; }));
    // The flag still set by the loop's last order selects this text in place of a first request
    // for a postcode, and the same fill leaves the flag down, so checkout has to ask again.
    EXPECT_EQ(bag->DeliveryValue->text, "Recalculate");
    EXPECT_FALSE(bag->_acceptedValidPostcode);
}

TEST_F(ShoppingBagTest, ACart404StartsANewSessionThatReplacesTheStoredOneAtOnce) {
    // The expiry lies ahead of the 10:00 clock, so the bag trusts this session on waking and
    // learns from the 404 that the service no longer knows it.
    sa::Set(kKey, {"OLD", ShoppingBag::FormatExpiry(At("10:20")), "SID=old"});
    server.Answer(kCart + "OLD/orders/@cart", ScriptedAnswer::Status(404));
    AnswerSession();
    server.Answer(kCart + "U1/orders/@cart", ScriptedAnswer::Status(200, Order({})));
    MakeBag();
    EXPECT_EQ(bag->UserID(), "OLD");
    StartSession();
    // Nothing calls OnApplicationQuit in this test, so the new id must have been written when the
    // session arrived.
    EXPECT_EQ(Stored().at(0), "U1");
    EXPECT_EQ(server.Requests(kCart + "OLD/orders/@cart").at(0).Header("Cookie"), "SID=old");
}

TEST_F(ShoppingBagTest, AnAddBeforeTheSessionWaitsForIt) {
    ScriptedAnswer session = ScriptedAnswer::Status(200, Session("U1"));
    // Keeps the session unanswered while the add is made, when there is no user id to build the
    // item path from.
    session.delay = std::chrono::milliseconds(200);
    server.Answer(kCart + "sessioncontext", session);
    server.Answer(kCart + "U1/orders/@cart", ScriptedAnswer::Status(200, Order({})));
    server.Answer(kCart + "U1/orders/@cart/items", ScriptedAnswer::Status(201, ""));
    MakeBag();
    zelto::ApiV2::OnSettingsLoaded.Raise();
    bag->AddToShoppingBag(*zelto::WebAPI::Instance().api->GetItem("p1"), 1);
    // The add counts as under way from the call itself, although its request has to wait for the
    // user id.
    EXPECT_TRUE(bag->IsPutting());
    ASSERT_TRUE(Run([&] { return !server.Requests(kCart + "U1/orders/@cart/items").empty(); }));
    for (const auto& request : server.Requests())
        EXPECT_EQ(request.path.find("/kyv//"), std::string::npos) << "no empty user id: " << request.path;
}

TEST_F(ShoppingBagTest, AFailureShowsTheGeneralErrorWhoseTryAgainReloads) {
    AnswerSession();
    server.Answer(kCart + "U1/orders/@cart", ScriptedAnswer::Status(200, Order({})));
    MakeBag();
    StartSession();
    // Only the item path starts to fail. The cart answer stays good, so the reload after trying
    // again can succeed.
    server.Answer(kCart + "U1/orders/@cart/items", ScriptedAnswer::Status(500, "<html/>"));
    zelto::test::LogCapture logs;
    bag->AddToShoppingBag(*zelto::WebAPI::Instance().api->GetItem("p1"), 1);
    ASSERT_TRUE(Run([&] { return bag->Drawer->shown != zelto::ErrorDrawer::Kind::None; }));
    EXPECT_FALSE(bag->IsPutting());
    EXPECT_EQ(bag->Drawer->shown, zelto::ErrorDrawer::Kind::Error);
    // Both the type and the whole text must match, and the message may appear just once; a match
    // on part of the text would hide a second, differently worded entry.
    size_t exact = 0;
    for (const auto& entry : logs.entries())
        exact += entry.type == engine::LogType::Error && entry.message == "Error 500: Internal Server Error";
    EXPECT_EQ(exact, 1u) << "a server fault is an error, not a warning";
    size_t reads = server.Requests(kCart + "U1/orders/@cart").size();
    // Trying again closes the drawer and reads the cart anew; it is the read count that shows the
    // action ran.
    bag->Drawer->TryAgain();
    ASSERT_TRUE(Run([&] { return server.Requests(kCart + "U1/orders/@cart").size() > reads; }));
    EXPECT_EQ(bag->Drawer->shown, zelto::ErrorDrawer::Kind::None);
}

}  // namespace

namespace {

TEST_F(ShoppingBagTest, AVariantSwapRemovesTheOldLineThenReloadsOnceAfterTheNewAdd) {
    AnswerSession();
    server.Answer(kCart + "U1/orders/@cart", ScriptedAnswer::Status(200, Order({{"1", "G1", 2}})));
    server.Answer(kCart + "U1/orders/@cart/items", ScriptedAnswer::Status(200, kAdded));
    MakeBag();
    StartSession();
    bool built = false;
    // The order has to be loaded first, because the swap needs the line id that belongs to the
    // edited product.
    bag->FillShoppingBagBySalesOrder([&] { built = true; });
    ASSERT_TRUE(Run([&] { return built; }));
    // Sets by hand what opening the edit panel would set, so the swap can be tested without the
    // panel.
    bag->currentlyEditedProductId = "p1";
    // False tells the caller that no swap was started; confirming in the panel then sends a plain
    // quantity update.
    EXPECT_FALSE(bag->CheckForChangedItem(2)) << "no variant chosen";
    bag->chosenEditedProductId = "p2";
    size_t reads = server.Requests(kCart + "U1/orders/@cart").size();
    ASSERT_TRUE(bag->CheckForChangedItem(2));
    ASSERT_TRUE(Run([&] { return server.Requests(kCart + "U1/orders/@cart").size() > reads; }));
    auto items = server.Requests(kCart + "U1/orders/@cart/items");
    // The service gets a swap as two requests: the old line "1" is set to quantity 0 with a PUT,
    // then the new product is added with a POST. The first must come first in the list.
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].method, "PUT");
    EXPECT_NE(items[0].body.find("<so:Id>1</so:Id>"), std::string::npos);
    EXPECT_NE(items[0].body.find("<so:SalesOrderQty>0</so:SalesOrderQty>"), std::string::npos);
    EXPECT_EQ(items[1].method, "POST");
    EXPECT_NE(items[1].body.find("<so:ItemNo>G2</so:ItemNo>"), std::string::npos);
    Settle();
    // Counted again after everything has settled. An ordinary add must leave this number alone; if
    // the swap's wish to reload were not cleared, later adds would read the cart as well.
    reads = server.Requests(kCart + "U1/orders/@cart").size();
    bag->AddToShoppingBag(*zelto::WebAPI::Instance().api->GetItem("p1"), 1);
    ASSERT_TRUE(Run([&] { return !bag->IsPutting(); }));
    Settle();
    EXPECT_EQ(server.Requests(kCart + "U1/orders/@cart").size(), reads) << "the reload was one-shot";
}

TEST_F(ShoppingBagTest, CheckoutAsksForAPostcodeFirstAndListsWhatCannotBeDelivered) {
    AnswerSession();
    server.Answer(kCart + "U1/orders/@cart", ScriptedAnswer::Status(200, Order({{"1", "G1", 1}})));
    MakeBag();
    bag->_postCodeBar = &scene.Create("Postcode Bar");
    bag->_postCodeBar->SetActive(false);
    StartSession();
    // Without an accepted postcode the press does not reach checkout: it opens the bar and
    // remembers that checkout was wanted.
    bag->GoToCheckout();
    EXPECT_TRUE(bag->_goingToCheckout);
    EXPECT_TRUE(bag->_postCodeBar->activeSelf());

    // The order has 1 piece of line "1" and reports 2 more as unavailable, so the row shows 1 + 2
    // = 3. The drawer lists one entry, since it counts lines and not pieces.
    struct Case {
        std::string extra;
        zelto::ErrorDrawer::Kind kind;
        size_t listed;
    } cases[] = {
        {Delivery("5") + "<o:UnavailableSalesOrderItemList><o:UnavailableSalesOrderItem><o:SalesOrderItemIdRef>1"
                         "</o:SalesOrderItemIdRef><o:UnavailableItemQty>2</o:UnavailableItemQty>"
                         "</o:UnavailableSalesOrderItem></o:UnavailableSalesOrderItemList>",
         zelto::ErrorDrawer::Kind::Unavailable, 1},
    };
    for (const auto& c : cases) {
        server.Answer(kCart + "U1/orders/@cart", ScriptedAnswer::Status(200, Order({{"1", "G1", 1}}, c.extra)));
        bool built = false;
        bag->FillShoppingBagBySalesOrder([&] { built = true; });
        ASSERT_TRUE(Run([&] { return built; }));
        ASSERT_EQ(bag->Rows().size(), 1u);
        EXPECT_EQ(bag->Rows()[0]->quantity, 3) << "ordered plus unavailable";
        EXPECT_TRUE(bag->Rows()[0]->unavailable);
        bag->GoToCheckout();
        // Gives the drawer two frames before its state is read.
        scene.StepFrames(2);
        EXPECT_EQ(bag->Drawer->shown, c.kind);
        EXPECT_EQ(bag->Drawer->unavailable.size(), c.listed);
    }
    // No delivery arrangement at all, once a postcode was accepted: the no-delivery text.
    bag->_acceptedValidPostcode = true;
    server.Answer(kCart + "U1/orders/@cart", ScriptedAnswer::Status(200, Order({{"1", "G1", 1}})));
    bool built = false;
    bag->FillShoppingBagBySalesOrder([&] { built = true; });
    ASSERT_TRUE(Run([&] { return built; }));
    // This is the same order as at the first press, which opened the postcode bar. With the
    // accepted flag set, the missing arrangement means that the address cannot be served, so the
    // drawer appears instead.
    bag->GoToCheckout();
    scene.StepFrames(2);
    EXPECT_EQ(bag->Drawer->shown, zelto::ErrorDrawer::Kind::NoDelivery);
}

}  // namespace

namespace {

// Stored expiries may be in the bag's own form or in the month-first form with AM and PM, so the
// parser has to read both.
TEST_F(ShoppingBagTest, TheExpiryReadsItsOwnFormAndTheCulturesGeneralOne) {
    EXPECT_EQ(ShoppingBag::ParseExpiry(ShoppingBag::FormatExpiry(At("10:30"))), At("10:30"));
    EXPECT_EQ(ShoppingBag::ParseExpiry("12/28/2026 10:30:00 AM"), At("10:30"));
    EXPECT_EQ(ShoppingBag::ParseExpiry("12/28/2026 10:30:00 PM"), At("22:30"));
    // Twelve in the morning is hour 0, so 12:05 AM is 00:05, whereas 10:30 PM adds twelve hours
    // and becomes 22:30.
    EXPECT_EQ(ShoppingBag::ParseExpiry("12/28/2026 12:05:00 AM"), At("00:05"));
    // Text that is not a time gives no value, so it cannot pass for an expiry.
    EXPECT_FALSE(ShoppingBag::ParseExpiry("soon"));
}

TEST_F(ShoppingBagTest, TheCheckoutButtonFindsTheBagAmongItsParents) {
    MakeBag();
    // Placed under the bag's object because the click handler finds the bag by walking up from the
    // component that was pressed. Any component will do as the sender, here the transform.
    auto& button = scene.Create("Checkout Button", &bag->gameObject());
    engine::Component* press = &button.transform();
    bag->_postCodeBar = &scene.Create("Postcode Bar");
    zelto::ProceedToCheckoutButton().ExecuteClick(press);
    EXPECT_TRUE(bag->_goingToCheckout) << "no postcode yet: the bar opens first";
    zelto::test::LogCapture logs;
    // This object has no bag above it, so the press ends in a log entry.
    zelto::ProceedToCheckoutButton().ExecuteClick(&scene.Create("Elsewhere").transform());
    EXPECT_TRUE(logs.Contains("Unable to get ShoppingBagComponent from the parent of the sender"));
}

// The bag screen with one line of p1 (line "1", quantity 2) built into a row.
class BagScreenTest : public ShoppingBagTest {
protected:
    // Gives the first row, or null if none was built, so callers assert on it before use. The
    // parts of the edit panel are wired after the bag has woken.
    zelto::ShoppingItem* OpenWithOneRow() {
        AnswerSession();
        server.Answer(kCart + "U1/orders/@cart", ScriptedAnswer::Status(200, Order({{"1", "G1", 2}})));
        server.Answer(kCart + "U1/orders/@cart/items", ScriptedAnswer::Status(200, kAdded));
        auto api = zelto::WebAPI::Instance().api;
        // Prices picked for easy checking: two of p1 cost 199.5, three cost 299.25, and two of p2
        // cost 20.
        api->GetItem("p1")->Price = 99.75;
        api->GetItem("p2")->Price = 10;
        MakeBag();
        bag->LoadingBlocker = &scene.Create("Blocker");
        bag->EditPanelQuantityInputField = scene.Create("Panel Field").AddComponent<ui::InputField>();
        bag->EditPanelQuantity = scene.Create("Panel Quantity").AddComponent<ui::Text>();
        bag->EditPanelPrice = scene.Create("Panel Price").AddComponent<ui::Text>();
        bag->_confirmEditPressHandler = scene.Create("Confirm").AddComponent<zelto::PressHandler>();
        // Starts inactive and fully transparent, which is the closed state of the panel.
        auto& blur = scene.Create("Panel Blur");
        blur.SetActive(false);
        bag->_editPanelBlur = blur.AddComponent<ui::CanvasGroup>();
        bag->_editPanelBlur->alpha = 0;
        StartSession();
        Reload();
        return bag->Rows().empty() ? nullptr : bag->Rows()[0].get();
    }
    void Reload() {
        bool built = false;
        bag->FillShoppingBagBySalesOrder([&] { built = true; });
        ASSERT_TRUE(Run([&] { return built; }));
    }
    // Adds and quantity updates share one path and differ by method, so this keeps the updates and
    // leaves out the POST requests. It returns those of the whole test so far, which is why
    // callers compare sizes.
    std::vector<ReceivedRequest> Puts() {
        std::vector<ReceivedRequest> out;
        for (auto& r : server.Requests(kCart + "U1/orders/@cart/items"))
            if (r.method == "PUT") out.push_back(r);
        return out;
    }
    // Holds both tags so that a search for 3 does not match 13 or 30. Request bodies use the "so"
    // prefix, unlike the "o" in the scripted orders.
    static std::string Qty(const std::string& n) { return "<so:SalesOrderQty>" + n + "</so:SalesOrderQty>"; }
};

TEST_F(BagScreenTest, TheRowFieldSendsTheAbsoluteWholeNumberEvenUnchangedAndIgnoresTheRest) {
    auto* row = OpenWithOneRow();
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->quantity, 2);
    // A minus sign is dropped, so "-3" sends 3. An unchanged 2 is still sent, and 0 is a valid
    // quantity that removes the line. Empty, fractional and worded input, or a lone minus, sends
    // nothing.
    struct Case {
        std::string typed;
        std::optional<std::string> sent;
    } cases[] = {{"-3", "3"},           {"2", "2"},         {"0", "0"}, {"", std::nullopt}, {"1.5", std::nullopt},
                 {"two", std::nullopt}, {"-", std::nullopt}};
    for (const auto& c : cases) {
        // The row is fetched anew and set back to 2 in each pass, so no case depends on what an
        // earlier update did to the rows.
        auto* r = bag->Rows().front().get();
        r->quantity = 2;
        size_t before = Puts().size();
        r->InputValueChange(c.typed);
        Settle();
        auto puts = Puts();
        if (!c.sent) {
            EXPECT_EQ(puts.size(), before) << c.typed;
            EXPECT_EQ(r->quantity, 2) << c.typed;
            continue;
        }
        ASSERT_EQ(puts.size(), before + 1) << c.typed;
        EXPECT_NE(puts.back().body.find(Qty(*c.sent)), std::string::npos) << c.typed << puts.back().body;
        EXPECT_NE(puts.back().body.find("<so:Id>1</so:Id>"), std::string::npos);
    }
}

TEST_F(BagScreenTest, AnEmptiedFieldShowsTheQuantityAgainOnDeselection) {
    auto* row = OpenWithOneRow();
    ASSERT_NE(row, nullptr);
    auto& field = scene.Create("Field");
    // The row template in this fixture has no input field, so one is attached to the row by hand.
    row->_inputField = field.AddComponent<ui::InputField>();
    row->_inputField->text = "";
    row->InputDeselect("");
    EXPECT_EQ(row->_inputField->text, "2");
    row->_inputField->text = "7";
    row->InputDeselect("7");
    EXPECT_EQ(row->_inputField->text, "7") << "only an empty text is put back";
}

TEST_F(BagScreenTest, SwipingPastTheThresholdUncoversTheRemoveButtonWhichSendsZero) {
    auto* row = OpenWithOneRow();
    ASSERT_NE(row, nullptr);
    row->_scrollEx = scene.Create("Scroller").AddComponent<ui::ScrollRect>();
    row->_thrashButton = &scene.Create("Thrash");
    row->_content = scene.Create("Content").AddComponent<ui::Image>();
    // The threshold of 0.02 is itself included: 0.019 keeps the button hidden and 0.02 shows it.
    // The content's image is switched together with the button.
    for (auto [at, shown] : {std::pair{0.f, false}, {0.019f, false}, {0.02f, true}, {0.6f, true}}) {
        row->_scrollEx->horizontalNormalizedPosition = at;
        row->ScrollValueChange();
        EXPECT_EQ(row->_thrashButton->activeSelf(), shown) << at;
        EXPECT_EQ(row->_content->enabled(), shown) << at;
    }
    zelto::ShoppingBagRemoveButton().ExecuteClick(&scene.Create("Not a row").transform());
    EXPECT_TRUE(Puts().empty()) << "a sender without a row does nothing";
    // The row itself is the sender. Removal is a quantity update to 0 for its line, and the
    // blocker is up as soon as the click returns, before the answer arrives.
    zelto::ShoppingBagRemoveButton().ExecuteClick(row);
    EXPECT_TRUE(bag->LoadingBlocker->activeSelf());
    Settle();
    auto puts = Puts();
    ASSERT_EQ(puts.size(), 1u);
    EXPECT_NE(puts[0].body.find(Qty("0")), std::string::npos);
}

TEST_F(BagScreenTest, TheEditPanelPricesTheQuantityAndConfirmsOnlyAWholeNumber) {
    auto* row = OpenWithOneRow();
    ASSERT_NE(row, nullptr);
    // A second row with another product; it shares the panel's field and must leave the price
    // alone while p1 is being edited.
    auto* other = scene.Create("Other Row").AddComponent<zelto::ShoppingItem>();
    other->product = zelto::WebAPI::Instance().api->GetItem("p2");
    zelto::EditShoppingItem().ExecuteClick(row);
    EXPECT_TRUE(bag->_editPanelBlur->gameObject().activeSelf());
    EXPECT_EQ(bag->EditPanelQuantity->text, "2");
    EXPECT_EQ(bag->EditPanelQuantityInputField->text, "2");
    // 2 × 99.75 = 199.5, shown without a padded second decimal, unlike the products amount of the
    // bag.
    EXPECT_EQ(bag->EditPanelPrice->text, "$199.5");
    EXPECT_EQ(bag->currentlyEditedProductId, "p1");
    EXPECT_EQ(row->EditedProductId, "p1");
    // Opening the panel hands its row to the confirm button's handler, which is how a later
    // confirm knows which row it is for.
    EXPECT_EQ(bag->_confirmEditPressHandler->sender.get(), row);
    scene.Advance(0.8);
    EXPECT_FLOAT_EQ(bag->_editPanelBlur->alpha, 1);

    // Only the open row reacts to the shared field.
    bag->EditPanelQuantityInputField->text = " 3\xE2\x80\x8B";
    other->OnEndEditPanelPrice();
    EXPECT_EQ(bag->EditPanelPrice->text, "$199.5");
    // The field holds a leading space and a trailing zero-width space around the 3. Both have to
    // be dropped before the number is read: 3 × 99.75 = 299.25.
    bag->EditPanelQuantityInputField->Submit();
    EXPECT_EQ(bag->EditPanelPrice->text, "$299.25");

    // A panel quantity that is not a whole number sends nothing, but closes the panel.
    for (const char* typed : {"", "2.5", "x"}) {
        // Confirming closes the panel, so it is opened anew in each pass. The typed text has to
        // follow, because opening writes the row's quantity into the field.
        zelto::EditShoppingItem().ExecuteClick(row);
        bag->EditPanelQuantityInputField->text = typed;
        zelto::ShoppingItemConfirmEditButton().ExecuteClick(bag->_confirmEditPressHandler->sender.get());
        Settle();
        EXPECT_TRUE(Puts().empty()) << typed;
        EXPECT_TRUE(bag->currentlyEditedProductId.empty());
    }
    // The panel fades out first; its object is switched off and stops catching touches once the
    // fade has run.
    scene.Advance(0.8);
    EXPECT_FALSE(bag->_editPanelBlur->gameObject().activeSelf());
    EXPECT_FALSE(bag->_editPanelBlur->blocksRaycasts);

    // The same quantity, no variant: still one quantity update.
    zelto::EditShoppingItem().ExecuteClick(row);
    zelto::ShoppingItemConfirmEditButton().ExecuteClick(bag->_confirmEditPressHandler->sender.get());
    Settle();
    auto puts = Puts();
    // Exactly one over the whole test, which also confirms that the three refused texts above sent
    // nothing.
    ASSERT_EQ(puts.size(), 1u);
    EXPECT_NE(puts[0].body.find(Qty("2")), std::string::npos);
}

TEST_F(BagScreenTest, AConfirmedVariantReplacesTheLineAndItsPriceShowsFirst) {
    auto* row = OpenWithOneRow();
    ASSERT_NE(row, nullptr);
    zelto::EditShoppingItem().ExecuteClick(row);
    bag->SetChangedItem("p2");
    // The chosen variant is priced at once with the row's quantity, 2 × 10 = 20, before anything
    // is confirmed or sent.
    EXPECT_EQ(bag->EditPanelPrice->text, "$20");
    size_t reads = server.Requests(kCart + "U1/orders/@cart").size();
    zelto::ShoppingItemConfirmEditButton().ExecuteClick(row);
    ASSERT_TRUE(Run([&] { return server.Requests(kCart + "U1/orders/@cart").size() > reads; }));
    auto items = server.Requests(kCart + "U1/orders/@cart/items");
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].method, "PUT");
    EXPECT_NE(items[0].body.find(Qty("0")), std::string::npos);
    EXPECT_EQ(items[1].method, "POST");
    EXPECT_NE(items[1].body.find("<so:ItemNo>G2</so:ItemNo>"), std::string::npos);
    // Cleared by confirming, so the next edit does not start out with this variant already chosen.
    EXPECT_FALSE(bag->chosenEditedProductId);
}

TEST_F(BagScreenTest, WithoutThePickerThePanelIs90LowerAndShowingItRestoresTheRememberedLayoutOnce) {
    AnswerSession();
    // Built by hand instead of through MakeBag, as this test needs the layout parts and none of
    // the bag's texts or rows.
    auto& object = scene.Create("ShoppingBag");
    object.SetActive(false);
    bag = object.AddComponent<ShoppingBag>();
    bag->EditPanelViewport = scene.Create("Viewport").AddComponent<ui::RectTransform>();
    bag->EditPanelViewport->SetSizeDelta({600, 500});
    bag->EditPanelVLayout = scene.Create("Layout").AddComponent<ui::VerticalLayoutGroup>();
    bag->EditPanelVLayout->padding.top = 30;
    bag->Options = scene.Create("Options").AddComponent<ui::LayoutElement>();
    auto& picker = scene.Create("Picker");
    bag->_editDropdown = picker.AddComponent<zelto::ProductDropdown>();
    object.SetActive(true);
    picker.SetActive(false);
    // The second call must change nothing: 500 - 90 = 410 both times, not 320 after another
    // subtraction.
    for (int i = 0; i < 2; ++i) {
        bag->EditPanelUpdateSize();
        EXPECT_FLOAT_EQ(bag->EditPanelViewport->sizeDelta().y, 410);
        EXPECT_EQ(bag->EditPanelVLayout->padding.top, 0);
        EXPECT_TRUE(bag->Options->ignoreLayout);
    }
    picker.SetActive(true);
    // Showing the picker returns to the remembered 500 and 30, and repeating the call must not add
    // the 90 again.
    for (int i = 0; i < 2; ++i) {
        bag->EditPanelUpdateSize();
        EXPECT_FLOAT_EQ(bag->EditPanelViewport->sizeDelta().y, 500);
        EXPECT_EQ(bag->EditPanelVLayout->padding.top, 30);
        EXPECT_FALSE(bag->Options->ignoreLayout);
        EXPECT_FLOAT_EQ(bag->Options->minHeight, 84);
    }
}

TEST(ErrorDrawerTest, TextsHeightsItemRowsAndOnlyTheLastTryAgainAction) {
    zelto::test::SteppedScene scene;
    scene.Load();
    auto& object = scene.Create("Drawer");
    auto* drawer = object.AddComponent<zelto::ErrorDrawer>();
    drawer->MessageText = scene.Create("Message").AddComponent<ui::Text>();
    drawer->Drawer = scene.Create("Rect").AddComponent<ui::RectTransform>();
    // The height of 10 matches neither expected height, so the checks below prove that the drawer
    // sets it, while the width of 700 has to survive.
    drawer->Drawer->SetSizeDelta({700, 10});
    drawer->UnavailableItemsContainer = &scene.Create("Items").transform();
    auto& itemTemplate = scene.Create("Item");
    drawer->UnavailableItemTemplate = itemTemplate.AddComponent<zelto::UnavailableItem>();
    drawer->UnavailableItemTemplate->_quantity = scene.Create("Qty", &itemTemplate).AddComponent<ui::Text>();
    itemTemplate.SetActive(false);
    drawer->ReviewButton = scene.Create("Review").AddComponent<ui::Button>();
    drawer->TryAgainButton = scene.Create("Try").AddComponent<ui::Button>();
    drawer->Blur = scene.Create("Blur", &object).AddComponent<ui::CanvasGroup>();
    // The sheet slides out by its own animation, so hiding leaves the drawer's object active.
    scene.Create("Sheet", &object).AddComponent<zelto::AnimationAndSound>();
    auto product = std::make_shared<zelto::ProductModel>();
    product->ProductName = "Lundra";

    using Pairs = std::vector<std::pair<zelto::ProductPtr, int>>;
    // No list and an empty list give the same text and the low sheet; entries give the tall one.
    // The "2" in the text counts entries, not the 2 + 5 = 7 pieces, and the same product listed
    // twice keeps two rows. An override replaces the text but not the height or rows.
    struct Case {
        std::optional<Pairs> pairs;
        std::optional<std::string> override;
        std::string message;
        float height;
        size_t rows;
    } cases[] = {
        {std::nullopt, std::nullopt, zelto::ErrorDrawer::kNoDelivery, 400, 0},
        {Pairs{}, std::nullopt, zelto::ErrorDrawer::kNoDelivery, 400, 0},
        {Pairs{{product, 2}, {product, 5}}, std::nullopt,
         "2 Items are not available to buy online. Please review your basket before continuing to checkout.", 688, 2},
        {Pairs{{product, 1}}, "Other text", "Other text", 688, 1},
    };
    for (const auto& c : cases) {
        drawer->ShowUnavailable(c.pairs, c.override);
        EXPECT_EQ(drawer->MessageText->text, c.message);
        EXPECT_FLOAT_EQ(drawer->Drawer->sizeDelta().y, c.height);
        EXPECT_FLOAT_EQ(drawer->Drawer->sizeDelta().x, 700) << "the width is kept";
        // Rows from the previous case must be gone: the third leaves two and the fourth expects
        // one.
        ASSERT_EQ(drawer->Items().size(), c.rows);
        if (c.rows == 2) {
            EXPECT_EQ(drawer->Items()[0]->_quantity->text, "2");
            EXPECT_EQ(drawer->Items()[1]->_quantity->text, "5");
        }
        EXPECT_TRUE(drawer->ReviewButton->gameObject().activeSelf());
        EXPECT_FALSE(drawer->TryAgainButton->gameObject().activeSelf());
    }
    scene.Advance(0.35);
    EXPECT_FLOAT_EQ(drawer->Blur->alpha, 1);

    std::vector<int> ran;
    // Two errors are shown before anyone tries again. The second replaces the first's action, so
    // one press runs 2 alone and does not reload twice.
    drawer->ShowError([&] { ran.push_back(1); }, std::nullopt);
    drawer->ShowError([&] { ran.push_back(2); }, std::nullopt);
    EXPECT_EQ(drawer->MessageText->text, zelto::ErrorDrawer::kGeneralError);
    EXPECT_FLOAT_EQ(drawer->Drawer->sizeDelta().y, 400);
    EXPECT_FALSE(drawer->ReviewButton->gameObject().activeSelf());
    drawer->TryAgainButton->onClick.Raise();
    EXPECT_EQ(ran, std::vector<int>{2});
    drawer->Hide();
    scene.Advance(0.35);
    EXPECT_FLOAT_EQ(drawer->Blur->alpha, 0);
    EXPECT_FALSE(drawer->Blur->gameObject().activeSelf()) << "a hidden drawer's dimming catches no touch";
    EXPECT_FALSE(drawer->Blur->blocksRaycasts);
    // Showing without an action is allowed, and it has to undo what hiding did to the dimming.
    drawer->ShowError(nullptr, std::nullopt);
    EXPECT_TRUE(drawer->Blur->gameObject().activeSelf());
    EXPECT_TRUE(drawer->Blur->blocksRaycasts);
}

// The bag with its postcode bar, one order line of p1 and p2 each, a session and a places stand-in that
// knows "SW1A 1AA" and answers two predictions for "SW1A 2AA".
class PostcodeTest : public ShoppingBagTest {
protected:
    const std::string kPlaces = "/places/maps/api/place/autocomplete/json";
    const std::string kDelivery = kCart + "U1/orders/@cart/fulfilmentmethod/deliveryarrangement";

    // The lookup handler and the cart answer are set before the bag starts its session. The filled
    // order at the end gives the bag its two known lines, which the update errors later list.
    void SetUp() override {
        server.Handle(kPlaces, [](const ReceivedRequest& r) {
            auto prediction = [](const std::string& main, const std::string& town) {
                return R"({"description":"x","structured_formatting":{"main_text":")" + main +
                       R"(","secondary_text":")" + town + R"("},"terms":[{"offset":0,"value":"x"}]})";
            };
            // The default for partial or unknown texts, so "SW1A 1A" finds nothing.
            std::string body = R"({"status":"ZERO_RESULTS","predictions":[]})";
            std::string query = r.query;
            // Upper-casing lets lower-case typing find the same place. The cast is needed because
            // toupper is undefined for negative character values.
            for (auto& c : query) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            // The closing ampersand ties the match to the whole typed text, so a longer text with
            // the same start does not get this answer.
            if (query.starts_with("INPUT=SW1A%201AA&"))
                body = R"({"status":"OK","predictions":[)" + prediction("SW1A 1AA", "London, UK") + "]}";
            if (query.starts_with("INPUT=SW1A%202AA&"))
                body = R"({"status":"OK","predictions":[)" + prediction("SW1A 2AA", "London, UK") + "," +
                       prediction("SW1A 2AB", "London, UK") + "]}";
            return ScriptedAnswer::Status(200, body);
        });
        AnswerSession();
        server.Answer(kCart + "U1/orders/@cart",
                      ScriptedAnswer::Status(200, Order({{"1", "G1", 2}, {"2", "G2", 1}, {"3", "G-unknown", 1}})));
        MakeBag([this](ShoppingBag& b) { BuildBar(b); });
        StartSession();
        bool built = false;
        bag->FillShoppingBagBySalesOrder([&] { built = true; });
        ASSERT_TRUE(Run([&] { return built; }));
    }
    void BuildBar(ShoppingBag& b) {
        bag = &b;
        bag->LoadingBlocker = &scene.Create("Blocker");
        bag->Drawer->MessageText = scene.Create("Drawer Message").AddComponent<ui::Text>();
        auto& bar = scene.Create("Postcode Bar");
        // 200 is the bar's normal height; showing the invalid message raises it to 280.
        bar.AddComponent<ui::RectTransform>()->SetSizeDelta({700, 200});
        bag->_postCodeBar = &bar;
        bag->PostCodeInputField = scene.Create("Postcode Field", &bar).AddComponent<ui::InputField>();
        bag->PostCodeText = scene.Create("Postcode Text", &bar).AddComponent<ui::Text>();
        bag->PostCodeText->gameObject().AddComponent<ui::RectTransform>()->SetSizeDelta({120, 40});
        bag->CityText = scene.Create("City", &bar).AddComponent<ui::Text>();
        bag->InvalidPostcode = &scene.Create("Invalid", &bar);
        bag->InvalidPostcode->SetActive(false);
        bag->PostCodeContent = scene.Create("Content", &bar).AddComponent<ui::RectTransform>();
        bag->DeliveryLabel = scene.Create("Delivery Label").AddComponent<ui::Text>();
        // Wires the field's events to the bag by hand. The text they carry is ignored, as the
        // bag's methods take no argument.
        bag->PostCodeInputField->onValueChanged.Bind(*bag, [this](const std::string&) { bag->OnInputValueChange(); });
        bag->PostCodeInputField->onEndEdit.Bind(*bag, [this](const std::string&) { bag->OnEndEdit(); });
    }
    // Raises one change per letter and passes the whole text so far, as a real field would. It
    // splits by bytes, so it suits plain ASCII text.
    void TypeLetters(const std::string& text) {
        std::string typed;
        for (char c : text) {
            typed += c;
            bag->PostCodeInputField->TypeText(typed);
        }
    }
    std::vector<std::string> Lookups() {
        std::vector<std::string> out;
        for (auto& r : server.Requests(kPlaces)) out.push_back(r.query);
        // Lookups run at once and arrive in any order.
        std::sort(out.begin(), out.end());
        return out;
    }
    std::string Arrangement(const std::string& price) {
        return "<?xml version=\"1.0\"?><s:DeliveryArrangement xmlns:s=\"example.org/qorb/SalesOrderService/2.0/\" "
               "xmlns:o=\"example.org/qorb/SalesOrder/2.0/\"><o:DeliveryPrice><o:GrossAmount>" +
               price +
               "</o:GrossAmount></o:DeliveryPrice><o:DeliveryArea><o:PostalCode>SW1A 1AA</o:PostalCode>"
               "</o:DeliveryArea></s:DeliveryArrangement>";
    }
};

TEST_F(PostcodeTest, TypingLooksUpAt6To8CharactersAndOneMatchingPredictionShowsTheTown) {
    bag->EnablePostCodeBar();
    EXPECT_TRUE(bag->_postCodeBar->activeSelf());
    EXPECT_TRUE(bag->PostCodeInputField->isFocused);
    TypeLetters("SW1A 1AA");
    // Waits for the town as well as the count, since the requests may have arrived before the last
    // answer was handled.
    ASSERT_TRUE(Run([&] { return Lookups().size() == 3 && bag->City() == "London, UK"; }));
    Settle();
    auto lookups = Lookups();
    ASSERT_EQ(lookups.size(), 3u) << "6, 7 and 8 characters";
    // Sorting puts the shortest text first, because "&" sorts before "A". The country comes from
    // the "en-us" locale that the fixture sets.
    EXPECT_EQ(lookups[0], "input=SW1A%201&types=(regions)&key=PLACESKEY&components=country:us");
    EXPECT_TRUE(lookups[1].starts_with("input=SW1A%201A&"));
    EXPECT_TRUE(lookups[2].starts_with("input=SW1A%201AA&"));
    EXPECT_TRUE(bag->CityText->gameObject().activeSelf());
    EXPECT_EQ(bag->CityText->text, "London, UK");
    EXPECT_TRUE(bag->_hasValidPostcode);
}

TEST_F(PostcodeTest, TheTypedTextIsEncodedWholeInTheQuery) {
    // Seven characters entered at once fall in the lookup range and cause a single request. Left
    // as they are, "&" would end the value and "#" would cut off the rest of the query.
    bag->PostCodeInputField->TypeText("A&B#C=D");
    ASSERT_TRUE(Run([&] { return Lookups().size() == 1; }));
    EXPECT_TRUE(Lookups()[0].starts_with("input=A%26B%23C%3DD&types=(regions)&key=")) << Lookups()[0];
}

TEST_F(PostcodeTest, TwoPredictionsAreNotValidAndTenCharactersShowTheInvalidMessageUntilEmptied) {
    bag->PostCodeInputField->TypeText("SW1A 2AA");
    ASSERT_TRUE(Run([&] { return Lookups().size() == 1; }));
    Settle();
    EXPECT_FALSE(bag->_hasValidPostcode) << "one of the two matches exactly, yet two are not valid";
    EXPECT_FALSE(bag->CityText->gameObject().activeSelf());
    auto* bar = bag->_postCodeBar->GetComponent<ui::RectTransform>();
    // Ten characters are too many for a lookup and bring up the message. The bar grows by 80, from
    // 200 to 280, and its content moves by half of that, 40.
    bag->PostCodeInputField->TypeText("SW1A 2AAXY");
    EXPECT_TRUE(bag->InvalidPostcodeShown());
    EXPECT_FLOAT_EQ(bar->sizeDelta().y, 280);
    EXPECT_FLOAT_EQ(bag->PostCodeContent->localPosition().y, 40);
    bag->PostCodeInputField->TypeText("SW1A 2AAX");
    EXPECT_TRUE(bag->InvalidPostcodeShown()) << "9 characters keep it";
    EXPECT_FLOAT_EQ(bar->sizeDelta().y, 280);
    bag->PostCodeInputField->TypeText("");
    EXPECT_FALSE(bag->InvalidPostcodeShown());
    EXPECT_FLOAT_EQ(bar->sizeDelta().y, 200);
    // The field is empty at this point, so ending the edit brings the message back, and no
    // delivery request follows.
    bag->PostCodeInputField->Submit();
    EXPECT_TRUE(bag->InvalidPostcodeShown()) << "ending the edit without a valid postcode";
    Settle();
    EXPECT_TRUE(server.Requests(kDelivery).empty());
}

TEST_F(PostcodeTest, EndingTheEditSendsOnePutOfThePostcodeThenShowsThePriceAndReloads) {
    ScriptedAnswer slow = ScriptedAnswer::Status(200, Arrangement("9.95"));
    // Keeps the update unanswered long enough for the second end of the edit to fall inside it.
    slow.delay = std::chrono::milliseconds(200);
    server.Answer(kDelivery, slow);
    bag->EnablePostCodeBar();
    TypeLetters("sw1a 1aa");
    ASSERT_TRUE(Run([&] { return bag->_hasValidPostcode; }));
    size_t reads = server.Requests(kCart + "U1/orders/@cart").size();
    bool accepted = false;
    bag->OnAcceptedPostcode.Bind(*bag, [&] { accepted = true; });
    bag->PostCodeInputField->Submit();
    // The update is still under way, so this call must not send another one.
    bag->OnEndEdit();  // a second end meanwhile
    ASSERT_TRUE(Run([&] { return accepted; }));
    auto puts = server.Requests(kDelivery);
    ASSERT_EQ(puts.size(), 1u);
    EXPECT_EQ(puts[0].method, "PUT");
    EXPECT_NE(puts[0].body.find("<so:PostalCode>SW1A 1AA</so:PostalCode>"), std::string::npos) << puts[0].body;
    EXPECT_EQ(puts[0].body.find("DeliveryPrice"), std::string::npos) << "only the delivery area";
    EXPECT_EQ(bag->PostCode(), "SW1A 1AA");
    EXPECT_EQ(bag->DeliveryLabel->text, "Delivery Charge(<color=#0058ABFF><link='0'><u>SW1A 1AA</color></link></u>)");
    EXPECT_TRUE(bag->_acceptedValidPostcode);
    EXPECT_FALSE(bag->_postCodeBar->activeSelf());
    ASSERT_TRUE(Run([&] { return server.Requests(kCart + "U1/orders/@cart").size() > reads; }));
    // The same postcode again, no reset notice: nothing is sent.
    bag->SetVerifiedValidPostcode("SW1A 1AA");
    Settle();
    EXPECT_EQ(server.Requests(kDelivery).size(), 1u);

    // No link index means the press missed the postcode in the label, so the bar stays shut; index
    // 0 is the link and opens it.
    bag->EditPostCode(std::nullopt);
    EXPECT_FALSE(bag->_postCodeBar->activeSelf()) << "a press beside the underlined postcode";
    bag->EditPostCode(0);
    EXPECT_TRUE(bag->_postCodeBar->activeSelf());
    EXPECT_EQ(bag->PostCodeText->text, "SW1A 1AA");

    // An answer without a record leaves no arrangement behind, so the earlier postcode goes out again.
    server.Answer(kDelivery, ScriptedAnswer::Status(200, ""));
    bag->SetVerifiedValidPostcode("SW1A 2AA");
    ASSERT_TRUE(Run([&] { return server.Requests(kDelivery).size() == 2 && !bag->_isPuttingDeliveryArrangement; }));
    // This same call sent nothing earlier, because the known arrangement had this postcode. After
    // an answer with an empty body there is none to compare with, so the count goes from 2 to 3.
    bag->SetVerifiedValidPostcode("SW1A 1AA");
    Settle();
    EXPECT_EQ(server.Requests(kDelivery).size(), 3u);
}

TEST_F(PostcodeTest, UpdateErrorsOpenTheDrawer) {
    // The status picks the drawer: 400 lists the order's known products, two rows without the
    // unknown one; 404 shows the service's messages joined by line breaks, or the no-delivery text
    // if there are none; 500 shows the general error.
    struct Case {
        int status;
        std::string body;
        std::string message;
        float height;
        size_t rows;
    } cases[] = {
        {400, "", "2 Items are not available to buy online. Please review your basket before continuing to checkout.",
         688, 2},
        {404,
         "<?xml version=\"1.0\"?><s:ErrorList xmlns:s=\"example.org/qorb/SalesOrderService/2.0/\">"
         "<Error><ErrorMessage>First</ErrorMessage></Error><Error><ErrorMessage>Second</ErrorMessage>"
         "</Error></s:ErrorList>",
         "First\nSecond", 400, 0},
        {404, "", zelto::ErrorDrawer::kNoDelivery, 400, 0},
        {500, "", zelto::ErrorDrawer::kGeneralError, 400, 0},
    };
    for (const auto& c : cases) {
        server.Answer(kDelivery, ScriptedAnswer::Status(c.status, c.body));
        // Closes the previous case's drawer first. The same postcode can be used for each case,
        // because a failed update leaves no arrangement that would make the next one redundant.
        bag->Drawer->Hide();
        bag->SetVerifiedValidPostcode("SW1A 1AA");
        ASSERT_TRUE(Run([&] { return !bag->_isPuttingDeliveryArrangement; })) << c.status;
        Settle();
        EXPECT_EQ(bag->DeliveryValue->text, "-") << c.status;
        EXPECT_EQ(bag->Drawer->MessageText->text, c.message) << c.status;
        EXPECT_FLOAT_EQ(bag->Drawer->Height(), c.height) << c.status;
        // Also shows that the two entries listed for the first case do not linger in the later
        // ones.
        EXPECT_EQ(bag->Drawer->unavailable.size(), c.rows) << c.status;
    }
}

}  // namespace
