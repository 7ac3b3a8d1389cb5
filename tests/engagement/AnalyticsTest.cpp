/*
 * Checks analytics reports by what arrives in AnalyticsCapture or the log. TealiumInitializer puts
 * the common keys, which depend on the hub's locale and the screen's orientation, in front of the
 * ones made from a call's arguments; Tealium adds the name and sends the list. The fixture
 * therefore builds a hub and a loaded scene, while the tests of Tealium's own call and of the
 * address builder need no scene. GAManager is tested apart, for what it logs and what it holds
 * back.
 */
#include "engagement/GAManager.h"
#include "engagement/Tealium.h"
#include "engagement/TealiumInitializer.h"
#include "engine/Application.h"
#include "tests/support/AnalyticsCapture.h"
#include "tests/support/LogCapture.h"
#include "tests/support/SteppedScene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zelto::test {
namespace {

// A hub for the locale and the facade, woken.
class TealiumInitializerTest : public ::testing::Test {
protected:
    void SetUp() override {
        hub = &s.CreateHub();
        tealium = s.Create("Tealium").AddComponent<TealiumInitializer>();
        s.Load();
    }
    // The orientation is a static of Screen and outlives the scene, so without this reset a
    // landscape test would change the `device_orientation` seen by tests that run after it.
    void TearDown() override { engine::Screen::orientation = engine::ScreenOrientation::Portrait; }
    // Call it only after an event has been captured, because back() needs a list that is not
    // empty.
    const platform::AnalyticsEvent& Last() const { return analytics.events().back(); }

