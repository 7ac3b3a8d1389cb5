/*
 * Exercises the product page of VisualSearch inside a scene assembled by hand, with a scripted
 * local server standing behind the catalogue, the pictures and the retail item service. The
 * fixture serves the catalogue, starts the app, and only then connects the hub, the retail service
 * and the recording browser to the objects its scene builder made. A test typically opens a
 * product by id, lets simulated time pass with Settle or Advance, and reads the widgets, the state
 * machine, the recorded openings or the server's request counts. The retail service and the
 * browser are process-wide, so teardown puts them back.
 */
#include "visualsearch/VisualSearch.h"

#include "browse/SearchBehaviour.h"
#include "catalogue/ApiEcommerce.h"
#include "catalogue/ApiV2.h"
#include "catalogue/WebAPI.h"
#include "core/AnimationAndSound.h"
#include "core/FiniteStateMachine.h"
#include "core/PressHandler.h"
#include "core/ScrollRectSnap.h"
#include "core/TilkController.h"
#include "engagement/TealiumInitializer.h"
#include "engine/Time.h"
#include "engine/Tween.h"
#include "platform/SystemBrowser.h"
#include "tests/catalogue/LoadFixture.h"
#include "ui/Button.h"
#include "ui/CanvasGroup.h"
#include "ui/Image.h"
#include "ui/InputField.h"
#include "ui/RawImage.h"
#include "ui/RectTransform.h"
#include "ui/ScrollRect.h"
#include "ui/Text.h"
#include "visualsearch/BottomPanelScroll.h"
#include "visualsearch/ExtraInformation.h"
#include "visualsearch/RelatedProductBehaviour.h"
#include "engine/Instantiate.h"
#include "engine/Texture2D.h"
#include "visualsearch/VSMultiImageSlider.h"
#include "visualsearch/VSProductView.h"
#include "visualsearch/VSProductsView.h"
#include "visualsearch/VisualSearchAPI.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace zelto {
namespace {

using test::ScriptedAnswer;

// Empty states that give the machine somewhere to be other than the product page. The tests leave
// to them by object name, and Current() reports that same name.
class DetailStartPage : public State {
    ENGINE_COMPONENT(DetailStartPage)
};
class DetailListPage : public State {
    ENGINE_COMPONENT(DetailListPage)
};

// Bound to the ns2 prefix on the root element only. The elements passed to ItemXml carry no prefix
// and so, by the XML rules, belong to no namespace.
const std::string kItemNs = "example.org/cem/qorb/RetailItemCommunicationService/2.0/";

// Wraps item elements in the envelope of a retail answer; content goes in unescaped, so it has to
// be well-formed XML already.
std::string ItemXml(const std::string& content) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<ns2:RetailItemComm xmlns:ns2=\"" + kItemNs +
           "\">" + content + "</ns2:RetailItemComm>";
}

// p1 has a model and a shop link; p2 has none and three pictures; p3's shop text is no web address.
std::string Catalogue(const std::string& images) {
    // The images text is spliced between the brackets of p2's ImageUrls, so it must be
    // comma-separated JSON objects with no trailing comma. The lower-case "shelf" and the trailing
    // space in "white " are deliberate input: the page is expected to show "Shelf" and "White".
    // Only p1 and p2 carry a ProductType and a ProductKeyId.
    return R"({"CatalogueType":"FULL","Categories":[{"CategoryId":1,"CategoryName":"Living"}],"Products":[)"
           R"({"ProductId":"p1","ProductKeyId":"12345678","GlobalProductId":"g1","ProductType":"ART",)"
           R"("ProductName":"Luna","ProductTypeName":"shelf","ValidDesignText":"white ","DisplayPrice":"$10",)"
           R"("ShopUrl":"https://shop.test/p1","CategoryIdList":[1],"LatestAsset":{"Version":1,"Url":"p1.glb"}},)"
           R"({"ProductId":"p2","ProductKeyId":"22345678","GlobalProductId":"g2","ProductType":"ART",)"
           R"("ProductName":"Sola","CategoryIdList":[1],"ImageUrls":[)" +
           images +
           R"(]},)"
           R"({"ProductId":"p3","GlobalProductId":"g3","ProductName":"Odd","ShopUrl":"file:///etc/hosts",)"
           R"("CategoryIdList":[1]}]})";
}

