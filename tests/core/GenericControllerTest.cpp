/*
 * Sends button paths over the App bus and checks how GenericController routes them. SetUp builds a
 * hub whose main machine holds recording views, a second machine for multi-user views, and small
 * forms of the bag, search, visual search, rooms and settings. Notify delivers one path and steps
 * a frame; the test then reads the current view, the Visits trail or the state of the subsystem
 * concerned. Each test gets a new scene, but Visits and the installed haptics live outside it and
 * are reset by the fixture.
 */
#include "ar/RoomController.h"
#include "ar/ScanningController.h"
#include "browse/Browse.h"
#include "browse/FocusOnItem.h"
#include "browse/ProductMenu.h"
#include "browse/SearchBehaviour.h"
#include "catalogue/ApiV2.h"
#include "catalogue/ProductModel.h"
#include "catalogue/ProductStore.h"
#include "catalogue/WebAPI.h"
#include "core/App.h"
#include "core/GenericController.h"
#include "core/PressManager.h"
#include "core/TilkController.h"
#include "engagement/ChatController.h"
#include "engagement/PrivacyPolicy.h"
#include "engagement/Settings.h"
#include "engine/PlayerPrefs.h"
#include "multiuser/MultizeltoCloudAnchorUIController.h"
#include "multiuser/RudavadOvuvivurAdaptor.h"
#include "multiuser/Signaling.h"
#include "placement/ExternalAssetController.h"
#include "placement/ProductObjectContainer.h"
#include "platform/Haptics.h"
#include "roomdesign/SmartSuggestionsController.h"
#include "shop/ShoppingBag.h"
#include "tests/support/LogCapture.h"
#include "tests/support/SteppedScene.h"
#include "ui/CanvasGroup.h"
#include "ui/Image.h"
#include "ui/InputField.h"
#include "ui/RectTransform.h"
#include "visualsearch/VisualSearch.h"

