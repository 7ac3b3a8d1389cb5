/*
 * Follows the splash from the first progress report to the handover to the chat, along with failed
 * loads, market changes and the work done once a catalogue has arrived. SplashWorld builds the
 * scene, and a test adds its own resources and objects before calling Boot(). After that it drives
 * the logo through FillBar, the driver through its load methods, or both through the static ApiV2
 * events, and moves time on with Advance(). Results are read from texts, active flags, the log and
 * the main state machine.
 */
#include "ar/RoomController.h"
#include "ar/ScanningController.h"
#include "catalogue/ApiV2.h"
#include "catalogue/LanguageController.h"
#include "catalogue/ProductStore.h"
#include "catalogue/WebAPI.h"
#include "core/FiniteStateMachine.h"
#include "core/HideAllView.h"
#include "core/LiveView.h"
#include "core/LoaderBar.h"
#include "core/PressManager.h"
#include "core/ReloadFromSettingsView.h"
#include "core/SplashBehaviour.h"
#include "core/SplashLogoBehaviour.h"
#include "app/ChatScene.h"
#include "engagement/ChatController.h"
#include "engagement/ConversationalView.h"
#include "engagement/Settings.h"
#include "engine/NetworkReachability.h"
#include "placement/ExternalAssetController.h"
#include "placement/ProductObjectContainer.h"
#include "platform/Cipher.h"
#include "platform/TextEncoding.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/LogCapture.h"
#include "tests/support/SteppedScene.h"
#include "ui/Canvas.h"
#include "ui/CanvasGroup.h"
#include "ui/Image.h"
#include "ui/LayoutGroup.h"
#include "ui/RectTransform.h"
#include "ui/Text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zelto::test {
namespace {

// The bytes have to be UTF-16 because the XML header says so. Each ASCII character then brings a
// zero byte, so the string is built from the iterator range; a C string would end at the first
// zero.
std::string Translations() {
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"utf-16\"?><ArrayOfTextObject>"
        "<TextObject Name=\"splash_no_server\">No server</TextObject>"
        "<TextObject Name=\"splash_no_internet_2\">No internet</TextObject>"
        "<TextObject Name=\"popup_message_11\">Taking long</TextObject>"
        "<TextObject Name=\"popup_message_8\">Market fonts</TextObject>"
        "<TextObject Name=\"splash_title\">Welcome</TextObject></ArrayOfTextObject>";
    auto bytes = platform::Utf8ToUtf16(xml, false, true);
    return {bytes.begin(), bytes.end()};
}

// The splash as the scene holds it: the driver with the logo below it (logo, bar, percentage, error and
// maintenance texts, report-bug button), the chat, the main machine, and the parts the driver talks to.
struct SplashWorld {
    // A world whose server may not answer in time passes how long such a request holds the clock.
    explicit SplashWorld(std::optional<double> runOnAfterSeconds = std::nullopt) : s(1.0 / 60.0, runOnAfterSeconds) {
        // Reachability is global to the process. It is set here and again in the destructor, so a
        // test that goes offline does not pass that state on.
        engine::Network::SetReachability(engine::NetworkReachability::ReachableViaLocalAreaNetwork);
        // Written before Boot() loads the scene, so the texts are there when the components start.
        s.WriteResource("Languages/en-us.xml", Translations());
        auto& machine = s.Create("FSM");
        fsm = machine.AddComponent<FiniteStateMachine>();
        fsm->StartState = s.Create("HideAllView", &machine).AddComponent<HideAllView>();
        s.Create("LiveView", &machine).AddComponent<LiveView>();
        s.Create("ConversationalView", &machine).AddComponent<ConversationalView>();
        reloadView = s.Create("ReloadFromSettingsView", &machine).AddComponent<ReloadFromSettingsView>();
        settingsScreen = s.Create("Settings").AddComponent<Settings>();

        s.Create("LanguageController").AddComponent<LanguageController>();
        s.Create("ExternalAssetController").AddComponent<ExternalAssetController>();
        presses = s.Create("PressManager").AddComponent<PressManager>();
        scan = s.Create("ScanningController").AddComponent<ScanningController>();
        rooms = s.Create("RoomController").AddComponent<RoomController>();
        chat = &app::AddChatLayer(s.scene(), nullptr);

        auto& splash = s.Create("Splash");
        driver = splash.AddComponent<SplashBehaviour>();
        auto& logoObject = s.Create("SplashLogo", &splash);
        logoObject.AddComponent<ui::Image>();  // the splash's own background
        logo = logoObject.AddComponent<SplashLogoBehaviour>();
        logo->logo = s.Create("Logo", &logoObject).AddComponent<ui::Image>();
        logo->progressBar = s.Create("Bar", &logoObject).AddComponent<ui::Image>();
        logo->progressInPercentages = s.Create("Percent", &logoObject).AddComponent<ui::Text>();
        logo->errorMsg = s.Create("Error", &logoObject).AddComponent<ui::Text>();
        logo->maintenanceMsg = s.Create("Maintenance", &logoObject).AddComponent<ui::Text>();
        logo->_reportBugButton = &s.Create("ReportBug", &logoObject);
        logo->_chatController = chat;
        // The time sums in the tests rest on these two fades of half a second, so changing them
        // means working out the Advance() steps again.
        logo->logoFadeInTime = 0.5f;
        logo->logoFadeOutTime = 0.5f;
        auto& barObject = s.Create("LoaderBar");
        bar = barObject.AddComponent<LoaderBar>();
        bar->cg = barObject.AddComponent<ui::CanvasGroup>();
    }
    ~SplashWorld() { engine::Network::SetReachability(engine::NetworkReachability::ReachableViaLocalAreaNetwork); }