// Every test starts with the catalogue loaded, the start page current and no product opened. The
// scene objects are made by Build, which runs while the app starts, so the pointers below are
// usable only once SetUp has got past Start().
class ProductDetailViewTest : public test::LoadFixture {
protected:
    // The order matters: server answers and the scene hook must be in place before Start(), while
    // the hub, the machine and the service swap depend on what the start produces.
    void SetUp() override {
        Market("en-us").BaseUrl = server.Url("/markets/en-us");
        std::string images;
        // Produces one object per picture with the comma placed before the second and third, so i
        // = 1 gives {"SortNr":1,"Url":".../img/1.png"} and the joined text fits straight into a
        // JSON array.
        for (int i = 1; i <= 3; ++i)
            images += std::string(i > 1 ? "," : "") + R"({"SortNr":)" + std::to_string(i) + R"(,"Url":")" +
                      server.Url("/img/" + std::to_string(i) + ".png") + "\"}";
        ServeCatalogue("en-us", Catalogue(images));
        // The marker <article number> inside the first text is what the page replaces with the
        // formatted number; the second text is appended below it in grey.
        ServeTranslation("en-us", test::TranslationFile({{"extra_details_article", "Article <article number>"},
                                                         {"extra_details_price_information", "Prices may vary"}}));
        // Registered before Start() so that Build contributes its objects to the scene being
        // loaded; machine and vs are null until it has run.
        extraScene = [this](engine::Scene& scene) { Build(scene); };
        Start();
        ASSERT_TRUE(RunUntilEvent("second")) << logs.Dump();
        hub = Hub();
        hub->FSM = machine;
        hub->SetECommerceSwitch(true);
        // Kept because WebAPI::Instance() outlives the test; TearDown hands this service back so
        // the next test doesn't talk to a server that has gone.
        previousRetail = WebAPI::Instance().apie;
        // Two base addresses are configured, and the item requests are expected under the second,
        // which is why ItemPath begins with /test.
        WebAPI::Instance().apie = std::make_shared<ApiEcommerce>(
            RetailServiceSettings{server.Url("/prod"), server.Url("/test"), "example.org", "C", "K"});
        browser = std::make_shared<platform::RecordingSystemBrowser>();
        platform::SystemBrowser::Install(browser);
        // Both known items answer 404 by default, so an opening gets no extra information unless
        // the test scripts its own answer for that path. A later Answer for the same path takes
        // the place of this one.
        server.Answer(ItemPath("g1"), ScriptedAnswer::Status(404, "none"));
        server.Answer(ItemPath("g2"), ScriptedAnswer::Status(404, "none"));
        Settle(0.1);
    }
    // Undoes the two process-wide replacements made in SetUp: the recording browser and the retail
    // service.
    void TearDown() override {
        platform::SystemBrowser::Install(nullptr);
        WebAPI::Instance().apie = previousRetail;
    }

    // Path of one item request, made from the market's country and language, then the product type
    // and the global id. For p1, type ART and id g1 end in us/en/catalog/items/ART,g1.
    static std::string ItemPath(const std::string& id) { return "/test/retail/qorb/us/en/catalog/items/ART," + id; }

    // Makes an object with a RectTransform, under parent if one is given, and returns the
    // component added to it. The object can be reached again through the component's gameObject().
    template <class C>
    C* Add(engine::Scene& scene, const std::string& name, engine::GameObject* parent = nullptr) {
        auto& go = scene.CreateGameObject<ui::RectTransform>(name, parent ? &parent->transform() : nullptr);
        return go.template AddComponent<C>();
    }
    // Both moves take 0.1 s, so the Settle(0.3) used before the bar checks outlasts a move out
    // followed by a move in.
    AnimationAndSound* Bar(engine::Scene& scene, const std::string& name) {
        auto* anim = Add<AnimationAndSound>(scene, name);
        anim->Animate = true;
        anim->MoveInTime = anim->MoveOutTime = 0.1f;
        return anim;
    }

    // Assembles the widgets the page reads, in place of a designed scene. References are assigned
    // directly to the fields, so a field the page needs has to be filled here or in the test
    // itself, as Aas and ScrollViewFull are.
    void Build(engine::Scene& scene) {
        auto& fsm = scene.CreateGameObject("FSM");
        machine = fsm.AddComponent<FiniteStateMachine>();
        // StartState is set before the machine runs, so the first Current() is the start page and
        // not an empty name.
        machine->StartState =
            scene.CreateGameObject("DetailStartPage", &fsm.transform()).AddComponent<DetailStartPage>();
        scene.CreateGameObject("DetailListPage", &fsm.transform()).AddComponent<DetailListPage>();
        scene.CreateGameObject("VSProductsView", &fsm.transform()).AddComponent<VSProductsView>();
        scene.CreateGameObject("VSProductView", &fsm.transform()).AddComponent<VSProductView>();

        // The text search has a state machine of its own, separate from the page machine above. It
        // needs FsmSearchEnter among its states because going back from a page opened by text
        // search must land there.
        search = scene.CreateGameObject("SearchBehaviour").AddComponent<SearchBehaviour>();
        search->searchInputField = scene.CreateGameObject("Search Input").AddComponent<ui::InputField>();
        auto& suggestions = scene.CreateGameObject<ui::RectTransform>("Suggestions");
        suggestions.AddComponent<ui::CanvasGroup>();
        search->SearchSuggestionsHolder = static_cast<ui::RectTransform*>(&suggestions.transform());
        search->_placeholderNothingFound = &scene.CreateGameObject("Nothing Found");
        auto& searchMachine = scene.CreateGameObject("FsmSearch");
        search->FsmSearch = searchMachine.AddComponent<FiniteStateMachine>();
        search->FsmSearch->StartState =
            scene.CreateGameObject("FsmSearchEmpty", &searchMachine.transform()).AddComponent<FsmSearchEmpty>();
        scene.CreateGameObject("FsmSearchEnter", &searchMachine.transform()).AddComponent<FsmSearchEnter>();

        auto& vsObject = scene.CreateGameObject<ui::RectTransform>("VisualSearch");
        vs = vsObject.AddComponent<VisualSearch>();
        vs->_backButton = Add<ui::Button>(scene, "Back");
        vs->_placeInAR = Add<ui::Button>(scene, "Place");
        vs->_arButtonAnimation = Bar(scene, "Place Bar");
        vs->_cartButtonAnimation = Bar(scene, "Cart Bar");
        // Walks over the addresses of the eight fixture pointers, so each one receives its own
        // Text. This has to come before the assignments below, which copy those pointers into the
        // page.
        for (auto** text : {&name, &price, &type, &color, &quantity, &article, &description, &keyFeatures})
            *text = Add<ui::Text>(scene, "Text");
        vs->_prodName = name;
        vs->_prodPrice = price;
        vs->_prodType = type;
        vs->_prodColor = color;
        vs->_quantity = quantity;
        vs->_prodId = article;
        vs->_prodDescription = description;
        vs->_prodKeyFeatures = keyFeatures;
        vs->_prodKeyFeaturesHeader = &scene.CreateGameObject("Key Features Header");
        vs->_quantityContainer = &scene.CreateGameObject("Quantity");
        vs->uhm = &scene.CreateGameObject("Uhm");
        vs->_aboutThisProduct = &scene.CreateGameObject("About");
        vs->_relatedProductObject = &scene.CreateGameObject("Related");
        vs->_relatedProductParent = &scene.CreateGameObject("Related Parent").transform();
        // Template for the related products: the page makes copies of it under Related Parent, one
        // per related item it can find in the catalogue.
        auto* tile = Add<RelatedProductBehaviour>(scene, "Related Tile");
        tile->gameObject().AddComponent<ui::Button>();
        tile->_thumbnail = Add<ui::RawImage>(scene, "Related Thumbnail", &tile->gameObject());
        tile->_loader = &scene.CreateGameObject("Related Loader", &tile->transform());
        tile->_reload = &scene.CreateGameObject("Related Reload", &tile->transform());
        // Bound by target and method name instead of a lambda, so that a copy made by Instantiate
        // can have its reload button act on the copy. The tile test taps the button of such a
        // copy.
        tile->_reload->AddComponent<ui::Button>()->onClick.AddPersistentListener(*tile, "LoadThumbnail");
        // Kept inactive so that the template itself neither shows nor loads; a copy starts
        // inactive too and has to be switched on.
        tile->gameObject().SetActive(false);
        vs->_relatedProductTemplate = &tile->gameObject();
        auto* overlay = Add<ui::Image>(scene, "Favorite Overlay");
        vs->_favoriteOverlay = &overlay->gameObject();
        vs->_favoriteAnim = &scene.CreateGameObject("Favorite Anim");
        vs->FavoriteImage = Add<ui::Image>(scene, "Favorite");
        vs->FavoriteImage->gameObject().AddComponent<PressHandler>();
        vs->_confirmBlur = Add<ui::CanvasGroup>(scene, "Confirm Blur");
        vs->_confirmBlur->alpha = 0;

        auto* slider = Add<VSMultiImageSlider>(scene, "Slider", &vsObject);
        vs->Slider = slider;
        slider->Content = &scene.CreateGameObject<ui::RectTransform>("Content", &slider->transform());
        slider->Container = slider->gameObject().AddComponent<ScrollRectSnap>();
        // Template for one slider picture. Like the tile it stays inactive and serves only to be
        // copied, once per picture address of the product.
        auto* picture = Add<VSProductImage>(scene, "Picture");
        picture->raw = picture->gameObject().AddComponent<ui::RawImage>();
        picture->gameObject().SetActive(false);
        slider->_imageTemplate = picture;
        dots = &scene.CreateGameObject<ui::RectTransform>("Dots").transform();
        // Fill sits among the dots from the start and must end up behind them: with three pictures
        // the parent has four children, and Fill is the one at index 3.
        scene.CreateGameObject<ui::RectTransform>("Fill", dots);
        slider->_dotParent = dots;
        slider->_dotTemplate = &scene.CreateGameObject<ui::RectTransform>("Dot");
        slider->_dotTemplate->SetActive(false);
        auto& root = scene.CreateGameObject<ui::RectTransform>("Page Root");
        // The page's off-screen positions follow from this size: 750 to the right when it slides
        // in sideways, 1334 downwards when it rises.
        static_cast<ui::RectTransform&>(root.transform()).SetSizeDelta({750, 1334});
        auto* pageAnim = Add<AnimationAndSound>(scene, "Page", &root);
        pageAnim->Animate = true;
        pageAnim->MoveInTime = pageAnim->MoveOutTime = 0.1f;
        vs->_vsProductViewAnim = pageAnim;
        vs->_vsProductView = &pageAnim->gameObject();
        half = &scene.CreateGameObject("Half Drawer Grid");
        // Starts hidden, so an opening slides in from the right unless a test switches the half
        // drawer on first.
        half->SetActive(false);
        vs->ScrollViewHalf = half;
        card = Add<BottomPanelScroll>(scene, "Card");
        card->_scrollMain = Add<ui::ScrollRect>(scene, "Outer");
        card->_scrollSub = Add<ui::ScrollRect>(scene, "Inner");
        vs->_bottomPanelScroll = card;
        // Records each opening as the product id, with " S" added for the scrollable form: p1
        // gives "p1" or "p1 S". An opening that is refused leaves no entry, which the tests use as
        // evidence.
        opened = VisualSearch::OnProductViewOpened.Subscribe([this](const ProductModel& p, bool scrollable) {
            openings.push_back(p.ProductId + (scrollable ? " S" : ""));
        });
    }

    // Yields an empty name while the machine has no current state, so comparisons fail plainly
    // instead of dereferencing null.
    std::string Current() const { return machine->CurrentState ? machine->CurrentState->gameObject().name() : ""; }
    bool PlaceBarIn() const { return vs->_arButtonAnimation->IsIn(); }
    bool CartBarIn() const { return vs->_cartButtonAnimation->IsIn(); }

    // Plain pointers into the scene and the hub: the fixture only looks through them and doesn't
    // delete what they point to.
    TilkController* hub = nullptr;
    FiniteStateMachine* machine = nullptr;
    SearchBehaviour* search = nullptr;
    VisualSearch* vs = nullptr;
    ui::Text *name = nullptr, *price = nullptr, *type = nullptr, *color = nullptr, *quantity = nullptr,
             *article = nullptr, *description = nullptr, *keyFeatures = nullptr;
    engine::Transform* dots = nullptr;
    engine::GameObject* half = nullptr;
    BottomPanelScroll* card = nullptr;
    std::shared_ptr<ApiEcommerce> previousRetail;
    std::shared_ptr<platform::RecordingSystemBrowser> browser;
    // Connection to a static event whose callback captures this fixture, kept as a member because
    // openings can be raised at any time during the test.
    engine::Connection opened;
    std::vector<std::string> openings;
};