#include "ui/Text.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace zelto::test {
namespace {

// Every view the controller switches to, as a stand-in that records its entries and exits.
std::vector<std::string>& Visits() {
    // Created at first use and alive for the whole run, so entries would pass from one test to the
    // next if SetUp did not clear it.
    static std::vector<std::string> visits;
    return visits;
}

// Defines a state class whose name is also its log text: RECORDING_VIEW(MenuView) records
// "+MenuView" and "-MenuView". The entry is written after the base Enter and the exit before the
// base Leave, so one switch gives the old view's minus and then the new view's plus.
#define RECORDING_VIEW(Name)                                             \
    class Name : public State {                                          \
        ENGINE_COMPONENT(Name)                                           \
    public:                                                              \
        void Enter(State* oldState, const std::string& other) override { \
            State::Enter(oldState, other);                               \
            Visits().push_back("+" #Name);                               \
        }                                                                \
        void Leave(State* newState) override {                           \
            Visits().push_back("-" #Name);                               \
            State::Leave(newState);                                      \
        }                                                                \
    };

// These class names have to match the names the controller asks for: View names each object after
// its class, and the tests compare them with the TypeName of the current state. The four at the
// end, from MPStartView on, belong to the multi-user machine.
RECORDING_VIEW(StartView)
RECORDING_VIEW(LiveView)
RECORDING_VIEW(BrowseView)
RECORDING_VIEW(RoomsView)
RECORDING_VIEW(RestartARKit)
RECORDING_VIEW(VisualSearchView)
RECORDING_VIEW(VSProductsView)
RECORDING_VIEW(VSProductView)
RECORDING_VIEW(MyFavoritesView)
RECORDING_VIEW(ShoppingBagView)
RECORDING_VIEW(ProductGroupsView)
RECORDING_VIEW(SettingsView)
RECORDING_VIEW(SaveRoomView)
RECORDING_VIEW(SaveRoom2)
RECORDING_VIEW(MenuView)
RECORDING_VIEW(OrientationView)
RECORDING_VIEW(ShakeView)
RECORDING_VIEW(SSView)
RECORDING_VIEW(OnMinimizeView)
RECORDING_VIEW(RudavadOvuvivurView)
RECORDING_VIEW(MPStartView)
RECORDING_VIEW(MultizeltoAlreadyFurnishingView)
RECORDING_VIEW(MPAndroidComingSoonView)
RECORDING_VIEW(MPExplanationView)

// The controller on the bus of a scene with the hub, its main machine of recording views, and the least
// forms of the subsystems it calls into, each with something to observe.
class GenericControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Visits().clear();
        // The fixture keeps its own reference to read the impacts from, while the installed one is
        // global. TearDown therefore has to uninstall it, or it would stay in place for later
        // tests.
        haptics = std::make_shared<platform::RecordingHaptics>();
        platform::Haptics::Install(haptics);

        hub = &s.CreateHub();
        auto& machine = s.Create("FSM", &hub->gameObject());
        hub->FSM = machine.AddComponent<FiniteStateMachine>();
        hub->FSM->StartState = View<StartView>(machine);
        Views<LiveView, BrowseView, RoomsView, RestartARKit, VisualSearchView, VSProductsView, VSProductView,
              MyFavoritesView, ShoppingBagView, ProductGroupsView, SettingsView, SaveRoomView, SaveRoom2, MenuView,
              OrientationView, ShakeView, SSView, OnMinimizeView, RudavadOvuvivurView>(machine);

        auto& multi = s.Create("MultizeltoCloudAnchorUIController");
        // The multi-user controller has a machine of its own with its own start state. A path such
        // as MULTIZELTO moves both machines, and the two must not share views, as each state
        // belongs to one machine.
        multiUI = multi.AddComponent<MultizeltoCloudAnchorUIController>();
        auto& multiMachine = s.Create("MP FSM", &multi);
        multiUI->FSM = multiMachine.AddComponent<FiniteStateMachine>();
        multiUI->FSM->StartState = View<MPStartView>(multiMachine);
        Views<MultizeltoAlreadyFurnishingView, MPAndroidComingSoonView, MPExplanationView>(multiMachine);
        auto& adaptor = s.Create("RudavadOvuvivurAdaptor");
        // The right-hand side is evaluated first, so Signaling is added to the object before the
        // adaptor that points to it. The fixture keeps the same pointer to set the room number
        // later.
        adaptor.AddComponent<RudavadOvuvivurAdaptor>()->signaling = signaling = adaptor.AddComponent<Signaling>();

        presses = s.Create("PressManager").AddComponent<PressManager>();
        s.Create("GenericController").AddComponent<GenericController>();
        rooms = s.Create("RoomController").AddComponent<RoomController>();
        browse = s.Create("Browse").AddComponent<Browse>();
        browse->ProductMenu = productMenu = s.Create("ProductMenu").AddComponent<ProductMenu>();
        search = s.Create("SearchBehaviour").AddComponent<SearchBehaviour>();
        search->searchInputField = s.Create("Search Input").AddComponent<ui::InputField>();
        auto& suggestions = s.scene().CreateGameObject<ui::RectTransform>("Suggestions");
        suggestions.AddComponent<ui::CanvasGroup>();
        search->SearchSuggestionsHolder = static_cast<ui::RectTransform*>(&suggestions.transform());
        search->_placeholderNothingFound = &s.Create("Nothing Found");
        vs = s.Create("VisualSearch").AddComponent<VisualSearch>();
        focus = s.Create("FocusOnItem").AddComponent<FocusOnItem>();
        focus->FocusedItemBackground = &s.Create("Focused Background");
        auto& bagObject = s.Create("ShoppingBag");
        bag = bagObject.AddComponent<ShoppingBag>();
        bag->_postCodeBar = &s.Create("Postcode Bar");
        // Hidden at the start, so that a path which opens the bar makes a visible difference.
        bag->_postCodeBar->SetActive(false);
        hub->ShoppingBag = &bagObject;
        // Listens to the bag's reports instead of reading its contents. Of an "add" report the
        // first field is the global product id and the second the quantity as text; std::stoi
        // throws if that is not a number. Other events are ignored.
        adds = ShoppingBag::OnReport.Subscribe([this](const std::string& event, const auto& fields) {
            if (event == "add") added.emplace_back(fields.at(0).second, std::stoi(fields.at(1).second));
        });
        s.Create("ExternalAssetController").AddComponent<ExternalAssetController>();
        settings = s.Create("Settings").AddComponent<Settings>();
        policy = s.Create("PrivacyPolicy").AddComponent<PrivacyPolicy>();
        hub->SmartSuggestionsController = s.Create("SmartSuggestions").AddComponent<SmartSuggestionsController>();
        s.Load();
        s.StepFrames(1);
        // Drops the "+StartView" that starting the machine has recorded, so a trail holds just
        // what the test causes.
        Visits().clear();
    }
    void TearDown() override { platform::Haptics::Install(nullptr); }