    // Declared before the scene, so it is constructed first and destroyed last and can take events
    // for the scene's whole life.
    AnalyticsCapture analytics;
    SteppedScene s;
    TilkController* hub = nullptr;
    TealiumInitializer* tealium = nullptr;
};

TEST_F(TealiumInitializerTest, AnEventCarriesEveryKeyInItsOrder) {
    // The last argument picks the kind: false gives "link" here, true gives "view" in the next
    // test. The levels appear one by one and also joined with ">" as the page name.
    tealium->TrackEvent({"product_listing", "Chairs"}, "camera_view", "tap", "category_selected",
                        {{"subcategory_selected", "Armchairs"}, {"category_selected", "Chairs"}}, "g1", false);
    ASSERT_EQ(analytics.events().size(), 1u);
    EXPECT_EQ(Last().kind, "link");
    // The pairs are compared as a sequence, so a moved key fails like a wrong value. The 17 pairs
    // are 7 common ones, 9 from the arguments in the order of the parameters, and `link_id` at the
    // end.
    platform::AnalyticsData expected{{"site_platform", "android"},
                                     {"version", "dev0"},
                                     {"visit_country", "us"},
                                     {"visit_language", "en"},
                                     {"connection_status", "online"},
                                     {"device_orientation", "portrait"},
                                     {"environment", "dev"},
                                     {"site_level_1", "product_listing"},
                                     {"site_level_2", "Chairs"},
                                     {"page_name", "product_listing>Chairs"},
                                     {"previous_page_name", "camera_view"},
                                     {"navigation_event", "tap"},
                                     {"content_event", "category_selected"},
                                     {"subcategory_selected", "Armchairs"},
                                     {"category_selected", "Chairs"},
                                     {"product_ids", "g1"},
                                     {"link_id", "zelto"}};
    EXPECT_EQ(Last().data, expected);
}

TEST_F(TealiumInitializerTest, AViewIsNamedByItsScreenTitleAndEmptyArgumentsAddNoKeys) {
    tealium->TrackEvent({}, "", "", "", {}, "", true);
    EXPECT_EQ(Last().kind, "view");
    // Nine pairs: the 7 common ones, `page_name`, which is kept even without levels, and the
    // closing `screen_title`.
    EXPECT_EQ(Last().data.size(), 9u);
    EXPECT_EQ(Last().Get("page_name"), "");
    EXPECT_EQ(Last().data.back(), (std::pair<std::string, std::string>{"screen_title", "zelto"}));
    for (const char* key : {"site_level_1", "previous_page_name", "navigation_event", "content_event", "product_ids"})
        EXPECT_FALSE(Last().Has(key)) << key;
}

TEST_F(TealiumInitializerTest, ALocaleThatDoesNotSplitInTwoIsUnknown) {
    struct Case {
        std::string locale, language, country;
    };
    // Only a locale of exactly two parts is taken over, with its case unchanged: "de-ch" gives
    // "de" and "ch". One part, as in "en", or three, as in "en-us-x", give "un" for the language
    // and "UN" for the country.
    for (const Case& c :
         std::vector<Case>{{"de-ch", "de", "ch"}, {"en", "un", "UN"}, {"en-us-x", "un", "UN"}, {"", "un", "UN"}}) {
        SCOPED_TRACE(c.locale);
        hub->SetLocale(c.locale);
        auto common = tealium->GetSegmentation();
        ASSERT_EQ(common.size(), 7u);
        // The country stands before the language here, the reverse of their order in the locale.
        EXPECT_EQ(common[2], (std::pair<std::string, std::string>{"visit_country", c.country}));
        EXPECT_EQ(common[3], (std::pair<std::string, std::string>{"visit_language", c.language}));
    }
}

TEST_F(TealiumInitializerTest, OnlyLandscapeLeftIsLandscape) {
    engine::Screen::orientation = engine::ScreenOrientation::LandscapeLeft;
    tealium->TrackEvent({"camera_view"}, "", "", "", {}, "", false);
    EXPECT_EQ(Last().Get("device_orientation"), "landscape");
    // Changed without loading the scene again: the orientation is read at each report, not once at
    // the start.
    engine::Screen::orientation = engine::ScreenOrientation::LandscapeRight;
    tealium->TrackEvent({"camera_view"}, "", "", "", {}, "", false);
    EXPECT_EQ(Last().Get("device_orientation"), "portrait");
}

TEST(TealiumTest, TheNameReplacesAPairOfItsKeyInPlaceAndNoNameSendsNothing) {
    AnalyticsCapture analytics;
    // The name goes in under `screen_title`. The list already has that key, so "old" is
    // overwritten at position 0 and no second pair is added.
    Tealium::TrackView("zelto", {{"screen_title", "old"}, {"a", "1"}});
    ASSERT_EQ(analytics.events().size(), 1u);
    EXPECT_EQ(analytics.events()[0].data, (platform::AnalyticsData{{"screen_title", "zelto"}, {"a", "1"}}));
    Tealium::TrackEvent("");
    EXPECT_EQ(analytics.events().size(), 1u);
}

TEST(TealiumInitializerUrlTest, CampaignParametersFollowTheAddressAndItsOwnQuery) {
    struct Case {
        std::string url, productId, expected;
    };
    const std::string campaign = "utm_source=zelto_app&utm_medium=app&utm_campaign=zelto_app";
    // The parameters are joined with "&" if the address already has a "?", and with "?" otherwise.
    // The product id is percent-encoded, so "a&b=c" becomes "a%26b%3Dc" and stays one value
    // instead of starting a new parameter. Without an id `utm_content` is left out, but `utm_term`
    // still closes the address.
    for (const Case& c : std::vector<Case>{
             {"https://shop.example/p?x=1", "12 3",
              "https://shop.example/p?x=1&" + campaign + "&utm_content=12%203&utm_term=interaction"},
             {"https://shop.example/p", "g1",
              "https://shop.example/p?" + campaign + "&utm_content=g1&utm_term=interaction"},
             {"https://shop.example/p", "", "https://shop.example/p?" + campaign + "&utm_term=interaction"},
             {"https://shop.example/p", "a&b=c",
              "https://shop.example/p?" + campaign + "&utm_content=a%26b%3Dc&utm_term=interaction"}}) {
        EXPECT_EQ(TealiumInitializer::GetUrlInfo(c.url, c.productId), c.expected);
    }
}

TEST(GAManagerTest, ADebugBuildLogsEveryReportAndSendsNoHits) {
    AnalyticsCapture analytics;
    LogCapture log;
    SteppedScene s;
    auto* reporter = s.Create("GAManager").AddComponent<GAManager>();
    s.Load();
    s.StepFrames(1);
    ASSERT_EQ(GAManager::Instance, reporter);

    reporter->RegisterError("FAIL START", "DOWNLOAD DATA", "", 404);
    reporter->RegisterEvent("RESCAN", "SETTINGS");
    EXPECT_EQ(log.Count(engine::LogType::Warning, "Register Error: FAIL START L: DOWNLOAD DATA D:  CODE: 404"), 1u);
    EXPECT_EQ(log.Count(engine::LogType::Warning, "Register Event: RESCAN"), 1u);
    // Starts are counted apart from hits, so a report that opened the tracker without sending
    // anything would show up here.
    EXPECT_EQ(analytics.hits->trackingStarts(), 0);
    EXPECT_TRUE(analytics.hits->hits().empty());
}

}  // namespace
}  // namespace zelto::test