// p2 has no LatestAsset, so there is nothing to place. The place bar still comes in because
// shopping is switched on, but its button gets no click action. The three ImageUrls entries must
// become three slider items.
TEST_F(ProductDetailViewTest, AProductWithoutAModelInAShoppingMarketOpensWithAnIdlePlaceButtonAndItsPictures) {
    vs->OpenProductView("p2", nullptr, false, false);
    Settle(0.3);
    EXPECT_EQ(Current(), "VSProductView");
    EXPECT_EQ(openings, std::vector<std::string>{"p2"});
    EXPECT_EQ(name->text, "Sola");
    EXPECT_EQ(quantity->text, "1");
    EXPECT_TRUE(vs->_quantityContainer->activeSelf());
    EXPECT_FALSE(vs->uhm->activeSelf());
    EXPECT_TRUE(PlaceBarIn()) << "shopping is on";
    EXPECT_FALSE(CartBarIn());
    EXPECT_EQ(vs->_placeInAR->onClick.Count(), 0u);

    auto* content = vs->Slider->Content.get();
    EXPECT_EQ(content->transform().childCount(), 3);
    EXPECT_EQ(vs->Slider->Container->_items.size(), 3u);
    ASSERT_EQ(dots->childCount(), 4);
    EXPECT_EQ(dots->GetChild(3)->gameObject().name(), "Fill");
    // Waiting for the last picture shows that every copy starts its own download, not only the one
    // in view.
    ASSERT_TRUE(RunUntil([&] { return server.Requests("/img/3.png").size() == 1; }));

    // The second number is the vertical scroll position, where 1 is the top of the page; there the
    // cart bar takes the place bar's position.
    vs->OnExtendedProductInfoScroll({0, 1});
    Settle(0.3);
    EXPECT_TRUE(CartBarIn());
    EXPECT_FALSE(PlaceBarIn());

    // A second opening builds the slider anew rather than adding to it.
    vs->OpenProductView("p2", nullptr, false, false);
    // Read straight after the call, before a frame runs: opening refills the retry budget even
    // when the same product is opened again.
    EXPECT_EQ(vs->maxRetries, VisualSearch::kExtraDataRetries);
    Engine().StepFrames(1);
    EXPECT_EQ(vs->Slider->Container->_items.size(), 3u);
    EXPECT_EQ(dots->childCount(), 4);
}