    template <class V>
    V* View(engine::GameObject& machine) {
        return s.Create(std::string(V::StaticTypeName()), &machine).template AddComponent<V>();
    }
    template <class... Vs>
    void Views(engine::GameObject& machine) {
        (View<Vs>(machine), ...);
    }
    // Notifying alone is not enough for a check: the frame stepped afterwards gives work left for
    // the next update a chance to finish. It also moves the scene's time on a little with each
    // path.
    void Notify(BUTTONENUM path) {
        App::instance().Notify(path);
        s.StepFrames(1);
    }
    std::string Current() const { return std::string(hub->FSM->CurrentState->TypeName()); }
    std::string CurrentMultiUser() const { return std::string(multiUI->FSM->CurrentState->TypeName()); }

    // Creates a product with the id "p-" plus the global id, so "g1" gives "p-g1". The container
    // gets a frame with its product before the hub makes it the active one. The returned pointer
    // is plain and dangles once the container is destroyed; use an engine::Ref to look at it after
    // that.
    ProductObjectContainer* PlaceProduct(const std::string& globalId) {
        auto& go = s.Create("Placed " + globalId);
        auto* container = go.AddComponent<ProductObjectContainer>();
        auto product = std::make_shared<ProductModel>();
        product->ProductId = "p-" + globalId;
        product->GlobalProductId = globalId;
        container->SetProduct(product);
        s.StepFrames(1);
        hub->SetActiveProductObjectContainer(container);
        return container;
    }
    // Makes a product without any object in the scene, as needed for one that is previewed but not
    // placed.
    static std::shared_ptr<ProductModel> Product(const std::string& id, const std::string& globalId) {
        auto product = std::make_shared<ProductModel>();
        product->ProductId = id;
        product->GlobalProductId = globalId;
        return product;
    }

