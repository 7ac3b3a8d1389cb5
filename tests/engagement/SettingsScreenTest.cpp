/*
 * Drives the settings screen through a scene built by hand, from picking a market to leaving the
 * screen, along with its flag, terms link, back button and erase gesture. A pick stays pending
 * until the screen is left: a market other than the one in effect then sends the machine to the
 * reload view and raises numbered steps, while the same market changes nothing. The fixture starts
 * with en-us in effect, so picking sv-se is a change and picking en-us is not. Recorders installed
 * in place of the native list and the browser are global, so the tests using them uninstall them
 * again.
 */
#include "catalogue/ApiV2.h"
#include "catalogue/RuvoSettings.h"
#include "catalogue/WebAPI.h"
#include "core/FiniteStateMachine.h"
#include "core/HideAllView.h"
#include "core/LiveView.h"
#include "core/ReloadFromSettingsView.h"
#include "core/TilkController.h"
#include "core/UIController.h"
#include "engagement/CountryDropdown.h"
#include "engagement/Settings.h"
#include "engagement/SettingsView.h"
#include "engine/PlayerPrefs.h"
#include "core/PressHandler.h"
#include "tests/support/LogCapture.h"
#include "tests/support/SteppedScene.h"
#include "platform/ListPicker.h"
#include "platform/SystemBrowser.h"
#include "ui/Button.h"
#include "ui/Text.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace zelto::test {
namespace {

// The hub with the main machine (live view, settings view, the reload view) and the settings panel with
// its market rows, over market settings offering three markets.
class SettingsScreenTest : public ::testing::Test {
protected:
    // The order matters: stored preferences go before the hub exists, the market settings are in
    // place before the scene loads, and the step handler is attached last so that it hears only
    // what a test causes.
    void SetUp() override {
        engine::PlayerPrefs::DeleteAll();
        hub = &s.CreateHub();
        auto& machine = s.Create("FSM", &hub->gameObject());
        fsm = machine.AddComponent<FiniteStateMachine>();
        fsm->StartState = s.Create("LiveView", &machine).AddComponent<LiveView>();
        s.Create("HideAllView", &machine).AddComponent<HideAllView>();
        s.Create("SettingsView", &machine).AddComponent<SettingsView>();
        reload = s.Create("ReloadFromSettingsView", &machine).AddComponent<ReloadFromSettingsView>();
        hub->FSM = fsm;
        auto& panel = s.Create("Settings");
        settings = panel.AddComponent<Settings>();
        auto& list = s.scene().CreateGameObject<ui::RectTransform>("Market List", &panel.transform());
        dropdown = list.AddComponent<CountryDropdown>();
        dropdown->_viewport = dynamic_cast<ui::RectTransform*>(&list.transform());
        auto& header = s.Create("Header", &list);
        header.AddComponent<ui::Button>();
        auto* headerItem = header.AddComponent<DropdownItem>();
        headerItem->_label = s.Create("Label", &header).AddComponent<ui::Text>();
        dropdown->_defaultDropdownItem = headerItem;
        // The header's label doubles as the display choice, so the text a pick leaves in the
        // header can be read through the settings panel.
        settings->_displayChoice = headerItem->_label;
        settings->_countryDropdown = dropdown;
        auto& rows = s.scene().CreateGameObject<ui::RectTransform>("Rows", &list.transform());
        dropdown->_content = dynamic_cast<ui::RectTransform*>(&rows.transform());
        auto& row = s.Create("Row Template", &panel);
        row.SetActive(false);
        auto* rowItem = row.AddComponent<DropdownItem>();
        // A persistent listener follows its row into an instantiated copy and is retargeted to the
        // copy's own item; a handler subscribed at run time would be left behind.
        row.AddComponent<ui::Button>()->onClick.AddPersistentListener(*rowItem, "SetDefaultItem");
        rowItem->_label = s.Create("Label", &row).AddComponent<ui::Text>();
        dropdown->_dropdownItemPrefab = &row;

        auto market = std::make_shared<RuvoSettings>();
        market->Locales = std::vector<Locale>{};
        // Four markets go in and three are offered, since fr-FR is not shown. Only de-DE has the
        // flag that the back button test depends on. The names are stored in mixed case, while the
        // tests look markets up in lower case.
        for (const char* name : {"sv-SE", "en-US", "de-DE", "fr-FR"}) {
            Locale l;
            l.LocaleName = name;
            // The conversion to std::string makes this compare characters; two const char pointers
            // would compare addresses.
            l.MultizeltoEnabled = std::string(name) == "de-DE";
            l.Shown = std::string(name) != "fr-FR";
            market->Locales->push_back(l);
        }
        WebAPI::Instance().api->SetSettings(market);
        s.Load();
        hub->SetLocale("en-us");
        s.StepFrames(1);
        connection = Settings::OnMarketChangeStep.Subscribe([this](const std::string& step) { steps.push_back(step); });
    }