// Traces the bar choice for p1. Position 1 shows the cart bar, 0.95 brings back the place bar, and
// exactly 0.9 leaves things as they are. In the scrollable form 0.95 must not bring the place bar
// back.
TEST_F(ProductDetailViewTest, AModelledProductPlacesFromThePageAndSwapsItsBarsByScrollPosition) {
    vs->OpenProductView("p1", nullptr, false, false);
    Settle(0.3);
    EXPECT_TRUE(vs->uhm->activeSelf());
    EXPECT_EQ(vs->_placeInAR->onClick.Count(), 2u);
    EXPECT_EQ(color->text, "White");
    EXPECT_EQ(type->text, "Shelf");
    EXPECT_EQ(vs->FavoriteImage->GetComponent<PressHandler>()->sender.get(), vs);
    // Opening reports the top of the page, which shows the add-to-bag bar; near the top the place bar returns.
    EXPECT_TRUE(CartBarIn());
    vs->OnExtendedProductInfoScroll({0, 0.95f});
    Settle(0.3);
    EXPECT_TRUE(PlaceBarIn());
    EXPECT_FALSE(CartBarIn());
    vs->OnExtendedProductInfoScroll({0, 0.9f});  // exactly 0.9 changes nothing
    EXPECT_FALSE(vs->_showCartButton);

    // The scrollable form always shows the add-to-bag bar.
    vs->OpenProductView("p1", nullptr, true, false);
    Settle(0.3);
    EXPECT_EQ(openings.back(), "p1 S");
    EXPECT_TRUE(CartBarIn());
    vs->OnExtendedProductInfoScroll({0, 0.95f});
    EXPECT_TRUE(vs->_showCartButton);

    // An id the catalogue doesn't hold is refused before anything changes: no opening is announced
    // and the product on show stays p1.
    size_t before = openings.size();
    vs->OpenProductView("missing", nullptr, false, false);
    EXPECT_EQ(openings.size(), before);
    EXPECT_EQ(vs->CurrentlyPreviewedProduct->ProductId, "p1");
}