    // First member and so the last to be destroyed; the subscription further down ends before both
    // the scene and the vector it fills.
    SteppedScene s;
    std::shared_ptr<platform::RecordingHaptics> haptics;
    TilkController* hub = nullptr;
    MultizeltoCloudAnchorUIController* multiUI = nullptr;
    Signaling* signaling = nullptr;
    PressManager* presses = nullptr;
    RoomController* rooms = nullptr;
    Browse* browse = nullptr;
    ProductMenu* productMenu = nullptr;
    SearchBehaviour* search = nullptr;
    VisualSearch* vs = nullptr;
    FocusOnItem* focus = nullptr;
    ShoppingBag* bag = nullptr;
    // What reached the bag's add: (global product id, quantity).
    std::vector<std::pair<std::string, int>> added;
    engine::Connection adds;
    Settings* settings = nullptr;
    PrivacyPolicy* policy = nullptr;
};

TEST_F(GenericControllerTest, ViewPathsSwitchTheMainMachineAndSomeForgetTheVisualSearchOrigin) {
    struct Case {
        BUTTONENUM path;
        std::string view;
        bool clearsFromVS;
    };
    // The flag marks the four paths that reset GotHereFromVS: MYROOMS, SETTINGSVIEW, SAVEROOM and
    // MENUVIEW. Listing false for the rest also guards against a path that starts to reset it.
    const std::vector<Case> cases = {
        {BUTTONENUM::CHECKOBJ, "LiveView", false},
        {BUTTONENUM::MYROOMS, "RoomsView", true},
        {BUTTONENUM::CONTINUE, "RestartARKit", false},
        {BUTTONENUM::CHECKGROUP, "LiveView", false},
        // Without a crop box the search goes back to the live view and sends nothing.
        {BUTTONENUM::STARTVSBUTTON, "LiveView", false},
        {BUTTONENUM::VISUALSEARCH, "VisualSearchView", false},
        {BUTTONENUM::LIVEVIEW, "LiveView", false},
        {BUTTONENUM::MYFAVORITES, "MyFavoritesView", false},
        {BUTTONENUM::SHOPINGBAG, "ShoppingBagView", false},
        {BUTTONENUM::STARTEXPLORING, "BrowseView", false},
        {BUTTONENUM::CHANGEGROUP, "ProductGroupsView", false},
        {BUTTONENUM::SETTINGSVIEW, "SettingsView", true},
        {BUTTONENUM::SAVEROOM, "SaveRoomView", true},
        {BUTTONENUM::MENUVIEW, "MenuView", true},
        {BUTTONENUM::MULTIZELTO, "RudavadOvuvivurView", false},
        {BUTTONENUM::SAVEROOM2, "SaveRoom2", false},
        {BUTTONENUM::CLEARROOMBUTTON, "LiveView", false},
        {BUTTONENUM::SHOWSMARTSUGGESTION, "SSView", false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::string(NameOf(c.path)));
        // Many cases end in the same LiveView, so without this reset a path that did nothing would
        // pass on the result of the one before. The flag is set again for the same reason.
        hub->FSM->SwitchState("StartView");
        vs->GotHereFromVS = true;
        Notify(c.path);
        EXPECT_EQ(Current(), c.view);
        EXPECT_EQ(vs->GotHereFromVS, !c.clearsFromVS);
    }
}

TEST_F(GenericControllerTest, PathsWithoutACaseChangeNothing) {
    // The machine is not reset between these values: a switch caused by one of them would show at
    // once in the current view, and a switch there and back would still remain in Visits.
    for (int path : {0, 2, 3, 6, 7, 20, 21, 25, 28, 32, 35, 37, 45, 46, 48, 54, 57, 59, 62, 65, 69, 71, 72}) {
        SCOPED_TRACE(path);
        Notify(static_cast<BUTTONENUM>(path));
        EXPECT_EQ(Current(), "StartView");
    }
    EXPECT_TRUE(Visits().empty());
    EXPECT_TRUE(added.empty());
}

TEST_F(GenericControllerTest, AnotherContextKeepsTheControllerOut) {
    // The same path is sent twice, so the context is the single difference between being ignored
    // and being handled.
    App::instance().SetContext("SaveRoom2");
    Notify(BUTTONENUM::MENUVIEW);
    EXPECT_EQ(Current(), "StartView");
    App::instance().SetContext("");
    Notify(BUTTONENUM::MENUVIEW);
    EXPECT_EQ(Current(), "MenuView");
}

TEST_F(GenericControllerTest, StartExploringPassesThroughTheLiveView) {
    Notify(BUTTONENUM::STARTEXPLORING);
    // The final view alone would not show the detour, hence the comparison of the whole trail:
    // LiveView is really entered and left before BrowseView opens.
    EXPECT_EQ(Visits(), (std::vector<std::string>{"-StartView", "+LiveView", "-LiveView", "+BrowseView"}));
}

TEST_F(GenericControllerTest, CheckObjectGivesAMediumImpactOnlyWhenTheViewBeforeWasTheOrientationView) {
    vs->GotHereFromSearch = true;
    // Two switches make OrientationView the previous state and MenuView the current one. The
    // controller must read the previous state before it switches itself, since afterwards that
    // would be MenuView.
    hub->FSM->SwitchState("OrientationView");
    hub->FSM->SwitchState("MenuView");
    Notify(BUTTONENUM::CHECKOBJ);
    EXPECT_EQ(haptics->impacts(), std::vector<platform::HapticImpact>{platform::HapticImpact::Medium});
    EXPECT_FALSE(vs->GotHereFromSearch);
    // The previous state is now LiveView, so the same path from the same view adds no second
    // impact; the list still holds the first.
    hub->FSM->SwitchState("MenuView");
    Notify(BUTTONENUM::CHECKOBJ);
    EXPECT_EQ(haptics->impacts().size(), 1u);
}

TEST_F(GenericControllerTest, MultiUserOpensTheViewThatFitsTheSession) {
    struct Case {
        std::string room;
        bool comingSoon;
        std::string view;
    };
    // A room number wins even with the coming-soon flag set, as the first row shows. Without one,
    // the flag chooses between the notice and the explanation.
    const std::vector<Case> cases = {{"42", true, "MultizeltoAlreadyFurnishingView"},
                                     {"", true, "MPAndroidComingSoonView"},
                                     {"", false, "MPExplanationView"}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.view);
        // Only the multi-user machine is put back. The main one stays in RudavadOvuvivurView after
        // the first case, so the later cases also show that the inner view changes when the outer
        // one is already open.
        multiUI->FSM->SwitchState("MPStartView");
        signaling->currentRoomNumber = c.room;
        multiUI->AndroidComingSoonEnabled = c.comingSoon;
        Notify(BUTTONENUM::MULTIZELTO);
        EXPECT_EQ(Current(), "RudavadOvuvivurView");
        EXPECT_EQ(CurrentMultiUser(), c.view);
    }
}

