/*
 * Tests of the translation lists: where long texts are broken, which scene labels take a text,
 * what a look-up gives for a missing one and how a download ends. The fixture builds a hub, four
 * labels and a built-in list, loads the scene and then publishes settings that point at a local
 * server. Tests feed the controller either directly with LoadString or through Download, which
 * steps the scene until the callback answers. They read back the controller's list, the labels or
 * the captured log.
 */
#include "catalogue/LanguageController.h"

#include "catalogue/ApiV2.h"
#include "catalogue/WebAPI.h"
#include "engagement/GAManager.h"
#include "tests/catalogue/LoadFixture.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/LogCapture.h"
#include "tests/support/SteppedScene.h"
#include "ui/Text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using namespace zelto;
using zelto::test::ScriptedAnswer;
using zelto::test::TranslationFile;

// The span only views the string's bytes. Callers pass a temporary, which lives until the end of
// the full expression and so outlasts the LoadString call.
std::span<const uint8_t> Bytes(const std::string& s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

class LanguageControllerTest : public ::testing::Test {
protected:
    LanguageControllerTest() {
        scene.CreateHub();
        scene.Create("GAManager").AddComponent<GAManager>();
        auto& canvas = scene.Create("Canvas");
        // The order gives the indexes the tests use: labels[0] is title, [1] Text, [2] not_a_key
        // and [3] empty_key, one case of the binding rules each.
        for (const char* name : {"title", "Text", "not_a_key", "empty_key"}) {
            auto* label = scene.Create(name, &canvas).AddComponent<ui::Text>();
            label->SetText("scene text");
            labels.push_back(label);
        }
        labels[0]->gameObject().SetActive(false);  // inactive labels are translated too
        languages = scene.Create("LanguageController").AddComponent<LanguageController>();
        scene.WriteResource("Languages/en-us.xml", TranslationFile({{"builtin", "Built in"}}));
        scene.Load();

        auto markets = std::make_shared<RuvoSettings>();
        markets->LanguageUrl = server.Url("/lang/");
        // The case differs from the de-de entry in the list below, yet the fallback test finds its
        // requests at /lang/de-de.
        markets->DefaultLocale = "de-DE";
        std::vector<Locale> list;
        for (const char* name : {"en-us", "de-de", "fr-fr"}) {
            Locale m;
            m.LocaleName = name;
            m.Shown = true;
            list.push_back(m);
        }
        markets->Locales = list;
        WebAPI::Instance().api->SetSettings(markets);
    }

    // Loads a list straight from bytes, as a download would, and returns the texts by key.
    std::string Loaded(const std::string& key) {
        // Reads the list itself and not GetTranslation, so a text comes back as stored, without
        // #MISSING# marks or the built-in list.
        for (const auto& t : languages->TextObjects()) {
            if (t.Name == key) return t.Translation;
        }
        return "(none)";
    }
    std::optional<bool> Download(const std::string& locale) {
        std::optional<bool> result;
        languages->LoadLanguage(locale, [&](bool ok) { result = ok; });
        // An empty optional means that no callback came within 20 seconds of real time, which the
        // comparisons below tell apart from a load that reported false.
        scene.RunUntilReal([&] { return result.has_value(); }, 20);
        return result;
    }

    test::SteppedScene scene;
    test::LocalHttpServer server;
    test::LogCapture logs;
    LanguageController* languages = nullptr;
    std::vector<ui::Text*> labels;
};

TEST_F(LanguageControllerTest, LongTextsBreakAtTheSpacesNearestTheLineWidth) {
    std::string sixtyThree = "aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii jjjj kkkk llll mmm";
    ASSERT_EQ(sixtyThree.size(), 63u);
    // Entries are worked through in file order: "long" is broken at a width of 26, and "after"
    // once search_message_2 has widened it. For "long", 63 / 26 gives two breaks, aimed at 26 and
    // 52.
    EXPECT_FALSE(languages->LoadString("en-us", Bytes(TranslationFile({
                                                    {"long", sixtyThree},
                                                    {"save_button", sixtyThree},
                                                    {"tag_label", sixtyThree},
                                                    {"withbr", "one two<br>three four five six seven eight nine"},
                                                    {"last_space", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa b"},
                                                    {"search_message_2", sixtyThree},
                                                    {"after", sixtyThree},
                                                }))));
    std::string expected = sixtyThree;
    expected[24] = '\n';  // the space at 24 is nearer 26 than the one at 29
    expected[54] = '\n';  // and 54 nearer 52 than 49
    EXPECT_EQ(Loaded("long"), expected);
    // The same 63 characters as "long", but the key decides too: these two come back whole.
    EXPECT_EQ(Loaded("save_button"), sixtyThree);
    EXPECT_EQ(Loaded("tag_label"), sixtyThree);
    // A text that already has a marked break gets no further ones, and in this locale the mark
    // itself stays.
    EXPECT_EQ(Loaded("withbr"), "one two<br>three four five six seven eight nine");
    EXPECT_EQ(Loaded("last_space"), "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa b");
    // That key widens the lines to 32 before it is broken, with two breaks counted at the old width: the
    // second would fall on the last space, which is never replaced.
    std::string wider = sixtyThree;
    wider[34] = '\n';
    EXPECT_EQ(Loaded("search_message_2"), wider);
    EXPECT_EQ(Loaded("after"), wider) << "63 / 32 gives one break";
    EXPECT_EQ(languages->PerfectBreakLine(), 32);
}

TEST_F(LanguageControllerTest, SomeScriptsOnlyTurnMarkedBreaksIntoLineFeeds) {
    // At 42 characters the text is past the starting line width of 26, yet no space in it is
    // replaced.
    languages->LoadString("ja-jp", Bytes(TranslationFile({{"t", "aaaa bbbb cccc dddd eeee ffff gggg<br>hhhh"}})));
    EXPECT_EQ(Loaded("t"), "aaaa bbbb cccc dddd eeee ffff gggg\nhhhh");
}

TEST_F(LanguageControllerTest, LabelsNamedAfterKeysAreTranslated) {
    languages->LoadString("ar-sa", Bytes(TranslationFile({{"title", "Titre"}, {"Text", "never"}, {"empty_key", ""}})));
    EXPECT_EQ(labels[0]->text, "Titre");
    EXPECT_TRUE(labels[0]->isRightToLeftText);
    EXPECT_EQ(labels[1]->text, "scene text") << "objects named Text are never bound";
    EXPECT_EQ(labels[2]->text, "scene text") << "no key of that name";
    // A key that is present with an empty text is marked, unlike an absent key, which leaves the
    // scene's text alone.
    EXPECT_EQ(labels[3]->text, "#MISSING_empty_key#");
    languages->LoadString("en-us", Bytes(TranslationFile({{"title", "Title"}})));
    EXPECT_FALSE(labels[0]->isRightToLeftText);
}

TEST_F(LanguageControllerTest, LookUpsMarkWhatIsMissing) {
    EXPECT_EQ(languages->GetTranslation("builtin"), "Built in") << "the built-in list answers first";
    languages->LoadString("en-us", Bytes(TranslationFile({{"a", "one<br>two\nthree"}, {"blank", ""}})));
    EXPECT_EQ(languages->GetTranslation("a", true), "one two three");
    EXPECT_EQ(languages->GetTranslation("a"), "one<br>two\nthree");
    // An absent key is named after the mark; a key with an empty text gives the mark alone.
    EXPECT_EQ(languages->GetTranslation("nothing"), "#MISSING#nothing");
    EXPECT_EQ(languages->GetTranslation("blank"), "#MISSING#");
    EXPECT_TRUE(logs.Contains("Translation key -nothing- is not found."));
}

TEST_F(LanguageControllerTest, AnEmptyOrUnreadableAnswerStillLetsTheLoadGoOn) {
    // The built-in list answers only while the loaded one is empty, so the two expected texts
    // together show whether the old list was dropped or kept.
    struct Case {
        const char* name;
        std::string body;
        const char* old;      // what the earlier list's key reads afterwards
        const char* builtIn;  // and the built-in list's key
    };
    // The last case cuts at 120 bytes, or 60 UTF-16 code units: 40 go to the declaration and its
    // line feed, and the rest ends inside the root element's opening tag.
    const Case cases[] = {
        {"empty", "", "#MISSING#old", "Built in"},  // the list is emptied: the built-in one answers
        {"no declaration", "<ArrayOfTextObject><TextObject Name=\"x\">y</TextObject></ArrayOfTextObject>",
         "#MISSING#old", "Built in"},
        {"broken xml", TranslationFile({{"x", "y"}}).substr(0, 120), "Old", "#MISSING#builtin"},  // the list stays
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        languages->LoadString("en-us", Bytes(TranslationFile({{"old", "Old"}})));
        server.Answer("/lang/en-us", ScriptedAnswer::Status(200, c.body));
        EXPECT_EQ(Download("en-us"), std::optional<bool>(true));
        EXPECT_EQ(languages->GetTranslation("builtin"), c.builtIn);
        EXPECT_EQ(languages->GetTranslation("old"), c.old);
    }
}

TEST_F(LanguageControllerTest, AFailedDownloadFallsBackOnceToTheDefaultLocale) {
    server.Answer("/lang/fr-fr", ScriptedAnswer::Status(404));
    server.Answer("/lang/de-de", ScriptedAnswer::Status(500));
    EXPECT_EQ(Download("fr-fr"), std::optional<bool>(false));
    EXPECT_EQ(server.Requests("/lang/de-de").size(), 4u);
    EXPECT_EQ(server.Requests("/lang/en-us").size(), 0u) << "no try of en-us when the market names a default";
    EXPECT_TRUE(logs.Contains("LANGUAGEXML L: FALLBACK NOT LOADED D: de-de"));
    EXPECT_EQ(Download("xx-xx"), std::optional<bool>(false)) << "a locale the market does not show";
    EXPECT_TRUE(logs.Contains("Error getting locale from settings: xx-xx"));
}

}  // namespace
