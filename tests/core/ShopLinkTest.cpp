/*
 * Exercises the hub's reactions to a product: opening its shop page with a tracking query,
 * reporting to analytics, switching the favourite heart, and reading colour texts. The fixture
 * publishes a four-product catalogue into the shared WebAPI and loads the scene. Place() then
 * makes one product active, a test calls the hub, and the recorders for browser, haptics and
 * analytics show what came out. Tests that skip Place() cover the hub with no active product.
 */
#include "ar/Travlox.h"
#include "browse/FavoriteMenu.h"
#include "catalogue/ApiV2.h"
#include "catalogue/ProductModel.h"
#include "catalogue/ProductStore.h"
#include "catalogue/WebAPI.h"
#include "core/Buttons.h"
#include "core/PressHandler.h"
#include "core/SoundManager.h"
#include "core/TilkController.h"
#include "engagement/TealiumInitializer.h"
#include "engine/Audio.h"
#include "engine/Camera.h"
#include "placement/ProductObjectContainer.h"
#include "platform/Haptics.h"
#include "platform/SystemBrowser.h"
#include "tests/support/AnalyticsCapture.h"
#include "tests/support/SteppedScene.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zelto::test {
namespace {

// contentData holds exit_link only when the event carried it, so at("exit_link") throws for an
// event without one instead of comparing an empty text.
struct Tracked {
    std::string contentEvent;
    std::string productId;
    std::map<std::string, std::string> contentData;
};

// The events sent, with their extra data.
class RecordingTealium {
public:
    // The callback holds this, so a recorder must stay where it was built: a copied or moved one
    // would still append to the first object's events. connection_ is declared after capture_ and
    // is therefore destroyed before the analytics object it is connected to.
    RecordingTealium() {
        connection_ = capture_.analytics->OnTrack.Subscribe([this](const platform::AnalyticsEvent& e) {
            std::map<std::string, std::string> contentData;
            if (e.Has("exit_link")) contentData["exit_link"] = e.Get("exit_link");
            events.push_back({e.Get("content_event"), e.Get("product_ids"), contentData});
        });
    }
    std::vector<Tracked> events;

private:
    AnalyticsCapture capture_;
    engine::Connection connection_;
};

// Each record stands for one branch of the link code: a complete product, an id holding query
// separators, an address that is not a web address, and no address at all. Only the first has a
// bundle address, which one link case passes in.
constexpr const char* kCatalogue = R"json({"Products":[
    {"ProductId":"10345678","GlobalProductId":"g1","ShopUrl":"https://shop.example/p/kivo",
     "LatestAsset":{"Url":"https://cdn.example/bundles/kivo-10345678.bundle","Version":1}},
    {"ProductId":"a&b=c","GlobalProductId":"g2","ShopUrl":"https://shop.example/p/odd"},
    {"ProductId":"p3","GlobalProductId":"g3","ShopUrl":"javascript:alert(1)"},
    {"ProductId":"p4","GlobalProductId":"g4"}]})json";

// A hub with an active placed product, the AR screen's heart button, a favourites menu, analytics,
// sound and recording browser and haptics.
class ShopLinkTest : public ::testing::Test {
protected:
    // The recorders go in first and s.Load() comes last, so the whole object tree, the hub's
    // fields and the published store are in place before any component starts.
    void SetUp() override {
        platform::SystemBrowser::Install(browser);
        platform::Haptics::Install(haptics);
        auto& ar = s.Create("Travlox");
        ar.AddComponent<Travlox>();
        s.Create("AR Camera", &ar).AddComponent<engine::Camera>();
        hub = &s.CreateHub();
        auto& sound = s.Create("SoundManager");
        sound.AddComponent<engine::AudioSource>();
        sound.AddComponent<SoundManager>();
        s.Create("Tealium").AddComponent<TealiumInitializer>();
        tealium = &recording;

        auto& sets = s.Create("Buttons");
        hub->_buttonScript = sets.AddComponent<Buttons>();
        auto& heart = s.Create("Favorite Button", &sets);
        heart.AddComponent<PressHandler>()->_group = BUTTONENUM::FAVORITE;
        filled = &s.Create("Filled Heart", &heart);
        empty = &s.Create("Empty Heart", &heart);
        favorites = s.Create("Favorites").AddComponent<FavoriteMenu>();
        hub->_favoriteMenu = favorites;

        auto data = ParseCatalogue(kCatalogue);
        // A failed parse leaves SetUp here. gtest then skips the test body but still runs
        // TearDown, so the recorders are removed in that case too.
        ASSERT_TRUE(data);
        WebAPI::Instance().api->PublishStore(BuildProductStore(data.value(), false));
        s.Load();
        s.StepFrames(1);
    }
    // Install is static, so without this the recorders of one test would stay installed for
    // whatever runs next in the same process.
    void TearDown() override {
        platform::SystemBrowser::Install(nullptr);
        platform::Haptics::Install(nullptr);
    }
    // Creates a container for the id and makes it the active one, replacing the product of an
    // earlier call. The ids on the product object are written by hand after SetProduct. An id
    // missing from the store gives a null product, and the global id then stays empty.
    ProductObjectContainer* Place(const std::string& productId) {
        auto* c = s.Create("Container " + productId).AddComponent<ProductObjectContainer>();
        auto product = WebAPI::Instance().api->GetItem(productId);
        c->SetProduct(product);
        c->ProductObject()->_productID = productId;
        c->ProductObject()->_globalProductID = product ? product->GlobalProductId : "";
        hub->SetActiveProductObjectContainer(c);
        return c;
    }
    // Returns a copy, so a list or size taken before a call does not change when the hub opens
    // something later.
    std::vector<std::string> Opened() const { return browser->opened(); }