TEST_F(GenericControllerTest, TheBlurButtonActsOnlyWhileTheClickLockIsFree) {
    hub->FSM->SwitchState("ShakeView");
    // Both presses start from ShakeView and differ in the lock alone, so staying there is the
    // effect of the lock and not of the view.
    presses->_canClick = false;  // a normal click has just taken it
    Notify(BUTTONENUM::BLURBUTTON);
    EXPECT_EQ(Current(), "ShakeView");

    presses->_canClick = true;
    Notify(BUTTONENUM::BLURBUTTON);
    EXPECT_EQ(Current(), "LiveView");
    // The blur press takes the lock itself, so a click arriving together with it is refused.
    EXPECT_FALSE(presses->CheckClick()) << "held for the background";
}

TEST_F(GenericControllerTest, TheCloseButtonRemovesTheActiveProduct) {
    auto* container = PlaceProduct("g1");
    // The path destroys the container, which leaves the plain pointer dangling. The Ref turns
    // false instead, so it can be tested after the notification.
    engine::Ref<ProductObjectContainer> kept = container;
    hub->FSM->SwitchState("MenuView");
    Notify(BUTTONENUM::CLOSEBUTTON);
    EXPECT_FALSE(kept);
    EXPECT_EQ(hub->ActiveProductObjectContainer(), nullptr);
    EXPECT_EQ(Current(), "LiveView");
}