    // Objects and resources a test needs at startup must be added before this call. The chat is
    // loaded while active and switched off after the first frame, so finding it active later
    // proves that something switched it on.
    void Boot() {
        s.Load();
        s.StepFrames(1);
        chat->gameObject().SetActive(false);  // the splash switches it on
    }
    const std::string& Percent() const { return logo->progressInPercentages->text; }
    // Looks at the object's own flag only, so a text under an inactive parent still counts as
    // shown.
    static bool Shown(engine::Component* c) { return c->gameObject().activeSelf(); }

    SteppedScene s;
    LogCapture logs;
    FiniteStateMachine* fsm = nullptr;
    ReloadFromSettingsView* reloadView = nullptr;
    Settings* settingsScreen = nullptr;
    PressManager* presses = nullptr;
    ScanningController* scan = nullptr;
    RoomController* rooms = nullptr;
    ChatController* chat = nullptr;
    SplashBehaviour* driver = nullptr;
    SplashLogoBehaviour* logo = nullptr;
    LoaderBar* bar = nullptr;
};

// Each 2.5 s step lets one bar movement run out. The easing can carry the text beyond 50 and it
// never goes back, so the later checks compare with the number actually shown instead of with 50.
// A failure, reported as -1, leaves the percentage as it is.
TEST(SplashTest, ThePercentageOnlyRises) {
    SplashWorld w;
    w.Boot();
    w.logo->FillBar(0.1f);
    w.s.Advance(2.5);
    EXPECT_EQ(w.Percent(), "10%");
    w.logo->FillBar(0.5f);
    w.s.Advance(2.5);
    int shown = std::stoi(w.Percent());
    EXPECT_GE(shown, 50);
    w.logo->FillBar(0.3f);
    w.s.Advance(2.5);
    EXPECT_EQ(std::stoi(w.Percent()), shown) << "each event restarts at 0, but the text never goes down";
    w.logo->FillBar(-1);
    w.s.Advance(2.5);
    EXPECT_EQ(std::stoi(w.Percent()), shown);
    w.logo->FillBar(1);
    w.s.Advance(1.0);  // halfway through, the ease-out-back curve is above 1
    EXPECT_EQ(w.Percent(), "100%") << "the easing overshoots; the text stops at 100%";
}

// A progress of -1 reports a failed attempt. With a network, two failures pass in silence and the
// third shows the server text and the report button in place of the bar. Without one, the first
// failure shows the internet text, and the bar stays.
TEST(SplashTest, FailuresShowTheirTextAtTheThirdWithANetworkAndAtOnceWithout) {
    struct Case {
        engine::NetworkReachability network;
        std::vector<std::string> errorAfterEach;
        bool reportBug;
    };
    const Case cases[] = {
        {engine::NetworkReachability::ReachableViaLocalAreaNetwork, {"", "", "No server"}, true},
        {engine::NetworkReachability::NotReachable, {"No internet"}, false},
    };
    for (const auto& c : cases) {
        SplashWorld w;
        // Has to come after the world is built, since its constructor sets the network to
        // reachable, and before Boot(), so that startup already sees this state.
        engine::Network::SetReachability(c.network);
        w.Boot();
        for (const auto& expected : c.errorAfterEach) {
            w.logo->FillBar(-1);
            // A hidden message counts as empty whatever its text component holds, so the check
            // covers both visibility and wording.
            EXPECT_EQ(w.Shown(w.logo->errorMsg.get()) ? w.logo->errorMsg->text : "", expected);
        }
        EXPECT_EQ(w.logo->_reportBugButton->activeSelf(), c.reportBug);
        EXPECT_EQ(w.Shown(w.logo->progressBar.get()), !c.reportBug);
    }
}

// The wait is 1 s plus the 0.5 s fade-out time, so at 1.4 s nothing has changed yet. The logo is
// gone at 1.5 + 0.1 + 0.5 = 2.1 s, just before the check at 2.2 s. The splash object itself is
// still active then and is switched off by 3.4 s.
TEST(SplashTest, AtFullProgressTheSplashFadesIntoTheChat) {
    SplashWorld w;
    w.Boot();
    w.logo->FillBar(1);  // before the fade-in has completed: wait 1 s + the fade-out time
    w.logo->FillBar(1);  // schedules nothing more
    w.s.Advance(1.4);
    EXPECT_FLOAT_EQ(w.logo->logo->color.a, 1.f);
    EXPECT_FALSE(w.chat->gameObject().activeSelf());
    w.s.Advance(0.8);  // the wait, the 0.1 s delay and the 0.5 s logo fade
    EXPECT_FLOAT_EQ(w.logo->logo->color.a, 0.f);
    EXPECT_TRUE(w.chat->gameObject().activeSelf()) << "the chat starts as the screen fades";
    EXPECT_TRUE(w.logs.Contains("STARTCHAT EXECTUREARRESET: False"));
    EXPECT_TRUE(w.logo->gameObject().activeSelf());
    w.s.Advance(1.2);
    EXPECT_FALSE(w.logo->gameObject().activeSelf());
    EXPECT_TRUE(w.logs.Contains("Disabling splash"));
    // A single start message shows that the second FillBar(1) did not schedule another handover.
    EXPECT_EQ(w.logs.Count("STARTCHAT EXECTUREARRESET"), 1u);
}

// The server holds its answer for 20 s, which keeps the first load running while the second start
// comes in. Both starts write their log line, so the log alone would not show that the second was
// ignored; the single request at the server does.
TEST(SplashTest, ASecondStartWhileALoadRunsIsIgnored) {
    SplashWorld w(2);
    LocalHttpServer server;
    ScriptedAnswer slow = ScriptedAnswer::Status(200, "x");
    slow.delay = std::chrono::seconds(20);
    server.Answer("/prod/2", slow);
    auto b64 = [](const std::string& t) { return platform::Cipher::Base64Encode(platform::AsBytes(t)); };
    w.s.WriteResource("kp.txt", b64("pw;salt"));
    // The settings are base64 texts with fields separated by semicolons, and the third address is
    // the one the load calls. Both files must exist before Boot().
    w.s.WriteResource("backendurls.txt", b64("a;b;" + server.Url("/prod")));
    w.Boot();
    w.driver->StartDownloadProducts();
    w.s.Advance(5);
    w.driver->StartDownloadProducts();
    ASSERT_TRUE(server.WaitForRequests(1));
    EXPECT_EQ(w.logs.Count("Start download: "), 2u);
    EXPECT_TRUE(w.driver->isDownloading);
    EXPECT_FALSE(w.presses->CheckClick()) << "clicks stay locked while the catalogue loads";
    // Brings the clock to 15.1 s after the first start but only 10.1 s after the second. Had the
    // second start renewed the timer, the notice would not be due yet.
    w.s.Advance(10.1);  // 15 s after the first start, not the second
    EXPECT_EQ(w.logo->errorMsg->text, "Taking long");
    EXPECT_EQ(server.Count(), 1u);
    server.Stop();
}

// All four cases record the error and set the stage to FAILED; they differ in what is scheduled
// next. An unfinished scan retries the download and a finished one offers a reload. The last two
// cases also have an unfinished scan, yet schedule nothing, so the conversation and the missing
// locale take precedence over the retry.
TEST(SplashTest, AFailedLoadRetriesOffersAReloadOrWaits) {
    struct Case {
        const char* name;
        bool scanReady;
        bool conversation;
        bool marketMissing;
        bool retry, reload;
    };
    const Case cases[] = {
        {"scan not finished", false, false, false, true, false},
        {"scan finished", true, false, false, false, true},
        {"in the conversation", false, true, false, false, false},
        {"locale not offered", false, false, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SplashWorld w;
        w.Boot();
        w.scan->IsReady = c.scanReady;
        if (c.conversation) w.fsm->SwitchState("ConversationalView");
        if (c.marketMissing) {
            auto settings = std::make_shared<RuvoSettings>();
            // An empty list offers no locale at all, so the current one cannot be found whichever
            // it is.
            settings->Locales = std::vector<Locale>{};
            WebAPI::Instance().api->SetSettings(settings);
        }
        w.driver->DownloadingProductsFinished(false);
        EXPECT_TRUE(w.driver->GetErrorOnLoad());
        EXPECT_EQ(ExternalAssetController::instance->IsProductsDownloaded, DOWNLOADSTAGE::FAILED);
        // IsInvoking looks up a pending call by method name, so these texts have to change
        // together with the driver's methods.
        EXPECT_EQ(w.driver->IsInvoking("DownloadProducts"), c.retry);
        EXPECT_EQ(w.driver->IsInvoking("ShowReload"), c.reload);
        EXPECT_EQ(w.logs.Contains("Locale doesnt Exist to Load:"), c.marketMissing);
    }
}

// Walks through a market change in order: the character set events, the notice for a slow load,
// and the finished load that translates the texts, clears the reload flag and returns to the live
// view.
TEST(SplashTest, AMarketChangeTranslatesTheSplashAndReturnsToTheLiveView) {
    SplashWorld w;
    // The object's name is the translation key, which is how the text finds "Welcome". It is
    // created before Boot() and sits below the driver.
    auto* title = w.s.Create("splash_title", &w.driver->gameObject()).AddComponent<ui::Text>();
    w.Boot();
    w.chat->gameObject().SetActive(true);  // the chat is up after the first start
    w.fsm->SwitchState("ReloadFromSettingsView");
    ASSERT_TRUE(w.fsm->IsCurrentState("ReloadFromSettingsView"));
    // Marks the load as a market change. The slow-load notice depends on it: it appears as a chat
    // popup here, while in an ordinary start it goes to the splash's error text.
    w.settingsScreen->ForceReloadFromSettings = true;

    // A character set downloads during the change: its start takes any popup away, its end shows one.
    ApiV2::OnLoadLangCharacterSet.Raise(false);
    EXPECT_FALSE(w.chat->ArePopUpsActive());
    ApiV2::OnLoadLangCharacterSet.Raise(true);
    ASSERT_TRUE(w.chat->ArePopUpsActive());
    EXPECT_EQ(w.chat->CurrentPopupText(), "Market fonts");

    w.driver->ShowTooLongMsg();
    w.s.Advance(0.7);  // the first notice fades out first
    ASSERT_TRUE(w.chat->ArePopUpsActive()) << "during a market change the notice is a chat popup";
    EXPECT_EQ(w.chat->CurrentPopupText(), "Taking long");

    w.driver->DownloadingProductsFinished(true);
    w.s.Advance(2);
    EXPECT_EQ(title->text, "Welcome");
    EXPECT_FALSE(w.settingsScreen->ForceReloadFromSettings);
    EXPECT_TRUE(w.fsm->IsCurrentState("LiveView"));
    EXPECT_EQ(ExternalAssetController::instance->IsProductsDownloaded, DOWNLOADSTAGE::FINISHED);
}

// The row is 100 by 40 with a top padding of 10. Its centre therefore lies 100 / 2 = 50 from the
// left and 10 + 40 / 2 = 30 below the top, giving (50, -30). No frame is stepped after the load
// finishes, so the position can only come from a layout forced within that call.
TEST(SplashTest, ASuccessfulLoadLaysOutEveryCanvasAtOnce) {
    SplashWorld w;
    auto& canvas = w.s.scene().CreateGameObject<ui::RectTransform>("Canvas");
    canvas.AddComponent<ui::Canvas>();
    auto& list = w.s.scene().CreateGameObject<ui::RectTransform>("List", &canvas.transform());
    list.AddComponent<ui::VerticalLayoutGroup>()->padding.top = 10;
    auto& row = w.s.scene().CreateGameObject<ui::RectTransform>("Row", &list.transform());
    auto& rect = static_cast<ui::RectTransform&>(row.transform());
    rect.SetSizeDelta({100, 40});
    w.Boot();
    w.driver->DownloadingProductsFinished(true);
    EXPECT_EQ(rect.anchoredPosition(), glm::vec2(50, -30)) << "placed in the same call, not at a later frame";
}

// Covers the three situations a placed product can be in when a new catalogue arrives: still
// offered (g1), no longer offered (g2), and known only by its global id (g3). The records are
// matched by global id, as the old product number "old" appears nowhere in the new catalogue.
TEST(SplashTest, TheSecondPartBindsTheRoomToTheNewRecords) {
    SplashWorld w;
    w.Boot();
    auto oldProduct = [](const char* global) {
        auto p = std::make_shared<ProductModel>();
        p->GlobalProductId = global;
        p->ProductId = "old";
        return p;
    };
    std::vector<ProductObjectContainer*> containers;
    for (const char* global : {"g1", "g2", ""}) {
        auto* container = w.s.Create(std::string("Placed ") + global).AddComponent<ProductObjectContainer>();
        auto record = std::make_shared<ProductObject>();
        if (*global) record->ProductInformation = oldProduct(global);
        record->_globalProductID = *global ? global : "g3";  // the third carries no product, only its id
        record->Link(nullptr, container);
        // For the third container this passes a null product, so whatever it holds afterwards must
        // come from the second part.
        container->SetProduct(record->ProductInformation);
        w.rooms->AddProductToCurrentRoom(record);
        containers.push_back(container);
    }
    auto catalogue = ParseCatalogue(R"({"Products":[{"ProductId":"p1","GlobalProductId":"g1"},
                                                    {"ProductId":"p3","GlobalProductId":"g3"}]})");
    ASSERT_TRUE(catalogue);
    // The store has to be published before the event is raised, because the room is bound to the
    // products found in it.
    WebAPI::Instance().api->PublishStore(BuildProductStore(catalogue.value(), false));
    // Locks the clicks first, so the successful CheckClick() at the end shows that the second part
    // released them.
    w.presses->LockCanClick();