    SteppedScene s;
    std::shared_ptr<platform::RecordingSystemBrowser> browser = std::make_shared<platform::RecordingSystemBrowser>();
    std::shared_ptr<platform::RecordingHaptics> haptics = std::make_shared<platform::RecordingHaptics>();
    TilkController* hub = nullptr;
    RecordingTealium recording;
    RecordingTealium* tealium = nullptr;
    FavoriteMenu* favorites = nullptr;
    engine::GameObject* filled = nullptr;
    engine::GameObject* empty = nullptr;
};

// The market after "a1:" is the country part of the locale in lower case, so "de-CH" gives "ch".
// Only the query value is encoded, ":" as %3A and "|" as %7C. The product page gets a "/" before
// "?", while an address passed in is kept as written, and one that already has a query is
// continued with "&".
TEST_F(ShopLinkTest, TheLinkGoesToTheShopPageWithTheMarketsTrackingQueryEncoded) {
    // The fixed fields between "a1:" and "a8:", encoded.
    const std::string fields = "%7Ca2%3Adpp%7Ca3%3Atilk%7Ca4%3AprodView%7Ca5%3Aandroid%7Ca8%3A";
    struct Case {
        std::string locale, url, expected;
    };
    // An empty url means the active product's own shop page, and "a8:" then carries the product
    // number. In the fourth case the last eight characters are "b|cd&e=f", encoded as
    // "b%7Ccd%26e%3Df"; the fifth takes "le/q?x=1" and so includes part of the host name.
    const Case cases[] = {
        {"en-us", "", "https://shop.example/p/kivo/?icid=a1%3Aus" + fields + "10345678"},
        {"de-CH", "", "https://shop.example/p/kivo/?icid=a1%3Ach" + fields + "10345678"},
        // The room's product list hands in the 3D-bundle address: the link still goes to the shop page.
        {"en-us", "https://cdn.example/bundles/kivo-10345678.bundle",
         "https://shop.example/p/kivo/?icid=a1%3Aus" + fields + "10345678"},
        // Any other address: "a8:" carries its last eight characters, whatever they are.
        {"en-us", "https://shop.example/x/ab|cd&e=f",
         "https://shop.example/x/ab|cd&e=f?icid=a1%3Aus" + fields + "b%7Ccd%26e%3Df"},
        {"en-us", "https://shop.example/q?x=1", "https://shop.example/q?x=1&icid=a1%3Aus" + fields + "le%2Fq%3Fx%3D1"},
    };
    Place("10345678");
    for (const auto& c : cases) {
        hub->SetLocale(c.locale);
        // The browser's record grows over all cases. Checking for exactly one more entry makes
        // sure that back() belongs to this case and not to the one before.
        size_t before = Opened().size();
        hub->OpenShop(c.url);
        ASSERT_EQ(Opened().size(), before + 1) << c.locale << " " << c.url;
        EXPECT_EQ(Opened().back(), c.expected) << c.locale << " " << c.url;
    }
}

// The id "a&b=c" must arrive as "a%26b%3Dc". A raw "&" would end the icid value early and turn
// "b=c" into a parameter of its own.
TEST_F(ShopLinkTest, WhatTheProductNumberCarriesCannotChangeTheQuery) {
    Place("a&b=c");
    hub->OpenShop("");
    ASSERT_EQ(Opened().size(), 1u);
    EXPECT_EQ(Opened()[0].find('&'), std::string::npos) << Opened()[0];
    EXPECT_NE(Opened()[0].find("a8%3Aa%26b%3Dc"), std::string::npos) << Opened()[0];
}