TEST_F(GenericControllerTest, SearchEmptiesTheListAndTheQueryAndClearsTheFiltersShortlyAfter) {
    auto& tileTemplate = s.Create("Tile");
    tileTemplate.AddComponent<ProductItem>();
    tileTemplate.SetActive(false);
    // The template is assigned before the pool hands out its first tile. It is inactive itself, so
    // the inactive state checked below has to be that of the tile taken from the pool.
    productMenu->_productItemTemplate = &tileTemplate;
    ProductItem* tile = productMenu->Pool()->GetNextObject();
    tile->gameObject().SetName("Sofa");
    search->searchInputField->text = "sofa";
    search->catSearchId = "S1";
    Notify(BUTTONENUM::SEARCH);
    EXPECT_FALSE(productMenu->poolProducts->IsTaken(*tile));
    EXPECT_FALSE(tile->gameObject().activeSelf());
    EXPECT_EQ(search->searchInputField->text, "");
    EXPECT_EQ(search->SearchSuggestionsHolder->gameObject().GetComponent<ui::CanvasGroup>()->alpha, 0.f);
    // The filter id outlives the notification and its frame, because the filters are cleared with
    // a short delay; by 0.15 s later it has to be gone. The list and the query are emptied at
    // once.
    EXPECT_EQ(search->catSearchId, "S1");
    s.Advance(0.15);
    EXPECT_TRUE(search->catSearchId.empty());

    search->searchInputField->text = "lamp";
    Notify(BUTTONENUM::CLEARSEARCH);
    EXPECT_EQ(search->searchInputField->text, "");
    EXPECT_FALSE(search->_placeholderNothingFound->activeSelf());

    Notify(BUTTONENUM::FILTERBUTTON);
    EXPECT_TRUE(search->isFilterMenuActive);
    // Sent a second time, the path closes what it opened: it toggles the menu and does not just
    // show it.
    Notify(BUTTONENUM::FILTERBUTTON);
    EXPECT_FALSE(search->isFilterMenuActive);
}

TEST_F(GenericControllerTest, TheBagGetsThePlacedProductOrElseThePreviewedOneWithItsQuantity) {
    vs->CurrentlyPreviewedProduct = Product("p2", "g2");
    vs->_quantity = s.Create("Quantity").AddComponent<ui::Text>();
    // The quantity is taken from the label's text, and the blanks around the number must not
    // matter: " 3 " counts as 3.
    vs->_quantity->SetText(" 3 ");
    Notify(BUTTONENUM::SHOPINGBAGADD);
    // The preview stays set, so this second add shows the precedence: the placed product goes in,
    // with a quantity of 1 rather than the label's 3.
    PlaceProduct("g1");
    Notify(BUTTONENUM::SHOPINGBAGADD);
    EXPECT_EQ(added, (std::vector<std::pair<std::string, int>>{{"g2", 3}, {"g1", 1}}));
}

TEST_F(GenericControllerTest, WithNothingChosenTheBagAndTheInfoPathsDoNothing) {
    // No product is placed either, so both sources are empty and the three paths must neither add
    // anything nor open a view.
    vs->CurrentlyPreviewedProduct = nullptr;
    Notify(BUTTONENUM::SHOPINGBAGADD);
    Notify(BUTTONENUM::SHOPPINGBAGINFO);
    Notify(BUTTONENUM::CONFIRMPRODUCTDETAIL);
    EXPECT_TRUE(added.empty());
    EXPECT_EQ(Current(), "StartView");
}

TEST_F(GenericControllerTest, ConfirmingTheDetailViewAddsToTheBagThroughTheBusOnce) {
    vs->CurrentlyPreviewedProduct = Product("p2", "g2");
    Notify(BUTTONENUM::CONFIRMPRODUCTDETAIL);
    // Checks the count and not the content: confirming passes the add on over the bus, and a
    // direct add on top of that would make two.
    EXPECT_EQ(added.size(), 1u);
}

TEST_F(GenericControllerTest, ProductInfoOpensTheDetailViewOfTheChosenProduct) {
    auto data = ParseCatalogue(R"({"Products":[{"ProductId":"p1","GlobalProductId":"g1","ProductName":"Kivo"}]})");
    ASSERT_TRUE(data);
    WebAPI::Instance().api->PublishStore(BuildProductStore(data.value(), false));
    // PlaceProduct makes a product with the id "p-g1", which the published store does not know. It
    // is replaced by the store's own "p1", so that the detail view can be opened for a product the
    // catalogue contains.
    PlaceProduct("g1")->SetProduct(WebAPI::Instance().api->GetItem("p1"));
    Notify(BUTTONENUM::SHOPPINGBAGINFO);
    EXPECT_EQ(Current(), "VSProductView");
    ASSERT_NE(vs->CurrentlyPreviewedProduct, nullptr);
    EXPECT_EQ(vs->CurrentlyPreviewedProduct->ProductId, "p1");
}