    ApiV2::OnFinishedSecondPart.Raise();
    w.s.StepFrames(1);

    // Removing g2 moves the third record up to index 1, while the containers vector keeps its old
    // order. That is why records[1] goes with containers[2].
    auto& records = w.rooms->CurrentRoom->productObjects;
    ASSERT_EQ(records.size(), 2u);
    // Compares pointers, not ids: a room still holding an old product object with the same global
    // id would fail.
    auto fresh1 = WebAPI::Instance().api->GetItem("p1"), fresh3 = WebAPI::Instance().api->GetItem("p3");
    EXPECT_EQ(records[0]->ProductInformation, fresh1);
    EXPECT_EQ(records[0]->_productID, "p1");
    EXPECT_EQ(containers[0]->Product(), fresh1);
    EXPECT_EQ(records[1]->ProductInformation, fresh3);
    EXPECT_EQ(containers[2]->Product(), fresh3);
    EXPECT_EQ(w.s.scene().Find("Placed g2"), nullptr) << "a product gone from the catalogue leaves the room";
    EXPECT_TRUE(w.presses->CheckClick());
    EXPECT_TRUE(ExternalAssetController::instance->IsProductDictionaryFilled);
    EXPECT_TRUE(w.logs.Contains("<color=#11A1D0>Finishe second part</color>"));
}

// The first progress report switches the bar on, and it is fully opaque after 1.1 s. Full progress
// does not hide it straight away: it is still active 1.0 s later and gone by 1.6 s. After the
// failure no time is advanced, so the bar must be switched off inside the event itself.
TEST(SplashTest, TheLoaderBarShowsWhileALoadReportsProgress) {
    SplashWorld w;
    w.Boot();
    EXPECT_FALSE(w.bar->gameObject().activeSelf());
    ApiV2::OnProgress.Raise(0.3f);
    EXPECT_TRUE(w.bar->gameObject().activeSelf());
    w.s.Advance(1.1);
    EXPECT_FLOAT_EQ(w.bar->cg->alpha, 1.f);
    ApiV2::OnProgress.Raise(1.f);
    w.s.Advance(1.0);
    EXPECT_TRUE(w.bar->gameObject().activeSelf());
    w.s.Advance(0.6);
    EXPECT_FALSE(w.bar->gameObject().activeSelf());
    ApiV2::OnProgress.Raise(0.5f);
    ApiV2::OnProgress.Raise(-1.f);
    EXPECT_FALSE(w.bar->gameObject().activeSelf()) << "a failure hides it at once";
}

}  // namespace
}  // namespace zelto::test
