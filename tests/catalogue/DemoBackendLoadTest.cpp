// The start-up load of the assembled splash against the demo back end, start after start over one data
// folder: the road the demo takes, end to end through the wire forms the back end serves.

#include "app/DemoBackend.h"
#include "app/LoadScene.h"
#include "catalogue/ApiV2.h"
#include "catalogue/LanguageController.h"
#include "catalogue/RijndaelManagedEncryption.h"
#include "catalogue/WebAPI.h"
#include "core/FiniteStateMachine.h"
#include "core/HideAllView.h"
#include "core/LiveView.h"
#include "core/PressManager.h"
#include "core/TilkController.h"
#include "engagement/ChatController.h"
#include "engagement/ConversationalView.h"
#include "engagement/GAManager.h"
#include "engagement/iOSNativePopUp.h"
#include "engine/Engine.h"
#include "engine/PlayerPrefs.h"
#include "placement/ExternalAssetController.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDataDir.h"
#include "ui/RectTransform.h"

#include "tests/support/SteppedScene.h"
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <mutex>
#include <thread>

namespace zelto::test {
namespace {

namespace fs = std::filesystem;

// Plays one installation started several times. The data folder and the back end stay for the
// whole test while Start builds a new engine each time, so cache files and preferences carry over
// from run to run. Load events are recorded in order as text, and requests are counted per path;
// together they show whether a start was served from the cache or from the network.
class DemoBackendLoadTest : public ::testing::Test {
protected:
    DemoBackendLoadTest() {
        RijndaelManagedEncryption::ResetKeyPair();  // each back end here has a key pair of its own
        // The demo data of the source tree.
        auto simData = fs::path(ZELTO_SIM_DIR) / "data";
        auto started = app::DemoBackend::Start(simData, resources.path(), data.path());
        // ASSERT macros cannot be used in a constructor, so a failed start is thrown, and
        // GoogleTest reports the exception as a failure of the test.
        if (!started) throw std::runtime_error(started.error().message);
        demo = std::move(started.value());
        // The counter is written under the mutex that Requests also takes, since the server may
        // call in on a thread other than the test's.
        demo->backend().OnRequest([this](const std::string&, const std::string& path, int) {
            std::lock_guard lock(mutex);
            ++requests[path];
        });
    }
    // The run ends first, so that no worker is still talking to the back end. The request handler
    // is then taken off, because it captures this and uses the mutex and the map, which are
    // destroyed before demo.
    ~DemoBackendLoadTest() override {
        EndRun();
        demo->backend().OnRequest(nullptr);
        RijndaelManagedEncryption::ResetKeyPair();
    }