// The list page is made current first so that going back has a page to return to other than the
// start page. One press of the back button has to move two machines: the page machine to the list,
// and the search machine to its entry state.
TEST_F(ProductDetailViewTest, BackFromAPageOpenedFromTheTextSearchReturnsBothMachines) {
    machine->SwitchState("DetailListPage");
    Settle(0.1);
    vs->GotHereFromSearch = true;
    vs->OpenProductView("p1", nullptr, false, false);
    Settle(0.1);
    ASSERT_EQ(Current(), "VSProductView");
    vs->_backButton->onClick.Raise();
    Settle(0.1);
    EXPECT_EQ(Current(), "DetailListPage");
    EXPECT_TRUE(search->FsmSearch->IsCurrentState("FsmSearchEnter"));
    EXPECT_EQ(vs->_backButton->onClick.Count(), 0u) << "leaving drops the page's back actions";
}

// Leaves by switching the state directly, not by the back button, so the return to the half drawer
// must hang on leaving the page itself. The panel moves out, the full grid is hidden and the half
// grid shown.
TEST_F(ProductDetailViewTest, LeavingAPageOpenedFromTheFullResultsReturnsTheResultsToTheirHalfDrawer) {
    engine::Scene& scene = vs->gameObject().scene();
    vs->Aas = Bar(scene, "VS Panel");
    auto& full = scene.CreateGameObject("Full Grid");
    vs->ScrollViewFull = &full;
    // Set before the opening, as a caller coming from the visual search results would; both grids
    // exist by then, the full one shown and the half one hidden.
    vs->GotHereFromVS = true;
    vs->OpenProductView("p1", nullptr, false, false);
    Settle(0.3);
    ASSERT_EQ(Current(), "VSProductView");
    machine->SwitchState("DetailStartPage");
    Settle(0.3);
    EXPECT_FALSE(vs->Aas->IsIn());
    EXPECT_FALSE(full.activeSelf());
    EXPECT_TRUE(half->activeSelf());
}

// Three cases end in no browser call or a decorated one: with no product the call does nothing, a
// file: address is refused, and an https address opens with campaign parameters appended.
TEST_F(ProductDetailViewTest, TheShopLinkOpensOnlyWebAddressesWithTheCampaignParameters) {
    vs->OpenShop();  // nothing on show
    vs->OpenProductView("p3", nullptr, false, false);
    vs->OpenShop();
    // Checked after both earlier calls, so an empty list covers the case without a product as well
    // as p3's file: address.
    EXPECT_TRUE(browser->opened().empty());
    vs->OpenProductView("p1", nullptr, false, false);
    vs->OpenShop();
    ASSERT_EQ(browser->opened().size(), 1u);
    EXPECT_EQ(browser->opened()[0], TealiumInitializer::GetUrlInfo("https://shop.test/p1", "g1"));
    EXPECT_TRUE(browser->opened()[0].starts_with("https://shop.test/p1?utm_"));

    // Reached through visual search, the shop link is also reported to the service as "click-external".
    Api().Settings()->VisualSearchURL = server.Url("/vs/");
    // Set by hand because no find has run in this test, and tracking is sent only while the client
    // counts as connected.
    Api().VSApi()._connected = true;
    // A shared pointer to the model on show, so the fields written here are the ones OpenShop
    // reads. The report carries id ("s-1") as product_id, not the catalogue's ProductId "p1".
    auto product = vs->CurrentlyPreviewedProduct;
    product->query_id = "q-1";
    product->id = "s-1";
    product->PositionInVisualSearch = 4;
    vs->GotHereFromVS = true;
    vs->OpenShop();
    ASSERT_TRUE(RunUntil([&] { return RequestCount("/vs/track") == 1; }));
    EXPECT_EQ(server.Requests("/vs/track")[0].body,
              "query_id=q-1&product_id=s-1&action=click-external&product_display_index=4&corpus=en-us");
    Api().VSApi()._connected = false;
}

