/*
 * Runs the whole start-up load against a scripted server and checks the reported events, the
 * requests made, the cached files and the stored preferences. A test sets up answers and settings,
 * calls Start, steps until a given event and then looks at what was left behind. The settings come
 * first, authentication then yields a token, and the catalogue download carries that token. A
 * second Start within a test finds the cache and stored version of the first. The list of events
 * begins anew with a start, while the server's request counts run on, and many expected numbers
 * rest on that difference.
 */
#include "catalogue/CatalogueCache.h"
#include "catalogue/LanguageController.h"
#include "catalogue/RijndaelManagedEncryption.h"
#include "core/SplashLogoBehaviour.h"
#include "engine/Time.h"
#include "sim/BundleWriter.h"
#include "ui/FontAsset.h"
#include "ui/Text.h"
#include "engagement/iOSLocale.h"
#include "engine/NetworkReachability.h"
#include "engine/PlayerPrefs.h"
#include "platform/Cipher.h"
#include "platform/NativePopup.h"
#include "tests/catalogue/LoadFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace zelto;
using zelto::test::CatalogueAnswer;
using zelto::test::CatalogueJson;
using zelto::test::ScriptedAnswer;
using EventList = std::vector<std::string>;

// A start from the network and one from the cache report this same sequence, so the events alone
// do not tell them apart. Tests that care also look at the request counts.
const EventList kFullLoad = {"progress 0", "progress 0.1",  "charset true",  "progress 0.5", "settings",
                             "progress 1", "finished true", "callback true", "second"};
// Every failing load that is compared with this ends with these three events, but what comes
// before depends on how far it got; hence the comparison with Tail.
const EventList kFailure = {"finished false", "callback false", "progress -1"};

// With fewer than n events the whole list comes back, so a short record shows up as a mismatch and
// no iterator is formed before the beginning.
EventList Tail(const EventList& events, size_t n) {
    return events.size() < n ? events : EventList(events.end() - static_cast<std::ptrdiff_t>(n), events.end());
}

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// string, not an error.
std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class StartupLoadTest : public zelto::test::LoadFixture {
protected:
    // Leaves a filled cache behind for tests that start again. A failed ASSERT returns only from
    // this helper, so the calling test carries on after it.
    void FirstStart() {
        Start();
        ASSERT_TRUE(RunUntilEvent("second")) << logs.Dump();
        Settle(0.3);
    }
    // "progress -1" is the last of the failure events, so the other two are already recorded when
    // this returns true.
    bool Failed() { return RunUntilEvent("progress -1"); }
    // The fallback of -7 is no version the tests use, so a preference that was never written
    // cannot pass for a stored one.
    int StoredVersion() { return engine::PlayerPrefs::GetInt("en-usDATAVERSION", -7); }
};

TEST_F(StartupLoadTest, AFirstStartDownloadsEverythingAndReportsInOrder) {
    FirstStart();
    EXPECT_EQ(Events(), kFullLoad);
    EXPECT_TRUE(std::filesystem::exists(DataFile("en-us_alldata.dat")));
    EXPECT_TRUE(std::filesystem::exists(DataFile("en-us_fp.dat")));
    EXPECT_EQ(StoredVersion(), 1);
    EXPECT_EQ(engine::PlayerPrefs::GetString("Language"), "en-us");
    ASSERT_NE(Api().GetProductByGlobalProductId("g2"), nullptr);
    EXPECT_EQ(Api().GetProductByGlobalProductId("g2")->ProductId, "p2");
    EXPECT_EQ(Api().FrontPageModel(), nullptr) << "a downloaded front page serves the next start only";
    EXPECT_NE(Api().GetFlag("en-us"), nullptr);
    EXPECT_NE(Api().GetFlag("US"), nullptr);
    EXPECT_EQ(Api().GetFlag("se"), nullptr);
    EXPECT_EQ(LanguageController::Instance()->GetTranslation("hello_title"), "Hello");

    // The wire: the cookie on the settings request, a fresh enciphered body and the token downstream.
    auto settingsRequests = server.Requests("/prod/2");
    ASSERT_EQ(settingsRequests.size(), 1u);
    EXPECT_FALSE(settingsRequests[0].Header("X-Cookie").empty());
    auto auth = server.Requests("/auth");
    ASSERT_EQ(auth.size(), 1u);
    // Authentication sends the same cookie as the settings request, not a newly made one.
    EXPECT_EQ(auth[0].Header("X-Cookie"), settingsRequests[0].Header("X-Cookie"));
    auto body = RijndaelManagedEncryption::DecryptRijndael(auth[0].body);
    ASSERT_TRUE(body);
    // The deciphered body is not strict JSON, since its keys have no quotes, so it is compared as
    // text. Only the start and the end are checked; the address between them is left open.
    EXPECT_TRUE(body->starts_with("{\n\tAddress: \"")) << body.value();
    EXPECT_TRUE(body->ends_with("\",\n\tKey: \"" + std::string(kApiKey) + "\"\n}")) << body.value();
    EXPECT_EQ(server.Requests("/catalogue/en-us/2/0").at(0).Header("Token"), kToken);
    EXPECT_EQ(RequestCount("/fp/en-us/2"), 1u);

    // Secrets of the settings and the session stay out of the log and off the disk.
    EndRun();
    for (const char* secret : {kApiKey, kToken, kClientSecret, kPassword}) {
        EXPECT_FALSE(logs.Contains(secret)) << secret;
        // DataFile with an empty name gives the data directory itself. The scan runs after EndRun,
        // so it sees the files as the run left them.
        for (const auto& file : std::filesystem::recursive_directory_iterator(DataFile(""))) {
            if (!file.is_regular_file()) continue;
            EXPECT_EQ(ReadFile(file.path()).find(secret), std::string::npos) << file.path();
        }
    }
}