    // Ends the previous run before building the next, so that two engines never exist at once. The
    // events are subscribed after LoadScene but before a frame is stepped, which is early enough
    // to catch "progress 0".
    void Start() {
        EndRun();
        events.clear();
        engine::EngineConfig config;
        config.dataPath = data.path();
        config.resourcesPath = resources.path();
        FailOnHoldLimit(config);
        engine = std::make_unique<engine::Engine>(config);
        auto& scene = engine->NewScene("AR");
        auto& hubObject = scene.CreateGameObject("TilkController");
        auto* hub = hubObject.AddComponent<TilkController>();
        auto& machine = scene.CreateGameObject("FSM", &hubObject.transform());
        hub->FSM = machine.AddComponent<FiniteStateMachine>();
        // The start state is set before the scene is loaded; the other views become children of
        // the same machine object.
        hub->FSM->StartState = scene.CreateGameObject("HideAllView", &machine.transform()).AddComponent<HideAllView>();
        scene.CreateGameObject("LiveView", &machine.transform()).AddComponent<LiveView>();
        scene.CreateGameObject("ConversationalView", &machine.transform()).AddComponent<ConversationalView>();
        scene.CreateGameObject("PressManager").AddComponent<PressManager>();
        scene.CreateGameObject("Chat").AddComponent<ChatController>();
        scene.CreateGameObject("GAManager").AddComponent<GAManager>();
        scene.CreateGameObject("Popups").AddComponent<iOSNativePopUp>();
        scene.CreateGameObject("Placement").AddComponent<ExternalAssetController>();
        auto& canvas = scene.CreateGameObject<ui::RectTransform>("HomeCanvas");
        app::AddStartupLoad(scene, canvas.transform());
        engine->LoadScene();

        // These events are static and outlive the engine, so each subscription goes into
        // connections for EndRun to drop. Otherwise a second start would record each event twice.
        connections += ApiV2::OnProgress.Subscribe([this](float v) { events.push_back("progress " + Short(v)); });
        connections += ApiV2::OnLoadLangCharacterSet.Subscribe(
            [this](bool b) { events.push_back(b ? "charset true" : "charset false"); });
        connections += ApiV2::OnSettingsLoaded.Subscribe([this] { events.push_back("settings"); });
        connections += ApiV2::OnDownloadFinished.Subscribe(
            [this](bool b) { events.push_back(b ? "finished true" : "finished false"); });
        connections += ApiV2::OnFinishedSecondPart.Subscribe([this] { events.push_back("second"); });
    }
    // Does nothing without an engine, so the first Start and the destructor can both call it.
    // Workers are joined while the engine still exists, and the handlers are dropped before it is
    // destroyed.
    void EndRun() {
        if (!engine) return;
        WebAPI::Instance().api->JoinWorkers();
        connections.Clear();
        engine.reset();
    }
    // Limited by real time, because the answers come from a real server. The condition is tested
    // before each step, so one that already holds returns true without advancing a frame.
    bool RunUntil(const std::function<bool()>& done, double realSeconds = 30) {
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            engine->Step();
        }
        return true;
    }
    bool Has(const std::string& e) const { return std::find(events.begin(), events.end(), e) != events.end(); }
    // Lets pending work start, waits for the worker threads, then runs on briefly so that what
    // they hand back is taken up before the test looks at files and events.
    void Settle() {
        engine->Advance(1);
        WebAPI::Instance().api->JoinWorkers();
        engine->Advance(0.2);
    }
    int Requests(const std::string& path) {
        std::lock_guard lock(mutex);
        // A path that was not requested is added to the map with 0, so asking for it is no error.
        return requests[path];
    }
    // The %g format rounds to six significant digits and drops trailing zeros, so 0.1f reads "0.1"
    // and 1.0f reads "1", as the expected list has them.
    static std::string Short(float v) {
        char text[16];
        std::snprintf(text, sizeof text, "%g", v);
        return text;
    }
    ApiV2& Api() { return *WebAPI::Instance().api; }
    // Gives -1 when no version has been stored yet.
    int StoredVersion() { return engine::PlayerPrefs::GetInt("en-usDATAVERSION", -1); }

