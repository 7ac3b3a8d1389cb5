#include "engagement/ChatController.h"

#include "app/ChatScene.h"
#include "catalogue/ApiV2.h"
#include "catalogue/RuvoSettings.h"
#include "catalogue/WebAPI.h"
#include "ar/Travlox.h"
#include "core/PermissionsController.h"
#include "engagement/iOSNativePopUp.h"
#include "engine/Camera.h"
#include "platform/NativePopup.h"
#include "platform/ScriptedARService.h"
#include "core/PressManager.h"
#include "core/TilkController.h"
#include "engagement/PrivacyPolicy.h"
#include "engagement/iOSLocale.h"
#include "engine/PlayerPrefs.h"
#include "platform/Permissions.h"
#include "platform/SystemBrowser.h"
#include "engine/WallClock.h"
#include "tests/support/ScopedTimeZone.h"
#include "tests/support/SteppedScene.h"
#include "ui/Canvas.h"
#include "ui/Image.h"
#include "ui/Text.h"
#include "ui/RawImage.h"
#include "ui/Button.h"
#include "engagement/Settings.h"
#include "engagement/CountryDropdown.h"
#include "ui/LayoutGroup.h"
#include "ui/WebView.h"

#include "engine/Application.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <vector>

namespace zelto::test {
namespace {

using Shown = ChatController::ConversationShown;

// Base of the conversation and policy page tests. It owns one scene with the hub, the click lock,
// permissions, AR and chat, and it listens to conversation events from the end of set-up on.
class ChatConversationTest : public ::testing::Test {
protected:
    // The order matters: permissions and settings are in place before the scene exists, the
    // components are configured before Load, and the message and reply lists are filled last, once
    // the settings that decide which replies are offered are known.
    void SetUp() override {
        platform::Permissions::SetInstance(phone);
        // Settings that list no markets serve every locale.
        WebAPI::Instance().api->SetSettings(std::make_shared<RuvoSettings>());
        hub = &s.CreateHub();
        s.Create("PressManager").AddComponent<PressManager>();
        s.Create("PermissionsController").AddComponent<Dravlo::PermissionsController>();
        // The camera is made a child of the Travlox object before the component is added, so the
        // hierarchy is complete when the scene loads.
        auto& arObject = s.Create("Travlox");
        s.Create("AR Camera", &arObject).AddComponent<engine::Camera>();
        ar = arObject.AddComponent<Travlox>();
        ar->Service = &service;
        // With the automatic start off, AR does nothing until a test asks for it, for example
        // through CheckARSupport.
        ar->startOnAwake = false;
        s.Create("iOSNativePopUp").AddComponent<iOSNativePopUp>();
        chat = &app::AddChatLayer(s.scene(), nullptr);
        s.Load();
        s.StepFrames(1);
        // Subscribed after Load and the first frame, so whatever those raise stays out of the
        // record and seen[0] is the first event a test causes.
        connection = ChatController::OnConversationShown.Subscribe([this](const Shown& shown) {
            seen.push_back({shown, s.engine().clock()->Now()});
        });
        chat->fillConversationMessages();
        chat->fillUserReplies();
    }
    // Runs before the members are destroyed, so the scene is torn down with no permissions
    // instance and no settings installed; a component reading either on destruction has to cope
    // with null.
    void TearDown() override {
        platform::Permissions::SetInstance(nullptr);
        WebAPI::Instance().api->SetSettings(nullptr);
    }

    // One conversation event with the engine clock's time in seconds at which it was raised. Tests
    // subtract a start time from it, since the clock need not begin at zero.
    struct Seen {
        Shown shown;
        double at;
    };
    // Keeps the order of arrival and drops offers and choosers: three messages 35, 36, 37 followed
    // by an offer give {35, 36, 37}, while seen itself has four entries.
    std::vector<int> Messages() const {
        std::vector<int> out;
        for (auto& s : seen)
            if (s.shown.kind == Shown::Kind::Message) out.push_back(s.shown.number);
        return out;
    }