// The whole trimmed text must be a number: " 3 " reads as 3, but "4x" isn't cut to 4 nor "2.5" to
// 2; those, like empty text, fall back to 1.
TEST_F(ProductDetailViewTest, TheQuantityTextReadsAsAWholeNumberOrOne) {
    for (auto [text, expected] : std::vector<std::pair<std::string, int>>{
             {"", 1}, {"  ", 1}, {" 3 ", 3}, {"12", 12}, {"2.5", 1}, {"abc", 1}, {"4x", 1}})
        EXPECT_EQ((quantity->SetText(text), vs->quantity()), expected) << '"' << text << '"';
}

// The two steps bracket the 0.75 s fade: after 0.65 s alpha is still below 1, and after 0.65 +
// 0.15 = 0.80 s it has reached it. While covering, the group also catches touches.
TEST_F(ProductDetailViewTest, TheConfirmationCoverFadesOverThreeQuartersOfASecond) {
    vs->ToggleConfirmBlur(true, true);
    EXPECT_TRUE(vs->_confirmBlur->gameObject().activeSelf());
    EXPECT_TRUE(vs->_confirmBlur->blocksRaycasts);
    Engine().Advance(0.65);
    EXPECT_LT(vs->_confirmBlur->alpha, 1.f) << "still fading after 0.65 s";
    Engine().Advance(0.15);
    EXPECT_FLOAT_EQ(vs->_confirmBlur->alpha, 1.f);
    vs->ToggleConfirmBlur(false, false);
    // The object is deactivated once the fade out has run, so the wait has to be longer than 0.75
    // s before activeSelf is checked.
    Settle(0.9);
    EXPECT_FLOAT_EQ(vs->_confirmBlur->alpha, 0.f);
    EXPECT_FALSE(vs->_confirmBlur->gameObject().activeSelf());
}

// p1 isn't a favourite at first, so the overlay starts hidden. Toggling switches the overlay and
// the animation object together in both directions.
TEST_F(ProductDetailViewTest, TheFavouriteMarkFollowsTheFavouritesAndItsToggle) {
    vs->OpenProductView("p1", nullptr, false, false);
    EXPECT_FALSE(vs->_favoriteOverlay->activeSelf());
    vs->ToggleFavoriteIcon();
    EXPECT_TRUE(vs->_favoriteOverlay->activeSelf());
    EXPECT_TRUE(vs->_favoriteAnim->activeSelf());
    vs->ToggleFavoriteIcon();
    EXPECT_FALSE(vs->_favoriteOverlay->activeSelf());
    EXPECT_FALSE(vs->_favoriteAnim->activeSelf());
}

// The answer lists benefit A with SortNo 2 before B with SortNo 1, so the page must sort: the
// description becomes B and the key features read B, then A. Of the two related ids only g2 is in
// the catalogue; g404 is skipped, which leaves one tile.
TEST_F(ProductDetailViewTest, TheExtraInformationFillsThePageWithItsSectionsAndRelatedTiles) {
    server.Answer(
        ItemPath("g1"),
        ScriptedAnswer::Status(200, ItemXml("<ItemNo>123.456.78</ItemNo><ProductName>LUNA</ProductName>"
                                            "<ProductTypeName>shelf unit</ProductTypeName>"
                                            "<RetailItemCustomerBenefitList>"
                                            "<RetailItemCustomerBenefit><CustomerBenefitText>A</CustomerBenefitText>"
                                            "<SortNo>2</SortNo></RetailItemCustomerBenefit>"
                                            "<RetailItemCustomerBenefit><CustomerBenefitText>B</CustomerBenefitText>"
                                            "<SortNo>1</SortNo></RetailItemCustomerBenefit>"
                                            "</RetailItemCustomerBenefitList>"
                                            "<CatalogElementRelationList><CatalogElementRelation>"
                                            "<CatalogElementId>g2</CatalogElementId></CatalogElementRelation>"
                                            "<CatalogElementRelation><CatalogElementId>g404</CatalogElementId>"
                                            "</CatalogElementRelation></CatalogElementRelationList>")));
    std::vector<int> filled;
    auto c = VisualSearch::OnExtraInformationFilled.Subscribe(
        [&](const ProductModel&, const ExtraInformation&, int tiles) { filled.push_back(tiles); });
    vs->OpenProductView("p1", nullptr, false, false);
    // No frame has run since the opening, so this text comes from the catalogue alone:
    // ProductKeyId 12345678 grouped as 123.456.78. The About section stays hidden until the retail
    // answer arrives.
    EXPECT_EQ(article->text, "Article 123.456.78\n<color=#979797>Prices may vary</color>");
    EXPECT_FALSE(vs->_aboutThisProduct->activeSelf());
    // The event is raised with the number of tiles made, so waiting for it ensures the sections
    // below are filled before they are read.
    ASSERT_TRUE(RunUntil([&] { return !filled.empty(); })) << logs.Dump();
    EXPECT_EQ(filled, std::vector<int>{1});
    EXPECT_TRUE(vs->_aboutThisProduct->activeSelf());
    EXPECT_EQ(description->text, "B");
    EXPECT_TRUE(keyFeatures->text.find("B\n\nA") != std::string::npos) << keyFeatures->text;
    EXPECT_TRUE(vs->_prodKeyFeaturesHeader->activeSelf());
    // The retail answer's type name replaces the catalogue's "shelf", again with its first letter
    // raised.
    EXPECT_EQ(type->text, "Shelf unit");
    EXPECT_TRUE(vs->_relatedProductObject->activeSelf());
    ASSERT_EQ(vs->_relatedProductParent->childCount(), 1);
    auto* tile = vs->_relatedProductParent->GetChild(0)->gameObject().GetComponent<RelatedProductBehaviour>();
    ASSERT_TRUE(tile && tile->Product);
    EXPECT_EQ(tile->Product->ProductId, "p2");
    // Tapping a tile opens its product on the same page, so the previewed product changes from p1
    // to p2.
    tile->GetComponent<ui::Button>()->onClick.Raise();
    EXPECT_EQ(vs->CurrentlyPreviewedProduct->ProductId, "p2");
}