    // Both folders are declared ahead of the back end and the engine, so they are removed after
    // those have gone.
    TempDataDir data{"data"};
    TempDataDir resources{"resources"};
    std::unique_ptr<app::DemoBackend> demo;
    std::unique_ptr<engine::Engine> engine;
    engine::ConnectionSet connections;
    std::vector<std::string> events;
    std::mutex mutex;
    std::map<std::string, int> requests;
    LogCapture logs;
};

// Compared as a whole, so a missing, repeated or misplaced event fails the test. A first start and
// a start from the cache must give the same sequence.
const std::vector<std::string> kLoad = {"progress 0", "progress 0.1", "charset true",  "progress 0.5",
                                        "settings",   "progress 1",   "finished true", "second"};
const std::string kCatalogue = "/api/catalogue/en-us/2/0";

// Four starts over one folder, told apart by the count of catalogue requests: 1 after the first,
// still 1 after the cached one, 2 after the background refresh and 3 after the damaged cache.
TEST_F(DemoBackendLoadTest, StartAfterStartTheCacheServesAndIsRefreshed) {
    Start();
    ASSERT_TRUE(RunUntil([&] { return Has("second"); })) << logs.Dump();
    Settle();
    EXPECT_EQ(events, kLoad);
    EXPECT_TRUE(fs::exists(data.path() / "en-us_alldata.dat"));
    EXPECT_TRUE(fs::exists(data.path() / "en-us_fp.dat"));
    // The version the demo data starts with; it is raised to 15 further down.
    EXPECT_EQ(StoredVersion(), 14);
    ASSERT_NE(Api().GetProductByGlobalProductId("30412286"), nullptr);
    EXPECT_EQ(Api().GetProductByGlobalProductId("30412286")->ProductId, "100101");
    EXPECT_NE(Api().GetFlag("en-us"), nullptr);
    EXPECT_EQ(Requests(kCatalogue), 1);

    // Second start: the cached front page ends the load, the full parse follows, nothing is downloaded.
    Start();
    ASSERT_TRUE(RunUntil([&] { return Has("second"); }));
    Settle();
    EXPECT_EQ(events, kLoad);
    EXPECT_NE(Api().FrontPageModel(), nullptr);
    EXPECT_EQ(Requests(kCatalogue), 1);

    // A newer catalogue on the back end is fetched in the background and stored for the next start.
    demo->backend().SetDataVersion("en-us", 15);
    // Read before the start, so the later comparison shows that this run rewrote the file.
    auto before = fs::last_write_time(data.path() / "en-us_alldata.dat");
    Start();
    // The cached load reports "second" by itself, while the version changes when the background
    // download is stored, so both have to be awaited.
    ASSERT_TRUE(RunUntil([&] { return Has("second") && StoredVersion() == 15; }));
    Settle();
    EXPECT_EQ(Requests(kCatalogue), 2);
    EXPECT_NE(fs::last_write_time(data.path() / "en-us_alldata.dat"), before);

    // A cache file cut short is dropped; the same start loads in the foreground.
    fs::resize_file(data.path() / "en-us_alldata.dat", 1000);
    Start();
    ASSERT_TRUE(RunUntil([&] { return Has("second"); }));
    Settle();
    EXPECT_EQ(Requests(kCatalogue), 3);
    // The file was cut to 1000 bytes, so a larger size shows that it was written again in full.
    EXPECT_GT(fs::file_size(data.path() / "en-us_alldata.dat"), 1000u);
    EXPECT_NE(Api().GetProductByGlobalProductId("30412286"), nullptr);
}

TEST_F(DemoBackendLoadTest, AMissingTranslationGivesTheDefaultLocalesTexts) {
    {
        // A short-lived engine on the same data folder stores the language choice. The block ends
        // it before Start creates its own, which then reads the saved preference.
        engine::EngineConfig config;
        config.dataPath = data.path();
        engine::Engine prefs(config);
        engine::PlayerPrefs::SetString("Language", "de-de");
        engine::PlayerPrefs::Save();
    }
    demo->backend().SetFault("/languages/de-de", sim::BackendFault::Status(404));
    Start();
    ASSERT_TRUE(RunUntil([&] { return Has("second"); })) << logs.Dump();
    EXPECT_TRUE(Has("charset false")) << "de-de has a character set";
    // The first request and three more after the 404 answers, before the default locale is used
    // instead.
    EXPECT_EQ(Requests("/languages/de-de"), 4);
    EXPECT_EQ(LanguageController::Instance()->LoadedLocale(), "en-us");
    // A text without a translation comes back as its key behind a "#MISSING#" mark, not as an
    // empty string.
    EXPECT_EQ(LanguageController::Instance()->GetTranslation("generic_yesterday"), "#MISSING#generic_yesterday");
    // The fallback changes the texts alone; the locale used towards the back end stays the chosen
    // one.
    EXPECT_EQ(Api().ApiLocale(), "de-de");
}

TEST_F(DemoBackendLoadTest, ALaterBackEndOnTheSameDataFolderKeepsItsAddressesValid) {
    int port = demo->backend().port();
    std::ifstream stored(data.path() / app::DemoBackend::kPortFile);
    int kept = 0;
    stored >> kept;
    EXPECT_EQ(kept, port);
    // The first back end has to let go of its port before another can listen on the same number.
    demo.reset();  // the first run ends

    // A new resources folder with the old data folder, so the port can be carried over by nothing
    // but the file in the data folder.
    TempDataDir otherResources{"resources"};
    auto simData = fs::path(ZELTO_SIM_DIR) / "data";
    auto again = app::DemoBackend::Start(simData, otherResources.path(), data.path());
    ASSERT_TRUE(again) << again.error().message;
    EXPECT_EQ(again.value()->backend().port(), port) << "the cached catalogue names this port";
    // Handed to the fixture because its destructor uses demo and needs a running back end there.
    demo = std::move(again.value());
}

}  // namespace
}  // namespace zelto::test