    // Travlox holds a plain pointer to this service, so it has to be declared before the scene:
    // members are destroyed in reverse order and the scene must go first.
    platform::ScriptedARService service;
    Travlox* ar = nullptr;
    std::shared_ptr<platform::ScriptedPermissions> phone = std::make_shared<platform::ScriptedPermissions>();
    SteppedScene s;
    TilkController* hub = nullptr;
    ChatController* chat = nullptr;
    // The subscribed callback appends to this list, so it is declared before the connection and
    // outlives it.
    std::vector<Seen> seen;
    engine::Connection connection;
};

// Checks the whole timeline of one conversation: with a spacing of 0.5 s the messages are due at
// 1.0, 1.5 and 2.0 s, and the replies at 3.0 s, which is 1 s after the last message and not 0.5 s.
TEST_F(ChatConversationTest, MessagesComeOneSecondThenHalfASecondApartWithTopMiddleAndBottomPictures) {
    double start = s.engine().clock()->Now();
    chat->SetSequence({35, 36, 37});
    chat->_numberOfUserRepliesButtons = {21, 22};
    chat->startConversation(true, 0.5f, false, -1);
    // Four seconds reach past the offer at 3.0 s, so the size check below would also catch an
    // unexpected fifth event up to that point.
    s.Advance(4);
    ASSERT_EQ(Messages(), (std::vector<int>{35, 36, 37}));
    // The tolerance of 0.05 s leaves room for events landing on frame boundaries, yet is a tenth
    // of the spacing, so a swapped or merged delay still fails.
    EXPECT_NEAR(seen[0].at - start, 1.0, 0.05);
    EXPECT_NEAR(seen[1].at - start, 1.5, 0.05);
    EXPECT_NEAR(seen[2].at - start, 2.0, 0.05);
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[3].shown.kind, Shown::Kind::Offer);
    EXPECT_NEAR(seen[3].at - start, 3.0, 0.05) << "replies 1 s after the last message";
    EXPECT_EQ(seen[3].shown.replies, (std::vector<int>{21, 22}));
    // The event and the two button objects show both replies, but the controller's own list has
    // shrunk to {21}. Code that reads the list after an offer therefore can't use it to count the
    // buttons.
    EXPECT_EQ(chat->_numberOfUserRepliesButtons, (std::vector<int>{21})) << "only the first stays offered";
    ASSERT_EQ(chat->_replyButtonsGO.size(), 2u);
    ASSERT_EQ(chat->_chatbubblesCurrentlyOnScreen.size(), 3u);
    // The picture depends on the place in the group: the first bubble gets the top one, the last
    // the bottom one, and those between the middle one.
    auto picture = [&](size_t i) { return chat->_chatbubblesCurrentlyOnScreen[i]->GetComponent<ui::Image>()->sprite; };
    EXPECT_EQ(picture(0), chat->_topBubble);
    EXPECT_EQ(picture(1), chat->_midBubble);
    EXPECT_EQ(picture(2), chat->_botBubble);
    EXPECT_FALSE(chat->_ruvoBubbleTemplate->activeSelf()) << "bubbles are copies of the inactive template";
    EXPECT_EQ(chat->_replyButton->anchoredPosition(), chat->_replyButtonTarget->anchoredPosition())
        << "the reply field is in";
}

// The list stacks the app's bubbles inside the panel, the middle one of three too; the tapped reply flies to
// the panel's right edge below the last of them.
TEST_F(ChatConversationTest, BubblesStackInsideThePanelAndATappedReplyLandsAtItsRightEdge) {
    // On the phone's canvas: 1334 units tall.
    auto& canvas = s.scene().CreateGameObject<ui::RectTransform>("Canvas");
    // Dividing the screen height by 1334 makes the canvas 1334 units tall on whatever screen the
    // engine reports; 2668 pixels, for instance, would give a factor of 2.
    canvas.AddComponent<ui::Canvas>()->scaleFactor = static_cast<float>(engine::Screen::height) / 1334.f;
    chat->transform().SetParent(&canvas.transform(), false);
    // One frame under the new canvas before the conversation starts, so that the bubbles are laid
    // out against the panel's final size.
    s.StepFrames(1);
    chat->SetSequence({35, 36, 37});
    chat->_numberOfUserRepliesButtons = {0};
    chat->startConversation(true, 0.5f, false, -1);
    s.Advance(4);
    ASSERT_EQ(chat->_chatbubblesCurrentlyOnScreen.size(), 3u);
    ui::Rect panel = chat->_scroller->GetScreenRect();
    // The cast is unchecked and holds only for objects with a RectTransform, which bubbles and
    // reply buttons have as UI objects.
    auto rect = [](const engine::GameObject& go) {
        return static_cast<const ui::RectTransform&>(go.transform()).GetScreenRect();
    };
    // Screen y grows upwards, so y plus height is a top edge. The limit starts at the panel's top
    // and drops to each bubble's bottom: with a limit of 700, a bubble at y 640 and 50 tall has
    // its top at 690 and passes, and the next one must end at or below 640. After the loop it
    // holds the last bubble's bottom, which the reply check reuses.
    float above = panel.y + panel.height;
    for (auto& bubble : chat->_chatbubblesCurrentlyOnScreen) {
        ui::Rect r = rect(*bubble);
        EXPECT_GE(r.x, panel.x) << bubble->name();
        EXPECT_LE(r.x + r.width, panel.x + panel.width) << bubble->name();
        EXPECT_LE(r.y + r.height, above) << "each bubble under the one before";
        above = r.y;
    }

    // A Ref and not a raw pointer, because the reply is looked at again a second after the tap and
    // the assertion below must be able to tell whether the object still exists.
    engine::Ref<engine::GameObject> reply = chat->_replyButtonsGO[0];
    chat->UserReply(0, reply.get(), false);
    s.Advance(1);
    ASSERT_TRUE(reply);
    ui::Rect flown = rect(*reply);
    EXPECT_GT(flown.x, panel.x + panel.width / 2) << "on the right";
    EXPECT_LE(flown.x + flown.width, panel.x + panel.width);
    // One unit of slack, since the flight ends at a computed position and may miss the bubble's
    // lower edge by a rounding error.
    EXPECT_LE(flown.y + flown.height, above + 1) << "below the last message";
}

// A reply must take the click lock before it does anything. If it went on without it, the
// conversation would continue with 38 and 39 and the offered button would be used up.
TEST_F(ChatConversationTest, AReplyTapWhileTheClickLockIsTakenDoesNothing) {
    chat->SetSequence({35});
    chat->startConversation(true, 0.5f, false, -1);
    s.Advance(3);
    ASSERT_EQ(chat->_replyButtonsGO.size(), 1u);
    // CanClick is not a plain query: when it returns true the caller has taken the lock. The
    // assertion thus proves that the lock was free and leaves it held for the tap that follows.
    ASSERT_TRUE(PressManager::instance->CanClick());  // someone else holds the lock
    chat->UserReply(0, chat->_replyButtonsGO[0].get(), false);
    s.Advance(2);
    EXPECT_EQ(Messages(), (std::vector<int>{35})) << "no messages 38 and 39";
    EXPECT_EQ(chat->_replyButtonsGO.size(), 1u);
}

// A lasting refusal has to end in the same place as a fresh one: the denied flag is set, the
// refusal messages run, and reply 5 is offered.
TEST_F(ChatConversationTest, ACameraRefusedForGoodGoesOnWithTheRefusalAndTheSettingsReply) {
    phone->states["android.permission.CAMERA"] = platform::ScriptedPermissions::State::RefusedForGood;
    // The stored flag says that the user was asked before, and it has to be there before
    // AskForCameraPermission runs.
    engine::PlayerPrefs::SetInt("AskedForPermission", 1);
    chat->AskForCameraPermission();
    s.Advance(5);
    EXPECT_TRUE(chat->deniedCamera);
    EXPECT_EQ(Messages(), (std::vector<int>{40, 41, 42, 43}));
    ASSERT_FALSE(seen.empty());
    // Replies follow the messages, so the last event must be the offer; if the conversation
    // stopped early, this would be a message and the comparison would fail.
    EXPECT_EQ(seen.back().shown.replies, (std::vector<int>{5}));
}

// Walks the AR check through its three outcomes. Not installed with the install declined gives the
// two-way dialog; answering "0" runs the check again, so the same service answers bring a second
// dialog; a device that can't run AR gives a message box instead, and closing that quits the app.
TEST_F(ChatConversationTest, WithoutARTheNativeDialogRetriesOnYesAndTheMessageBoxQuits) {
    auto plugin = std::make_shared<platform::RecordingNativePopup>();
    platform::NativePopup::Install(plugin);
    service.SetAvailabilityAnswer(platform::ARAvailability::SupportedNotInstalled);
    service.SetInstallAnswer(platform::ARInstallStatus::UserDeclined);
    chat->CheckARSupport();
    s.StepFrames(2);
    // The first argument recorded below, "iOSNativePopUp", is also the name of the object that the
    // fixture puts the popup component on.
    ASSERT_EQ(plugin->Count("ShowDialogPopup"), 1u);
    EXPECT_EQ(plugin->calls().back().args,
              (std::vector<std::string>{"iOSNativePopUp", "arcore_1", "arcore_2", "arcore_3", "arcore_4"}));
    iOSNativePopUp::Instance->OnDialogCallBack("0");  // yes: check again
    s.StepFrames(2);
    EXPECT_EQ(plugin->Count("ShowDialogPopup"), 2u);
    EXPECT_FALSE(s.engine().quitRequested());

    // The answer changes while the second dialog is still open, so only a check that really asks
    // the service again can reach the message box.
    service.SetAvailabilityAnswer(platform::ARAvailability::UnsupportedDeviceNotCapable);
    iOSNativePopUp::Instance->OnDialogCallBack("0");
    s.StepFrames(2);
    ASSERT_EQ(plugin->Count("ShowMessagePopup"), 1u);
    EXPECT_EQ(plugin->calls().back().args,
              (std::vector<std::string>{"iOSNativePopUp", "update_message_3", "update_message_4", "generic_ok"}));
    iOSNativePopUp::Instance->OnMessageCallBack("1");
    EXPECT_TRUE(s.engine().quitRequested());
    platform::NativePopup::Install(nullptr);
}

// "1" is the refusal, the counterpart of "0" in the test above, and quits at once: no frame is
// stepped between the answer and the check.
TEST_F(ChatConversationTest, NoOnTheInstallDialogQuits) {
    auto plugin = std::make_shared<platform::RecordingNativePopup>();
    platform::NativePopup::Install(plugin);
    service.SetAvailabilityAnswer(platform::ARAvailability::SupportedNotInstalled);
    service.SetInstallAnswer(platform::ARInstallStatus::UserDeclined);
    chat->CheckARSupport();
    s.StepFrames(2);
    iOSNativePopUp::Instance->OnDialogCallBack("1");
    EXPECT_TRUE(s.engine().quitRequested());
    platform::NativePopup::Install(nullptr);
}

// The stored visit time is a decimal text of a 64-bit number, and what can't be read comes back
// empty. The bad texts cover an empty one, words, trailing letters, and a number too big for 64
// bits. 4611686018427387903 is 2^62 - 1, and -4611686018427387905 has the same low 62 bits with
// the sign bit set, so the range check has to hold for local times too.
TEST_F(ChatConversationTest, VisitTimesRoundTripAndATextThatIsNoNumberCountsAsMissing) {
    auto now = std::chrono::system_clock::now();
    std::string stored = ChatController::DateTimeToBinary(now);
    EXPECT_EQ(stored.front(), '-') << "the local-time marker is the sign bit";
    auto back = ChatController::DateTimeFromBinary(stored);
    ASSERT_TRUE(back);
    // Compared with a tolerance, because the stored form is coarser than the system clock may be
    // and a round trip can lose a fraction of a microsecond.
    EXPECT_LT(std::chrono::abs(*back - now), std::chrono::microseconds(1));
    // The last ones are numbers whose time the clock cannot hold: year 14615, year 1, and just past 2262.
    for (const char* bad : {"", "yesterday", "12abc", "99999999999999999999999", "4611686018427387903",
                            "-4611686018427387905", "0", "713589688854775808"})
        EXPECT_FALSE(ChatController::DateTimeFromBinary(bad)) << bad;
}

// Two returns in one run: after eight days at noon, and after two hours at 23:30. The length of
// the absence picks the set of greetings, the local hour the last of them in the short case.
TEST_F(ChatConversationTest, AReturningUserAfterEightDaysIsGreetedAsLongAwayAndAtHalfPastElevenAsANightOwl) {
    // Greetings depend on local hours, so the zone is fixed; otherwise the result would vary with
    // the machine running the test.
    ScopedTimeZone zone("Europe/Stockholm");
    std::tm noon{};
    // Years count from 1900 and months from 0, so this is 10 June 2026 at 12:00. The -1 leaves it
    // to the library to work out whether summer time applies.
    noon.tm_year = 126, noon.tm_mon = 5, noon.tm_mday = 10, noon.tm_hour = 12, noon.tm_isdst = -1;
    auto now = engine::WallClock::FromLocal(noon);
    engine::WallClock::Set(now);
    engine::PlayerPrefs::SetString("date_time", ChatController::DateTimeToBinary(now - std::chrono::hours(24 * 8)));
    chat->checkTimeAndAddHelloMessages();
    EXPECT_EQ(chat->_availableHelloAgainMessages,
              (std::vector<std::string>{"hello_message_1", "hello_message_2", "hello_message_3"}));
    EXPECT_EQ(engine::PlayerPrefs::GetString("date_time"), ChatController::DateTimeToBinary(now));

    std::tm late = noon;
    late.tm_hour = 23;
    late.tm_min = 30;
    auto evening = engine::WallClock::FromLocal(late);
    engine::WallClock::Set(evening);
    // The check before has stored its own time as the last visit, as verified above, so the visit
    // has to be written again to put it two hours back.
    engine::PlayerPrefs::SetString("date_time", ChatController::DateTimeToBinary(evening - std::chrono::hours(2)));
    chat->checkTimeAndAddHelloMessages();
    ASSERT_EQ(chat->_availableHelloAgainMessages.size(), 6u);
    EXPECT_EQ(chat->_availableHelloAgainMessages.back(), "hello_message_13");
}

// Tries the first and last hour of each band: 5 to 6, 7 to 11, 12 to 16 and 17 to 22, with the
// rest running over midnight from 23 to 4. A boundary moved by one hour breaks at least one case.
TEST_F(ChatConversationTest, AReturningUsersLastGreetingFollowsTheHourBands) {
    ScopedTimeZone zone("Europe/Stockholm");
    const std::vector<std::pair<int, std::string>> cases{
        {4, "hello_message_13"},  {5, "hello_message_9"},   {6, "hello_message_9"},   {7, "hello_message_10"},
        {11, "hello_message_10"}, {12, "hello_message_11"}, {16, "hello_message_11"}, {17, "hello_message_12"},
        {22, "hello_message_12"}, {23, "hello_message_13"}, {0, "hello_message_13"}};
    for (const auto& [hour, expected] : cases) {
        SCOPED_TRACE(hour);
        std::tm local{};
        // At half past, the whole hour counts for its band: 22:30 still gives message 12, and
        // 23:30 is the first to give 13.
        local.tm_year = 126, local.tm_mon = 5, local.tm_mday = 10, local.tm_hour = hour, local.tm_min = 30;
        local.tm_isdst = -1;
        auto now = engine::WallClock::FromLocal(local);
        engine::WallClock::Set(now);
        engine::PlayerPrefs::SetString("date_time", ChatController::DateTimeToBinary(now - std::chrono::hours(2)));
        chat->checkTimeAndAddHelloMessages();
        ASSERT_FALSE(chat->_availableHelloAgainMessages.empty());
        EXPECT_EQ(chat->_availableHelloAgainMessages.back(), expected);
    }
}

// The fitter is switched off for a moment and then on again, which forces the text to be measured
// anew once the page is visible.
TEST_F(ChatConversationTest, ShowingThePageLaysItsTextOutAnewOverThreeFrames) {
    auto* page = PrivacyPolicy::Instance;
    ASSERT_NE(page, nullptr);
    auto& text = s.Create("Policy Text", &page->gameObject());
    auto* fitter = text.AddComponent<ui::ContentSizeFitter>();
    // Starts from a mode that is neither of the two expected later, so both checks prove a change
    // and not a leftover value.
    fitter->verticalFit = ui::ContentSizeFitter::FitMode::MinSize;
    page->ShowPrivacyPolicy(false);
    s.StepFrames(1);
    EXPECT_EQ(fitter->verticalFit, ui::ContentSizeFitter::FitMode::Unconstrained);
    s.StepFrames(3);
    EXPECT_EQ(fitter->verticalFit, ui::ContentSizeFitter::FitMode::PreferredSize);
}

// What a page may do depends on where it was loaded from: once the view is on another address,
// "back" neither closes the page nor raises the event, and a followed link opens in the system
// browser while the view keeps its address.
TEST_F(ChatConversationTest, ThePageTakesMessagesOnlyFromTheLocalPolicyAndSendsLinksToTheBrowser) {
    auto* page = PrivacyPolicy::Instance;
    ASSERT_NE(page, nullptr);
    auto browser = std::make_shared<platform::RecordingSystemBrowser>();
    platform::SystemBrowser::Install(browser);
    page->ShowPrivacyPolicy(false);
    s.StepFrames(1);
    ASSERT_TRUE(page->_webView);
    page->_webView->Load("https://elsewhere.example/");  // not the downloaded page
    int closed = 0;
    auto c = PrivacyPolicy::OnClosePP.Subscribe([&closed] { ++closed; });
    page->_webView->SendPageMessage("back");
    EXPECT_EQ(closed, 0);
    EXPECT_TRUE(page->IsShowing);
    page->_webView->FollowLink("https://elsewhere.example/more");
    EXPECT_EQ(page->_webView->url, "https://elsewhere.example/");
    ASSERT_EQ(browser->opened().size(), 1u);
    platform::SystemBrowser::Install(nullptr);
}

// Neither the app's market, nl-nl, nor the device's, sv-SE, is among the shown ones, so the chat
// can't go on in either and has to propose the default, de-de. Choosing from the list must then
// move the hub to that market.
TEST_F(ChatConversationTest, AnUnservedMarketGetsTheTwoFixedBubblesThenTheChooserProposingTheDefault) {
    auto settings = std::make_shared<RuvoSettings>();
    Ruvo::Api::Settings::Locale german;
    german.LocaleName = "de-de";
    german.Shown = true;
    settings->Locales = std::vector<Ruvo::Api::Settings::Locale>{german};
    settings->DefaultLocale = "de-de";
    // Installed before the settings screen is created and the chat started, as both work from this
    // list of markets.
    WebAPI::Instance().api->SetSettings(settings);
    hub->SetLocale("nl-nl");
    auto* screen = s.Create("Settings").AddComponent<Settings>();
    setenv("LC_ALL", "sv_SE.UTF-8", 1);  // a device market that is not shown either
    chat->StartChat();
    s.Advance(4);
    unsetenv("LC_ALL");
    // Country is static and outlives the scene, so it is put to a fixed value for the tests that
    // follow.
    iOSLocale::Country = "us";
    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ(seen[0].shown.text, "Hello 👋");
    EXPECT_NE(seen[1].shown.text.find("Unfortunately, we currently don't<br>support this language"), std::string::npos);
    EXPECT_EQ(seen[2].shown.kind, Shown::Kind::Chooser);
    EXPECT_EQ(seen[2].shown.text, "de-de");
    ASSERT_TRUE(chat->selector);

    // The chooser lists the markets under the proposed country's name and flag, the screen's choice
    // being the market the app is in.
    auto* dropdown = chat->selector->GetComponent<CountryDropdown>();
    ASSERT_NE(dropdown, nullptr);
    ASSERT_EQ(screen->FlagList().size(), 1u);
    EXPECT_EQ(dropdown->DropdownItems.size(), 1u);
    ASSERT_TRUE(chat->_displayChoice);
    EXPECT_EQ(chat->_displayChoice->text, screen->FlagList()[0].label);
    EXPECT_NE(chat->_displayChoice->text, "de-de") << "a name, not the locale code";
    ASSERT_TRUE(chat->_countryFlag);
    EXPECT_TRUE(chat->_countryFlag->gameObject().activeSelf());
    EXPECT_EQ(screen->_currentLocaleChoice, "de-de");
    EXPECT_TRUE(screen->LocaleHasChanged);

    // The first click only opens the list; the market changes with the second one, on the entry
    // itself.
    dropdown->DefaultDropdownItem()->GetComponent<ui::Button>()->onClick.Raise();
    EXPECT_TRUE(dropdown->ContentVisible());
    dropdown->DropdownItems[0]->GetComponent<ui::Button>()->onClick.Raise();
    EXPECT_EQ(hub->Locale(), "de-de") << "the choice reloads the catalogue in its market";
}

// Each round begins a later start with one consent missing and expects just the question for that
// one. Messages and replies are numbered separately: 22 is a message in the first case and a reply
// in the second.
TEST_F(ChatConversationTest, ALaterStartAsksForWhateverConsentIsMissingFirst) {
    struct Case {
        int policy, terms;
        std::vector<int> messages;
        std::vector<int> offered;
    };
    const std::vector<Case> cases{
        {0, 1, {22}, {15}},  // a new policy version, also when the terms were accepted
        {1, 0, {55}, {22}},  // the terms only
    };
    hub->PPEnabled = true;
    for (const auto& c : cases) {
        // Cleared each round, since Messages() and seen.back() would otherwise still include the
        // round before.
        seen.clear();
        engine::PlayerPrefs::SetInt("FIRSTTIMECHAT", 1);
        engine::PlayerPrefs::SetInt("PrivacyPolicy0", c.policy);
        engine::PlayerPrefs::SetInt("TermsAndCo", c.terms);
        chat->StartChat();
        s.Advance(3);
        EXPECT_FALSE(chat->IsFirstTime());
        EXPECT_EQ(Messages(), c.messages) << c.policy << c.terms;
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(seen.back().shown.replies, c.offered) << c.policy << c.terms;
        // Closes this round's conversation so that the next StartChat begins from an empty chat.
        chat->DisableHelper(false, true);
    }
}

// Adds a policy page on disk, so that the web view opens a local file and the page's messages are
// accepted.
class PolicyPageTest : public ChatConversationTest {
protected:
    // The file has to lie in the folder the page looks in, named after locale and version: "en-us"
    // and "3" would give "en-us_pp_3". It is written before the page is shown, because that is
    // when it is looked for.
    void ShowWithPageOnDisk(bool fromSettings) {
        auto& api = WebAPI::Instance().api;
        auto folder =
            engine::Application::persistentDataPath() / (api->ApiLocale() + "_pp_" + api->CurrentVersionLocale());
        std::filesystem::create_directories(folder);
        // The stream is a temporary and closes at the end of this statement, so the content is on
        // disk before the page loads.
        std::ofstream(folder / "pp.html") << "<html></html>";
        page = PrivacyPolicy::Instance;
        page->ShowPrivacyPolicy(fromSettings);
        s.StepFrames(1);
    }
    PrivacyPolicy* page = nullptr;
};

// Opened from the settings there is nothing to accept, so the page gets two scripts: one at once
// with the button's label, and one a second later that hides the button. Advancing 1.1 s takes the
// clock just past the second.
TEST_F(PolicyPageTest, FromTheSettingsTheBottomButtonIsPassedItsLabelAndHiddenASecondLater) {
    ShowWithPageOnDisk(true);
    ASSERT_TRUE(page->_webView);
    EXPECT_TRUE(page->_webView->url.starts_with("file://"));
    EXPECT_TRUE(page->_webView->shown);
    ASSERT_EQ(page->_webView->evaluated.size(), 1u);
    EXPECT_EQ(page->_webView->evaluated[0], "DisableBottomButton(\"privacy_policy_accept\");");
    s.Advance(1.1);
    ASSERT_EQ(page->_webView->evaluated.size(), 2u);
    EXPECT_NE(page->_webView->evaluated[1].find("buttonBottom"), std::string::npos);
}

// The second "back" arrives at once and must not raise the event again. After 5.1 s the block has
// run out, so a page shown again can be closed again and the count reaches 2.
TEST_F(PolicyPageTest, BackClosesOnceAndIgnoresMessagesForFiveSeconds) {
    ShowWithPageOnDisk(false);
    int closed = 0;
    auto c = PrivacyPolicy::OnClosePP.Subscribe([&closed] { ++closed; });
    page->_webView->SendPageMessage("back");
    page->_webView->SendPageMessage("back");
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(page->IsShowing);
    s.Advance(5.1);
    page->ShowPrivacyPolicy(false);
    s.StepFrames(1);
    page->_webView->SendPageMessage("back");
    EXPECT_EQ(closed, 2);
}

TEST_F(PolicyPageTest, AcceptOnThePageStoresTheConsentAndGoesOnWithoutARepliedBubble) {
    // Set before the page opens, as the state in which the chat waits for the page's outcome;
    // accepting must clear it.
    chat->_ppActive = PPTYPE::WAITFORCLOSEDENY;
    ShowWithPageOnDisk(false);
    int closed = 0;
    auto c = PrivacyPolicy::OnClosePP.Subscribe([&closed] { ++closed; });
    page->_webView->SendPageMessage("accept");
    EXPECT_EQ(closed, 0) << "accepting is not closing";
    EXPECT_FALSE(page->IsShowing);
    s.Advance(2);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("PrivacyPolicy0"), 1);
    EXPECT_EQ(chat->_ppActive, PPTYPE::NONE);
    EXPECT_TRUE(chat->_chatbubblesCurrentlyOnScreen.size() == 1u) << "message 51 only, no user bubble";
    EXPECT_EQ(Messages(), (std::vector<int>{51}));
    // Four seconds after accepting in total: the page stops showing at once, but its object is
    // switched off only later.
    s.Advance(2);
    EXPECT_FALSE(page->gameObject().activeSelf());
}

}  // namespace
}  // namespace zelto::test