TEST_F(StartupLoadTest, ASecondStartEndsFromTheCachedFrontPageAndParsesAfter) {
    FirstStart();
    Start();
    // The empty store can be observed only between "finished true" and "second", because the
    // catalogue is parsed in that gap. The predicate therefore records it while stepping; after
    // the loop it would be too late to check.
    bool storeEmptyAtFinish = false;
    ASSERT_TRUE(RunUntil([&] {
        if (CountEvent("finished true") == 1 && !storeEmptyAtFinish && CountEvent("second") == 0) {
            storeEmptyAtFinish = Api().ProductDictionary().empty();
        }
        return CountEvent("second") > 0;
    }));
    Settle(0.3);
    EXPECT_EQ(Events(), kFullLoad);
    EXPECT_TRUE(storeEmptyAtFinish) << "the front page ended the load before the catalogue was in";
    EXPECT_NE(Api().FrontPageModel(), nullptr);
    EXPECT_EQ(Api().GetProductById("p1", true)->GlobalProductId, "g1") << "answered from the front page";
    // The counts cover both starts. One catalogue request means the second start made none, while
    // two for authentication and for the front page mean one per start.
    EXPECT_EQ(RequestCount("/catalogue/en-us/2/0"), 1u) << "no catalogue download";
    EXPECT_EQ(RequestCount("/auth"), 2u) << "one authentication, for the front page";
    EXPECT_EQ(RequestCount("/fp/en-us/2"), 2u);
    EXPECT_EQ(Api().ProductDictionary().size(), 3u);
}

TEST_F(StartupLoadTest, ANewerCatalogueIsStoredInTheBackgroundForTheNextStart) {
    FirstStart();
    // The first start stored version 1. A higher number in the settings is what makes the next
    // start fetch the catalogue although a cache exists.
    Market("en-us").DataVersion = 2;
    ServeCatalogue("en-us", CatalogueJson(5));
    Start();
    // The background download may finish after "second", so both conditions are awaited before the
    // cache file is read.
    ASSERT_TRUE(RunUntil([&] { return CountEvent("second") > 0 && StoredVersion() == 2; }));
    Settle(0.3);
    EXPECT_EQ(Api().ProductDictionary().size(), 3u) << "this run keeps the cached catalogue";
    EXPECT_EQ(CountEvent("finished true"), 1u);
    EXPECT_EQ(RequestCount("/catalogue/en-us/2/0"), 2u);
    auto cached = ParseCatalogue(ReadFile(DataFile("en-us_alldata.dat")));
    ASSERT_TRUE(cached);
    EXPECT_EQ(cached.value()->Products.size(), 5u);

    Start();
    ASSERT_TRUE(RunUntilEvent("second"));
    Settle(0.3);
    EXPECT_EQ(Api().ProductDictionary().size(), 5u);
    // The stored version now equals the market's, so this third start reads the five products from
    // the file and the count stays at 2.
    EXPECT_EQ(RequestCount("/catalogue/en-us/2/0"), 2u);
}