    // Clicks the row's button instead of calling the item, so the persistent listener is exercised
    // too. Callers enter SettingsView first. The assertion returns from this helper alone, so
    // after a missing row the calling test still runs on.
    void Pick(const std::string& locale) {
        auto* row = dropdown->Content()->Find("item " + locale);
        ASSERT_NE(row, nullptr);
        row->gameObject().GetComponent<ui::Button>()->onClick();
    }

    // Owns the objects the raw pointers below refer to; being declared first, it is destroyed
    // last.
    SteppedScene s;
    TilkController* hub = nullptr;
    FiniteStateMachine* fsm = nullptr;
    ReloadFromSettingsView* reload = nullptr;
    Settings* settings = nullptr;
    CountryDropdown* dropdown = nullptr;
    std::vector<std::string> steps;
    // Keeps the step handler subscribed. It is declared after the vector the handler appends to,
    // so the handler is gone before the vector is.
    engine::Connection connection;
};

TEST_F(SettingsScreenTest, TheMarketListIsSortedAndAPickIsResolvedByItsLocale) {
    fsm->SwitchState("SettingsView");
    std::vector<std::string> locales;
    for (const auto& item : settings->FlagList()) locales.push_back(item.locale);
    EXPECT_EQ(locales, (std::vector<std::string>{"de-de", "en-us", "sv-se"})) << "by label, unshown left out";
    EXPECT_EQ(settings->FindLocale("xx-yy"), 0);

    Pick("sv-se");
    EXPECT_TRUE(settings->HasChangedLocale());
    auto picker = std::make_shared<platform::RecordingListPicker>();
    platform::ListPicker::Install(picker);
    // An open native list is needed here, or the later check that the market change closed it
    // would pass without proving anything.
    picker->Show({"a", "b"}, {}, nullptr, nullptr);
    UIController::CloseAllObjects();  // the blur button with a market pending
    EXPECT_FALSE(picker->IsOpen()) << "the market change takes the native list away";
    platform::ListPicker::Install(nullptr);
    EXPECT_EQ(hub->Locale(), "sv-se");
    EXPECT_TRUE(settings->ForceReloadFromSettings);
    EXPECT_TRUE(fsm->IsCurrentState("ReloadFromSettingsView"));
    // Fourteen steps are expected, each starting with its own number and a space. The loop
    // compares the text before the first space: entry 0 must give "1" and entry 13 must give "14".
    ASSERT_EQ(steps.size(), 14u);
    for (size_t i = 0; i < steps.size(); ++i) EXPECT_EQ(steps[i].substr(0, steps[i].find(' ')), std::to_string(i + 1));
}

// Covers both ways of leaving without a change: first with no pick at all, then with a pick of
// en-us, which is already in effect. Neither may raise a step or set the reload flag.
TEST_F(SettingsScreenTest, LeavingWithoutAPickOrWithTheSameMarketReloadsNothing) {
    fsm->SwitchState("SettingsView");
    fsm->SwitchState("LiveView");
    fsm->SwitchState("SettingsView");
    Pick("en-us");
    fsm->SwitchState("LiveView");
    EXPECT_TRUE(steps.empty());
    EXPECT_FALSE(settings->ForceReloadFromSettings);
    EXPECT_TRUE(fsm->IsCurrentState("LiveView"));
}

TEST_F(SettingsScreenTest, AnARResetRequestDoesNotOutliveAScreenLeftWithoutAReload) {
    fsm->SwitchState("SettingsView");
    // The request is set by hand before leaving. If the exit did not clear it, it would stay set
    // for a later reload caused by something else.
    reload->ExecuteARReset = true;
    Pick("en-us");  // the market already in effect
    settings->OnClickExitSettings();
    EXPECT_TRUE(steps.empty());
    EXPECT_FALSE(reload->ExecuteARReset);
}

// The first press is released at 9.9 s, just short of the limit. The second is checked at 5 s,
// when a count carried over would already stand at 14.9 s, and again at 10.2 s, past the ten
// seconds counted from that press alone.
TEST_F(SettingsScreenTest, HoldingTheVersionTextTenSecondsErasesEveryStoredSetting) {
    engine::PlayerPrefs::SetString("us_favorites", "G1");
    settings->CopyrightClick(true);
    s.Advance(9.9);
    settings->CopyrightClick(false);
    EXPECT_TRUE(engine::PlayerPrefs::HasKey("us_favorites"));
    settings->CopyrightClick(true);
    s.Advance(5);
    EXPECT_TRUE(engine::PlayerPrefs::HasKey("us_favorites")) << "the count starts again at each press";
    s.Advance(5.2);
    EXPECT_FALSE(engine::PlayerPrefs::HasKey("us_favorites"));
    EXPECT_FALSE(engine::PlayerPrefs::HasKey("Language"));
}

TEST_F(SettingsScreenTest, TheTermsFallBackToTheUSLink) {
    auto browser = std::make_shared<platform::RecordingSystemBrowser>();
    platform::SystemBrowser::Install(browser);
    settings->_linkList = {{"", "", "sv-se"}, {"", "https://terms.example/us", "en-us"}};
    // With sv-se chosen, the address opened must be the one listed under en-us, and it must be
    // opened once.
    settings->_currentLocaleChoice = "sv-se";
    settings->TermsAndConditions();
    EXPECT_EQ(browser->opened(), (std::vector<std::string>{"https://terms.example/us"}));
    platform::SystemBrowser::Install(nullptr);
}

TEST_F(SettingsScreenTest, TheMarketListOpensTo690By450AndClosesTo690By84AtItsTop) {
    fsm->SwitchState("SettingsView");
    // Stops the test here if a row is missing, because index 2 is read below.
    ASSERT_EQ(dropdown->DropdownItems.size(), 3u);
    // Scrolls the rows away from the top first, so that the return to (0, 0) on closing is a real
    // change.
    dropdown->Content()->SetAnchoredPosition({0, 120});
    dropdown->DefaultDropdownItem()->GetComponent<ui::Button>()->onClick();
    EXPECT_TRUE(dropdown->ContentVisible());
    EXPECT_EQ(dropdown->Viewport()->sizeDelta(), glm::vec2(690, 450));
    Pick("sv-se");  // a row's pick closes the list
    EXPECT_FALSE(dropdown->ContentVisible());
    EXPECT_EQ(dropdown->Viewport()->sizeDelta(), glm::vec2(690, 84));
    EXPECT_EQ(dropdown->Content()->anchoredPosition(), glm::vec2(0, 0));
    // Rows are sorted by label as de-de, en-us, sv-se, so index 2 is the picked market and the
    // header must carry its text.
    EXPECT_EQ(settings->_displayChoice->text, dropdown->DropdownItems[2]->_label->text);
    EXPECT_TRUE(settings->HasChangedLocale());
}

TEST_F(SettingsScreenTest, TheFlagNeedsTheHeadersImageAndTheMarketsFlag) {
    LogCapture log;
    // No flag image is assigned yet, so drawing stops with one error. Once an image exists, the
    // unknown market xx-yy is what fails, and the texture stays null.
    settings->DrawFlag("en-us");
    EXPECT_EQ(log.Count(engine::LogType::Error, "countryFlag null"), 1u);
    settings->_countryFlag = s.Create("Flag").AddComponent<ui::RawImage>();
    settings->DrawFlag("xx-yy");
    EXPECT_TRUE(log.Contains("img null"));
    EXPECT_EQ(settings->_countryFlag->texture, nullptr);
}

TEST_F(SettingsScreenTest, BackLeadsToTheFavouritesOnlyInMarketsWithoutTheSharedSession) {
    auto* back = s.Create("Back").AddComponent<PressHandler>();
    settings->_backButton = back;
    // Changes the locale, then turns the panel off and on so that it is enabled afresh under the
    // new locale, and answers the group the back button ends up with.
    auto group = [&](const std::string& locale) {
        hub->SetLocale(locale);
        settings->gameObject().SetActive(false);
        settings->gameObject().SetActive(true);
        return back->_group;
    };
    // The record for en-us has MultizeltoEnabled off and leads to the favourites; de-de has it on
    // and gets the blur button, which is also the result when there is no record to consult.
    EXPECT_EQ(group("en-us"), BUTTONENUM::MYFAVORITES);
    EXPECT_EQ(group("de-de"), BUTTONENUM::BLURBUTTON);
    EXPECT_EQ(group("xx-yy"), BUTTONENUM::BLURBUTTON) << "no market record";
    // This comes last because it takes the records of all markets away; en-us, which led to the
    // favourites above, now falls back to the blur button.
    WebAPI::Instance().api->SetSettings(nullptr);
    EXPECT_EQ(group("en-us"), BUTTONENUM::BLURBUTTON) << "no settings";
}

}  // namespace
}  // namespace zelto::test