TEST_F(GenericControllerTest, BagAndFocusPathsReachTheirPanels) {
    Notify(BUTTONENUM::ADDPOSTCODE);
    EXPECT_TRUE(bag->_postCodeBar->activeSelf());
    Notify(BUTTONENUM::POSTCODEBLUR);
    EXPECT_FALSE(bag->_postCodeBar->activeSelf());
    Notify(BUTTONENUM::EDITPOSTCODE);
    EXPECT_FALSE(bag->_postCodeBar->activeSelf()) << "not on the underlined postcode";
    // The edit path depends on which link was pressed. Until this is set the bar stays closed;
    // with 0 the same path opens it.
    bag->PressedLink = 0;
    Notify(BUTTONENUM::EDITPOSTCODE);
    EXPECT_TRUE(bag->_postCodeBar->activeSelf());
    Notify(BUTTONENUM::RECALC_DELIVERY);
    EXPECT_EQ(bag->ShippingCostRequests, 1);

    // The background is an active object from SetUp on, so finding it inactive means that placing
    // the item has put it away.
    focus->productID = "p1";
    Notify(BUTTONENUM::PLACEITEM);
    EXPECT_FALSE(focus->FocusedItemBackground->activeSelf());
}

TEST_F(GenericControllerTest, AcceptingThePolicyStoresTheConsentAndHidesThePage) {
    s.Create("ChatController").AddComponent<ChatController>();
    // The chat controller is created after the scene was loaded, so it needs a frame of its own
    // before the path is sent.
    s.StepFrames(1);
    policy->IsShowing = true;
    Notify(BUTTONENUM::ACCEPTPP);
    // The consent has to reach the stored preferences, as an integer 1, and not just the page's
    // own flag.
    EXPECT_EQ(engine::PlayerPrefs::GetInt("PrivacyPolicy0", 0), 1);
    EXPECT_FALSE(policy->IsShowing);
}

TEST_F(GenericControllerTest, TheLiveViewPathPutsAwayTheHelperWindowAndTheChatsTouchCatcher) {
    auto& window = s.Create("VS Helper Window");
    auto* picture = window.AddComponent<ui::Image>();
    // An uncommon colour, so the check below can tell fading from repainting: the alpha becomes 0
    // while red, green and blue keep their values.
    picture->color = {0.2f, 0.4f, 0.6f, 1};
    hub->_vsHelperWindow = &window;
    auto* chat = s.Create("ChatController").AddComponent<ChatController>();
    chat->Image = s.Create("Chat Image").AddComponent<ui::Image>();
    s.StepFrames(1);
    Notify(BUTTONENUM::LIVEVIEW);
    EXPECT_EQ(picture->color, glm::vec4(0.2f, 0.4f, 0.6f, 0));
    EXPECT_FALSE(window.activeSelf());
    // The chat's image stays in the scene, but with raycastTarget off it no longer catches the
    // touches meant for the live view.
    EXPECT_FALSE(chat->Image->raycastTarget);
    EXPECT_EQ(Current(), "LiveView");
}

TEST_F(GenericControllerTest, RescanRestartsTheFloorScanAsFromTheSettings) {
    s.Create("ScanningController").AddComponent<ScanningController>();
    s.StepFrames(1);
    // An empty product object is enough, since having a product in the room is what makes the
    // rescan ask first instead of starting.
    rooms->AddProductToCurrentRoom(std::make_shared<ProductObject>());
    Notify(BUTTONENUM::RESCAN);
    EXPECT_EQ(Current(), "OnMinimizeView");  // a room with products asks first
}

TEST_F(GenericControllerTest, TheConfirmBlurSpeaksToThePlatformLog) {
    LogCapture logs;
    Notify(BUTTONENUM::CONFIRMBLUR);
    EXPECT_EQ(logs.Count("This is the blur speaking"), 1u);
}

}  // namespace
}  // namespace zelto::test