TEST_F(StartupLoadTest, ACacheThatCannotBeUsedLeadsToAForegroundLoad) {
    struct Case {
        const char* name;
        std::string content;
    };
    // The stored version still matches the market's in each case, so only the content of the file
    // can send the load back to the server. The partial catalogue does hold a product, "z", which
    // must not reach the store.
    const Case cases[] = {
        {"truncated", CatalogueJson(3).substr(0, 90)},
        {"partial", R"({"CatalogueType":"x","Partial":true,"Products":[{"ProductId":"z"}]})"},
        {"empty", R"({"Products":[]})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FirstStart();
        // Taken after FirstStart, because that call downloads only in the first round; later
        // rounds find the cache rewritten by the round before. The check below then asks for
        // exactly one more.
        size_t downloads = RequestCount("/catalogue/en-us/2/0");
        {
            // The inner scope closes the stream, so the damaged content is on disk before Start
            // reads the file.
            std::ofstream out(DataFile("en-us_alldata.dat"), std::ios::binary | std::ios::trunc);
            out << c.content;
        }
        Start();
        ASSERT_TRUE(RunUntilEvent("second")) << logs.Dump();
        Settle(0.3);
        EXPECT_EQ(RequestCount("/catalogue/en-us/2/0"), downloads + 1);
        EXPECT_EQ(Api().ProductDictionary().size(), 3u);
        EXPECT_EQ(CountEvent("second"), 1u);
        EXPECT_FALSE(Api().ProductDictionary().Find("z"));
        auto rewritten = ParseCatalogue(ReadFile(DataFile("en-us_alldata.dat")));
        ASSERT_TRUE(rewritten);
        EXPECT_EQ(rewritten.value()->Products.size(), 3u);
    }
}

TEST_F(StartupLoadTest, WithoutANetworkTheLoadReportsAtOnce) {
    engine::Network::SetReachability(engine::NetworkReachability::NotReachable);
    Start();
    // The test does not step in between: the failure is already reported when Start returns, and
    // the full list of four events shows that the load got no further.
    EXPECT_EQ(Events(), (EventList{"progress 0", "finished false", "callback false", "progress -1"}));
    Settle(0.3);
    EXPECT_EQ(server.Count(), 0u);
}

TEST_F(StartupLoadTest, SettingsThatFormNoRecordEndTheLoad) {
    struct Case {
        const char* name;
        std::function<std::string()> answer;
        const char* logged;
    };
    // DecryptRijndael turns text that is not Base64, or was sealed with another key, into an empty
    // string. Those cases therefore end like an enciphered null, with no record at all, while
    // broken JSON takes the path that logs "Reload".
    const Case cases[] = {
        {"not base64", [] { return std::string("not*base64"); }, "L: SETTINGS - CONFIG NULL"},
        {"enciphered null", [this] { return Encipher("null"); }, "L: SETTINGS - CONFIG NULL"},
        {"not json", [this] { return Encipher("{\"AppId\":"); }, "Reload"},
        {"other key", [] { return std::string("TvCtO3atCzxyVSEZMOBfSi+71s7YZpfnV2Y36hAEuko="); },
         "L: SETTINGS - CONFIG NULL"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The log runs on from one case to the next, and several expect the same message, so
        // without clearing it an earlier case could satisfy a later one.
        logs.Clear();
        settingsAnswer = c.answer();
        Start();
        ASSERT_TRUE(Failed());
        EXPECT_EQ(Tail(Events(), 3), kFailure);
        EXPECT_TRUE(logs.Contains(c.logged)) << logs.Dump();
        EXPECT_EQ(Api().Settings(), nullptr);
    }
}

TEST_F(StartupLoadTest, BrokenCatalogueAnswersTakeTheFailurePath) {
    struct Case {
        const char* name;
        std::string answer;
        const char* logged;
    };
    // A catalogue answer is a quoted string holding Base64, which holds gzip, which holds JSON.
    // Each case breaks one layer further in, and the last one is intact but empty. As nothing
    // broken is cached, every round remains a start without a cache.
    const Case cases[] = {
        {"not base64", "\"***\"", "not Base64"},
        {"not gzip", "\"" + platform::Cipher::Base64Encode(platform::AsBytes("plain text")) + "\"", "not gzip"},
        {"not json", CatalogueAnswer("{\"Products\":[{]"), "Reload"},
        {"no products", CatalogueAnswer("{\"Products\":[]}"), "holds no products"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        logs.Clear();
        server.Answer("/catalogue/en-us/2/0", ScriptedAnswer::Status(200, c.answer));
        Start();
        ASSERT_TRUE(Failed()) << logs.Dump();
        EXPECT_EQ(Tail(Events(), 3), kFailure);
        EXPECT_TRUE(logs.Contains(c.logged)) << logs.Dump();
        EXPECT_FALSE(std::filesystem::exists(DataFile("en-us_alldata.dat"))) << "nothing broken is cached";
        EXPECT_EQ(CountEvent("second"), 0u);
    }
}

TEST_F(StartupLoadTest, ABrokenRefreshOnlyReportsAndTheCacheStays) {
    FirstStart();
    std::string before = ReadFile(DataFile("en-us_alldata.dat"));
    Market("en-us").DataVersion = 2;
    server.Answer("/catalogue/en-us/2/0", ScriptedAnswer::Status(200, "\"***\""));
    logs.Clear();
    Start();
    // The load ends from the cache whether or not the refresh has failed yet, so the test waits
    // for both, in either order.
    ASSERT_TRUE(RunUntil([&] { return CountEvent("second") > 0 && logs.Contains("not Base64"); })) << logs.Dump();
    Settle(0.3);
    EXPECT_EQ(CountEvent("finished false"), 0u);
    EXPECT_EQ(ReadFile(DataFile("en-us_alldata.dat")), before);
    // Keeping version 1 while the market has 2 matters: the difference is what makes a later start
    // try the download again.
    EXPECT_EQ(StoredVersion(), 1);
    EXPECT_EQ(Api().ProductDictionary().size(), 3u);
}

TEST_F(StartupLoadTest, AnAnswerWithoutTokenFailsOnlyAStartWithoutCache) {
    server.Answer("/auth", ScriptedAnswer::Status(200, Encipher("{\"Other\":1}")));
    Start();
    ASSERT_TRUE(Failed());
    EXPECT_TRUE(logs.Contains("L: AUTHENTICATE - ERROR CONNECT"));
    // Without a token the load stops before the catalogue request.
    EXPECT_EQ(RequestCount("/catalogue/en-us/2/0"), 0u);

    // With a cache in place the same answer goes unreported and the cached catalogue serves.
    server.Answer("/auth", ScriptedAnswer::Status(200, Encipher(std::string("{\"Token\":\"") + kToken + "\"}")));
    FirstStart();
    // The newer version forces a refresh, so this start has to authenticate again and meets the
    // answer without a token.
    Market("en-us").DataVersion = 2;
    server.Answer("/auth", ScriptedAnswer::Status(200, Encipher("{\"Other\":1}")));
    Start();
    ASSERT_TRUE(RunUntilEvent("second"));
    Settle(0.3);
    EXPECT_EQ(CountEvent("finished false"), 0u);
    EXPECT_EQ(Api().ProductDictionary().size(), 3u);
}

TEST_F(StartupLoadTest, TheCachedReauthenticationWithoutTokenEndsQuietly) {
    FirstStart();
    server.Answer("/auth", ScriptedAnswer::Status(200, Encipher("{\"Other\":1}")));
    size_t frontPages = RequestCount("/fp/en-us/2");
    logs.Clear();
    Start();
    ASSERT_TRUE(RunUntilEvent("second"));
    // Authentication for the front page can come after "second", so it is awaited on its own. The
    // Settle that follows leaves time for a front page request to appear, since its absence cannot
    // be shown any sooner.
    ASSERT_TRUE(RunUntil([&] { return RequestCount("/auth") >= 2; }));
    Settle(0.5);
    EXPECT_FALSE(logs.Contains("AUTHENTICATE")) << logs.Dump();
    EXPECT_EQ(RequestCount("/fp/en-us/2"), frontPages) << "no front page without a token";
    EXPECT_EQ(CountEvent("finished false"), 0u);
}

TEST_F(StartupLoadTest, AnOlderAppStopsAtTheUpdatePrompt) {
    auto popup = std::make_shared<platform::RecordingNativePopup>();
    platform::NativePopup::Install(popup);
    settings.AppVersion = 5;
    Start();
    ASSERT_TRUE(RunUntilEvent("progress 0.5"));
    // Steps on to show that the load really rests at the prompt: neither a further progress event
    // nor a failure follows.
    Settle(0.5);
    EXPECT_EQ(Events(), (EventList{"progress 0", "progress 0.1", "charset true", "progress 0.5"}));
    EXPECT_EQ(popup->Count("ShowMessagePopup"), 1u);
    EXPECT_EQ(RequestCount("/auth"), 0u);
    // The installed popup is shared by the whole process, so a fresh recorder takes the place of
    // the one this test counted on.
    platform::NativePopup::Install(std::make_shared<platform::RecordingNativePopup>());
}

TEST_F(StartupLoadTest, AMissingTranslationFallsBackToTheDefaultLocale) {
    Market("de-de");
    ServeCatalogue("de-de", CatalogueJson(2));
    ServeFrontPage("de-de", zelto::test::FrontPageJson());
    server.Answer("/lang/de-de", ScriptedAnswer::Status(404));
    StorePreference("Language", "de-de");
    Start();
    ASSERT_TRUE(RunUntilEvent("second")) << logs.Dump();
    EXPECT_EQ(RequestCount("/lang/de-de"), 4u) << "the request and its three re-issues";
    EXPECT_TRUE(logs.Contains("LANGUAGEXML L: FAIL DOWNLOAD LOCALE de-de"));
    EXPECT_EQ(LanguageController::Instance()->LoadedLocale(), "en-us");
    EXPECT_EQ(LanguageController::Instance()->GetTranslation("hello_title"), "Hello");
    EXPECT_EQ(LanguageController::Instance()->GetTranslation("no_such_key"), "#MISSING#no_such_key");
    // Translation and catalogue have separate locales. The missing text list moves only the first
    // to en-us; the products still come from de-de, whose catalogue has two entries and not three.
    EXPECT_EQ(Api().ApiLocale(), "de-de") << "the catalogue is still the market's";
    EXPECT_EQ(Api().ProductDictionary().size(), 2u);
}

TEST_F(StartupLoadTest, ACountryWithTwoMarketsIsLeftToTheChat) {
    Market("fr-ca");
    Market("en-ca");
    // No market has this name, so the stored language decides nothing and the choice falls to the
    // device's country.
    StorePreference("Language", "xx-xx");
    extraScene = [](engine::Scene&) { iOSLocale::Country = "ca"; };  // after the start's reset
    Start();
    ASSERT_TRUE(RunUntilEvent("progress 0.1"));
    // With two candidates the load does not pick one. It reports failure first and then progress 1
    // and 0.1, without the "progress -1" that ends a real failure.
    EXPECT_EQ(Tail(Events(), 4), (EventList{"finished false", "callback false", "progress 1", "progress 0.1"}));
    // The country is static and would carry over into later tests.
    iOSLocale::Country = "us";
}

TEST_F(StartupLoadTest, BeforeAnyDeviceCountryWasReadTheFallbackIsTheUSMarket) {
    StorePreference("Language", "xx-xx");
    // Unlike the test above, nothing sets a country after the start's reset, so an unknown
    // language alone has to lead to a usable market.
    Start();
    ASSERT_TRUE(RunUntilEvent("finished true")) << logs.Dump();
    EXPECT_EQ(Api().ApiLocale(), "en-us");
}

TEST_F(StartupLoadTest, ACharacterSetPutsItsFontsBehindTheCurrencyFonts) {
    sim::BundleWriter writer;
    // The bundle holds a regular, a bold and an unmarked font, so that the sorting into the two
    // fallback tables below can be seen.
    for (const char* font : {"NotoSans-Regular", "NotoSans-Bold", "NotoSerif"}) {
        int node = writer.AddNode(font);
        ASSERT_TRUE(writer.AddComponent(node, "FontAsset", font));
    }
    auto glb = writer.ToGlb();
    server.Answer("/charsets/latin.glb", ScriptedAnswer::Status(200, std::string(glb.begin(), glb.end())));
    Market("en-us").CharectorSetUrl = server.Url("/charsets/latin.glb");
    Market("en-us").CharectorSetVersion = 2;
    Start();
    auto font = [](const char* name) { return std::make_shared<ui::FontAsset>(name); };
    // The fonts are assigned after Start, when the hub exists, and before the stepping that brings
    // the character set in.
    Hub()->latinFontAsset = font("Latin");
    Hub()->latinBoldFontAsset = font("LatinBold");
    Hub()->CurrencyFontAsset = font("Currency");
    Hub()->CurrencyBoldFontAsset = font("CurrencyBold");
    // A fallback that is already there. It must be gone at the end, since the table is replaced
    // and not added to.
    Hub()->latinFontAsset->fallbackFontAssetTable = {font("Old")};
    ASSERT_TRUE(RunUntilEvent("second")) << logs.Dump();

    EXPECT_EQ(Events().at(1), "charset false");
    auto at = [&](const std::string& e) { return std::find(Events().begin(), Events().end(), e) - Events().begin(); };
    // Between "charset false" and "progress 0.1" lie only download progress events, and their
    // number depends on the stepping. So their range is checked instead: substr(9) cuts off
    // "progress " and leaves the number, which must be at least 0.2 and below 0.5.
    for (auto i = 2; i < at("progress 0.1"); ++i) {
        float p = std::stof(Events()[static_cast<size_t>(i)].substr(9));
        EXPECT_TRUE(p >= 0.2f && p < 0.5f) << Events()[static_cast<size_t>(i)];
    }
    EXPECT_EQ(EventList(Events().begin() + at("progress 0.1"), Events().end()),
              (EventList{"progress 0.1", "charset true", "progress 0.5", "settings", "progress 1", "finished true",
                         "callback true", "second"}));
    auto names = [](const std::shared_ptr<ui::FontAsset>& f) {
        std::vector<std::string> out;
        for (const auto& x : f->fallbackFontAssetTable) out.push_back(x->name);
        return out;
    };
    // The currency font stays first, ahead of the downloaded ones in bundle order. The bold font
    // goes to the bold table; NotoSerif, with no weight in its name, counts as regular.
    EXPECT_EQ(names(Hub()->latinFontAsset), (std::vector<std::string>{"Currency", "NotoSans-Regular", "NotoSerif"}));
    EXPECT_EQ(names(Hub()->latinBoldFontAsset), (std::vector<std::string>{"CurrencyBold", "NotoSans-Bold"}));
}

TEST_F(StartupLoadTest, AMaintenanceWindowIsShownForFiveSecondsAndTheLoadGoesOn) {
    settings.MaintenanceDate = SettingsDate{std::chrono::year_month_day(std::chrono::year(2019) / 5 / 7)};
    settings.MaintenanceStartTime = SettingsTimeSpan{std::chrono::hours(22)};
    settings.MaintenanceEndTime = SettingsTimeSpan{std::chrono::hours(23)};
    ui::Text* notice = nullptr;
    // Start runs this hook while it builds the scene, so notice is set by the time Start returns.
    // The text begins inactive, because becoming active is the sign the test waits for.
    extraScene = [&](engine::Scene& scene) {
        auto& logo = scene.CreateGameObject("SplashLogo");
        auto* behaviour = logo.AddComponent<SplashLogoBehaviour>();
        notice = scene.CreateGameObject("Maintenance", &logo.transform()).AddComponent<ui::Text>();
        behaviour->maintenanceMsg = notice;
        notice->gameObject().SetActive(false);
    };
    // The text comes from the list built in: the market's own is downloaded after the notice.
    Start();
    ASSERT_TRUE(RunUntil([&] { return notice->gameObject().activeSelf(); }));
    double shownAt = engine::Time::time();
    EXPECT_TRUE(notice->text.starts_with("Down 5/")) << notice->text;  // the day moves with the phone's offset
    EXPECT_NE(notice->text.find("/2019 "), std::string::npos) << notice->text;
    EXPECT_EQ(notice->text.find('<'), std::string::npos) << notice->text;
    ASSERT_TRUE(RunUntilEvent("progress 0.1"));
    // The small allowance covers rounding in the time summed up over the steps.
    EXPECT_GE(engine::Time::time() - shownAt, 5.0 - 1e-6);
    // The notice only delays the load, which must still run to its end.
    ASSERT_TRUE(RunUntilEvent("second"));
}

}  // namespace