// The event names the product by its global id, "g1", not by the number used in the link. Its
// exit_link is built from the plain shop address, without the tracking query that the browser
// gets.
TEST_F(ShopLinkTest, OpeningTheLinkSendsTheExitLinkToAnalytics) {
    Place("10345678");
    hub->OpenShop("");
    ASSERT_EQ(tealium->events.size(), 1u);
    const Tracked& e = tealium->events[0];
    EXPECT_EQ(e.contentEvent, "link_clicked");
    EXPECT_EQ(e.productId, "g1");
    EXPECT_EQ(e.contentData.at("exit_link"), TealiumInitializer::GetUrlInfo("https://shop.example/p/kivo", "g1"));
}

// The first call has to come before any Place(), since that sets the active product for the rest
// of the test. The file address is refused even though it is passed in directly, and a refused
// link sends no analytics event either.
TEST_F(ShopLinkTest, NothingOpensWithoutAProductOrAWebAddress) {
    hub->OpenShop("");  // no active product
    Place("p3");        // its shop address is not a web address
    hub->OpenShop("");
    hub->OpenShop("file:///etc/passwd");
    Place("p4");  // no shop address at all
    hub->OpenShop("");
    EXPECT_TRUE(Opened().empty());
    EXPECT_TRUE(tealium->events.empty());
}

// With a product placed, the argument plays no part: "ignored" does not become a favourite, and an
// empty text still toggles the placed product. Favouriting switches the hearts within the call and
// gives one light impact. For the removal the test steps a frame and calls SetFavoriteButton
// before it looks at the hearts.
TEST_F(ShopLinkTest, TheHeartOfAPlacedProductFavoritesAndUnfavoritesWithoutAsking) {
    Place("10345678");
    hub->ToggleFavorite("ignored");
    EXPECT_TRUE(favorites->IsFavorite("10345678"));
    EXPECT_FALSE(favorites->IsFavorite("ignored"));
    EXPECT_TRUE(filled->activeSelf());
    EXPECT_FALSE(empty->activeSelf());
    ASSERT_EQ(tealium->events.size(), 1u);
    EXPECT_EQ(tealium->events[0].contentEvent, "product_favorited");
    EXPECT_EQ(tealium->events[0].productId, "g1");
    EXPECT_EQ(haptics->impacts(), (std::vector<platform::HapticImpact>{platform::HapticImpact::Light}));

    hub->ToggleFavorite("");
    s.StepFrames(1);
    EXPECT_FALSE(favorites->IsFavorite("10345678"));
    hub->SetFavoriteButton("10345678");
    EXPECT_FALSE(filled->activeSelf());
    EXPECT_TRUE(empty->activeSelf());
    ASSERT_EQ(tealium->events.size(), 2u);
    EXPECT_EQ(tealium->events[1].contentEvent, "product_unfavorited");
    EXPECT_EQ(tealium->events[1].productId, "g1");
}

// Place() is not called, so the id passed in decides. "p4" has no shop address, which does not
// keep it from being a favourite, and analytics still gets its global id "g4".
TEST_F(ShopLinkTest, WithoutAPlacedProductTheHeartActsOnTheGivenProduct) {
    hub->ToggleFavorite("p4");
    EXPECT_TRUE(favorites->IsFavorite("p4"));
    ASSERT_EQ(tealium->events.size(), 1u);
    EXPECT_EQ(tealium->events[0].productId, "g4");
    hub->ToggleFavorite("");  // neither a product nor an id: nothing
    EXPECT_TRUE(favorites->IsFavorite("p4"));
    hub->ToggleFavorite("p4");
    s.StepFrames(1);
    EXPECT_FALSE(favorites->IsFavorite("p4"));
}

// The "#" or "0x" prefix is optional, and a fourth pair of digits is the alpha, so "80" reads as
// 128. Without a full fourth pair alpha is 255: the lone seventh digit of "#FF80001" is dropped. A
// wrong digit in any pair, the alpha included, gives the default colour for the whole text.
TEST(HubColourTest, HexTextsReadAsColoursAndShortOrBrokenOnesGetTheDefault) {
    struct Case {
        const char* text;
        engine::Color32 expected;
    };
    const Case cases[] = {
        {"#FF800080", {255, 128, 0, 128}}, {"FF8000", {255, 128, 0, 255}},   {"0xff8000", {255, 128, 0, 255}},
        {"#FF80001", {255, 128, 0, 255}},  {"#FFF", engine::Color32{}},      {"", engine::Color32{}},
        {"GG8000", engine::Color32{}},     {"#FF8000ZZ", engine::Color32{}},
    };
    for (const auto& c : cases) EXPECT_EQ(TilkController::hexToColor(c.text), c.expected) << c.text;
    // The way back writes neither the prefix nor the alpha, so a half-transparent colour does not
    // survive the round trip.
    EXPECT_EQ(TilkController::colorToHex(TilkController::hexToColor("#FF800080")), "FF8000");
}

}  // namespace
}  // namespace zelto::test