// Follows one tile through its three pictures of state: loader while the request runs, reload mark
// after a failure, thumbnail after success. Just one of the three is shown at a time. p2's first
// picture, /img/1.png, serves as the thumbnail.
TEST_F(ProductDetailViewTest, ARelatedTileShowsItsLoaderThenTheFailureMarkWhoseTapLoadsThePictureAgain) {
    server.Answer("/img/1.png", ScriptedAnswer::Status(404, "none"));
    auto* tile = vs->_relatedProductTemplate->GetComponent<RelatedProductBehaviour>();
    auto& copy = engine::Instantiate(tile->gameObject(), vs->_relatedProductParent.get());
    // The copy inherits the template's inactive state, so it must be activated before it can load.
    copy.SetActive(true);
    auto* related = copy.GetComponent<RelatedProductBehaviour>();
    Settle(0.1);
    related->SetInformation(Api().GetItem("p2"));
    EXPECT_TRUE(related->_loader->activeSelf());
    EXPECT_FALSE(related->_thumbnail->gameObject().activeSelf());
    ASSERT_TRUE(RunUntil([&] { return related->_reload->activeSelf(); }));
    EXPECT_FALSE(related->_loader->activeSelf());
    EXPECT_FALSE(related->_thumbnail->gameObject().activeSelf());

    // A real 2 by 2 PNG is needed for the second answer, since the body has to decode into a
    // texture before the thumbnail is shown.
    engine::Texture2D picture(2, 2);
    auto png = picture.EncodeToPNG();
    ASSERT_TRUE(png);
    server.Answer("/img/1.png", ScriptedAnswer::Status(200, std::string(png.value().begin(), png.value().end())));
    related->_reload->GetComponent<ui::Button>()->onClick.Raise();
    EXPECT_FALSE(related->_reload->activeSelf());
    EXPECT_TRUE(related->_loader->activeSelf());
    ASSERT_TRUE(RunUntil([&] { return related->_thumbnail->gameObject().activeSelf(); }));
    EXPECT_NE(related->_thumbnail->texture, nullptr);
    EXPECT_FALSE(related->_loader->activeSelf());
}

// One opening leads to eleven requests in all: the first and ten more, about a second apart.
// Leaving the page must cancel whatever is still to come, and a product unknown to the catalogue
// must not use up a try.
TEST_F(ProductDetailViewTest, AFailingRetailServiceIsAskedElevenTimesASecondApartAndLeavingEndsTheRetries) {
    server.Answer(ItemPath("g1"), ScriptedAnswer::Status(500, "down"));
    vs->OpenProductView("p1", nullptr, false, false);
    // The clock holds while a request runs, so the requests, seen from the app, lie 1 s apart.
    ASSERT_TRUE(RunUntil([&] { return RequestCount(ItemPath("g1")) == 2; }));
    // Timed between the second and third requests, so both ends of the measured gap are retries
    // and the work of opening the page isn't counted in it.
    double second = engine::Time::time();
    ASSERT_TRUE(RunUntil([&] { return RequestCount(ItemPath("g1")) == 3; }));
    double gap = engine::Time::time() - second;
    EXPECT_GT(gap, 0.95);
    EXPECT_LT(gap, 1.15);
    ASSERT_TRUE(RunUntil([&] { return RequestCount(ItemPath("g1")) == 11; }, 40));
    // Three seconds is several retry gaps long, so a twelfth request would have shown up by the
    // time of the count.
    Settle(3);
    EXPECT_EQ(RequestCount(ItemPath("g1")), 11u);
    EXPECT_FALSE(vs->_aboutThisProduct->activeSelf());
    EXPECT_FALSE(vs->_relatedProductObject->activeSelf());

    // A new opening starts again; leaving after the third request ends them.
    vs->OpenProductView("p2", nullptr, false, false);
    // g2 still has the 404 from SetUp, so this also shows that a 404 is retried, not only a 500.
    ASSERT_TRUE(RunUntil([&] { return RequestCount(ItemPath("g2")) == 3; }));
    machine->SwitchState("DetailListPage");
    Settle(3);
    EXPECT_EQ(RequestCount(ItemPath("g2")), 3u);

    // A product whose global id the catalogue lacks gets no request at all.
    size_t total = server.Count();
    // Built by hand and set directly, because OpenProductView refuses ids outside the catalogue.
    // The retry budget is refilled first, so the last check can show that the early return took
    // nothing from it.
    auto stranger = std::make_shared<ProductModel>();
    stranger->ProductType = "ART";
    stranger->GlobalProductId = "nowhere";
    vs->CurrentlyPreviewedProduct = stranger;
    vs->maxRetries = VisualSearch::kExtraDataRetries;
    vs->GetExtraData();
    Settle(2);
    EXPECT_EQ(server.Count(), total);
    EXPECT_EQ(vs->maxRetries, VisualSearch::kExtraDataRetries);
}

