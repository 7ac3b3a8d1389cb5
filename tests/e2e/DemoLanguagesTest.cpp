#include "app/SceneAR.h"
#include "engine/GameObject.h"
#include "sim/BackendData.h"
#include "tests/support/SteppedScene.h"
#include "ui/Text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>

namespace zelto::test {
namespace {

namespace fs = std::filesystem;

const std::regex kKeyShape("[a-z][a-z0-9]*(_[a-z0-9]+)+");

bool IsKey(const std::string& s) {
    return std::regex_match(s, kKeyShape);
}

// Every demo language has a text, in its own language, for each translation key the scene shows: the
// texts named after a key (the language controller fills them), texts whose set text is a key, and
// every key of the reference language, en-us, which holds the keys the views ask for in code (the
// demo's trace has no missing key, SnapshotsTest).
TEST(DemoLanguagesTest, EveryDemoLanguageHasATextForEveryKeyTheSceneShows) {
    fs::path data = fs::path(ZELTO_SIM_DIR) / "data";
    auto loaded = sim::BackendData::Load(data);
    ASSERT_TRUE(loaded.ok()) << loaded.error().message;
    const sim::BackendData& demo = loaded.value();

    std::map<std::string, std::string> keys;  // key -> where it is shown
    {
        SteppedScene s;
        app::BuildSceneAR(s.engine());
        for (ui::Text* text : s.scene().FindObjectsOfType<ui::Text>(true)) {
            const std::string& name = text->gameObject().name();
            if (IsKey(name)) keys.emplace(name, "a text named after it");
            if (IsKey(text->text)) keys.emplace(text->text, "the text of " + name);
        }
    }
    ASSERT_GT(keys.size(), 10u);
    const auto* reference = demo.Texts("en-us");
    ASSERT_TRUE(reference);
    for (const auto& pair : *reference) keys.emplace(pair.name, "en-us");

    std::set<std::string> locales;
    for (const auto& entry : fs::directory_iterator(data / "languages")) locales.insert(entry.path().stem().string());
    ASSERT_GE(locales.size(), 4u);
    // Left out on purpose: the app shows its missing-key text for it.
    keys.erase("generic_yesterday");
    for (const auto& locale : locales) {
        const auto* texts = demo.Texts(locale);
        ASSERT_TRUE(texts) << locale;
        std::map<std::string, std::string> byKey;
        for (const auto& pair : *texts) byKey[pair.name] = pair.text;
        std::string missing;
        for (const auto& [key, where] : keys) {
            auto it = byKey.find(key);
            if (it == byKey.end() || it->second.empty()) missing += "\n  " + key + " (" + where + ")";
        }
        EXPECT_TRUE(missing.empty()) << locale << " has no text for:" << missing;
    }
}

// The texts that name the other phone of a shared session carry the placeholder its views replace.
TEST(DemoLanguagesTest, TheTextsNamingTheOtherPhoneCarryThePlaceholderTheViewsFill) {
    auto loaded = sim::BackendData::Load(fs::path(ZELTO_SIM_DIR) / "data");
    ASSERT_TRUE(loaded.ok()) << loaded.error().message;
    for (const char* locale : {"en-us", "en-gb", "de-de", "de-ch", "fr-ch", "tr-tr"}) {
        const auto* texts = loaded.value().Texts(locale);
        ASSERT_TRUE(texts) << locale;
        for (const auto& pair : *texts) {
            if (pair.name == "ft_pairing_success_body" || pair.name == "furnish_together_status") {
                EXPECT_NE(pair.text.find("<NAME>"), std::string::npos) << locale << " " << pair.name;
            }
        }
    }
}

}  // namespace
}  // namespace zelto::test