// The entry side depends on where the page was opened from. Coming from visual search with the
// half drawer showing, it starts one page height below, at y = -1334; otherwise it starts one page
// width to the right, at x = 750. The start position must be set within the call, hence the checks
// before any time passes.
TEST_F(ProductDetailViewTest, ThePageRisesFromTheHalfDrawerAndSlidesInFromTheRightOtherwise) {
    auto* page = vs->_vsProductViewAnim.get();
    vs->OpenProductView("p1", nullptr, false, false);
    EXPECT_EQ(page->OffScreenPosition, glm::vec3(750, 0, 0));
    EXPECT_EQ(page->transform().localPosition(), glm::vec3(750, 0, 0));
    Settle(0.3);
    EXPECT_EQ(page->transform().localPosition(), glm::vec3(0, 0, 0));
    // Leaves the page and lets it move out, so the second opening is a fresh entry and not a
    // change to a page already in place.
    machine->SwitchState("DetailListPage");
    Settle(0.3);

    vs->GotHereFromVS = true;
    half->SetActive(true);
    vs->OpenProductView("p1", nullptr, false, false);
    EXPECT_EQ(page->OffScreenPosition, glm::vec3(0, -1334, 0));
    EXPECT_EQ(page->transform().localPosition(), glm::vec3(0, -1334, 0));
    Settle(0.3);
    EXPECT_EQ(page->transform().localPosition(), glm::vec3(0, 0, 0));
}

// Only one of the two views scrolls at a time, and isOpen tells which. OnChangev1 takes the outer
// position and OnChangev2 the inner one, with 1 at the top and 0 at the end.
TEST_F(ProductDetailViewTest, TheCardHandsScrollingFromTheOuterToTheInnerViewAtTheOuterEnd) {
    auto* outer = card->_scrollMain.get();
    auto* inner = card->_scrollSub.get();
    vs->OpenProductView("p1", nullptr, false, false);  // the card form: the inner view scrolls
    EXPECT_FLOAT_EQ(outer->verticalNormalizedPosition, 0.f);
    EXPECT_FLOAT_EQ(inner->verticalNormalizedPosition, 1.f);
    EXPECT_FALSE(outer->vertical);
    EXPECT_TRUE(inner->vertical);

    vs->OpenProductView("p1", nullptr, true, false);
    EXPECT_TRUE(outer->vertical);
    EXPECT_FALSE(inner->vertical);
    // In the scrollable form the outer view ends up at 0.9 within this time, just short of its
    // top.
    Engine().Advance(0.45);
    EXPECT_NEAR(outer->verticalNormalizedPosition, 0.9f, 1e-4);
    // Two calls are needed because direction comes from comparing positions: 0.9 and then 0.5 is a
    // move down. Reaching 0 is what opens the card, so 0.5 must change nothing.
    card->OnChangev1(0.9f);
    card->OnChangev1(0.5f);  // down, not yet at the end: the inner view stays locked
    EXPECT_FALSE(inner->vertical);
    EXPECT_FALSE(card->isOpen);
    // A stray inner movement to 0.7 is put back to 1, so the card's content starts at its top when
    // it is opened.
    card->OnChangev2(0.7f);
    EXPECT_FLOAT_EQ(inner->verticalNormalizedPosition, 1.f) << "held while the card is closed";
    card->OnChangev1(0.f);
    EXPECT_TRUE(inner->vertical);
    EXPECT_TRUE(card->isOpen);
    card->OnChangev2(0.4f);
    EXPECT_TRUE(inner->vertical);
    card->OnChangev2(1.01f);  // pulled past its top: back to the outer page
    EXPECT_FALSE(inner->vertical);
    EXPECT_FLOAT_EQ(inner->verticalNormalizedPosition, 1.f);
    EXPECT_FALSE(card->isOpen);
}

// The answer is held back for 300 ms so that the object is switched off while the request is still
// running; disabling must clear the loader at once.
TEST_F(ProductDetailViewTest, APictureDropsItsRequestWhenItIsDisabled) {
    ScriptedAnswer late = ScriptedAnswer::Status(200, "late");
    late.delay = std::chrono::milliseconds(300);
    server.Answer("/img/late.png", late);
    auto& go = Engine().scene().CreateGameObject("Late Picture");
    auto* picture = go.AddComponent<VSProductImage>();
    picture->raw = go.AddComponent<ui::RawImage>();
    Engine().StepFrames(1);
    picture->Create(server.Url("/img/late.png"));
    ASSERT_NE(picture->loader, nullptr);
    go.SetActive(false);
    EXPECT_EQ(picture->loader, nullptr);
    // Waits beyond the 300 ms delay, so an answer that was still being listened for would have
    // come in by now.
    Settle(0.5);
    EXPECT_EQ(picture->raw->texture, nullptr);
}

}  // namespace
}  // namespace zelto
