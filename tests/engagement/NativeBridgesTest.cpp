/*
 * Checks the code between the app and the device's native dialogs, share chooser and locale.
 * Recorders take the place of the native side: the tests read which calls reached them and play
 * the user's answer by calling the callbacks with a button index as text. The answers come back as
 * static events, which the prompt turns into a page to open or a view to enter. Recorders and
 * settings are global, so they are installed before the scene loads and removed after each test.
 */
#include "engagement/PopupView.h"

#include "catalogue/ApiV2.h"
#include "catalogue/RuvoSettings.h"
#include "catalogue/WebAPI.h"
#include "core/FiniteStateMachine.h"
#include "core/HideAllView.h"
#include "core/TilkController.h"
#include "engagement/ConversationalView.h"
#include "engagement/ScreenshotShareOld.h"
#include "engagement/TealiumInitializer.h"
#include "engagement/iOSLocale.h"
#include "engagement/iOSNativePopUp.h"
#include "engine/PlayerPrefs.h"
#include "platform/NativePopup.h"
#include "platform/ShareIntent.h"
#include "tests/support/AnalyticsCapture.h"
#include "tests/support/SteppedScene.h"

#include <gtest/gtest.h>

namespace zelto::test {
namespace {

class NativeBridgesTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::NativePopup::Install(plugin);
        platform::ShareIntent::Install(share);
        hub = &s.CreateHub();
        auto& machine = s.Create("FSM", &hub->gameObject());
        hub->FSM = machine.AddComponent<FiniteStateMachine>();
        hub->FSM->StartState = s.Create("HideAllView", &machine).AddComponent<HideAllView>();
        s.Create("ConversationalView", &machine).AddComponent<ConversationalView>();
        s.Create("iOSNativePopUp").AddComponent<iOSNativePopUp>();
        s.Create("TealiumInitializer").AddComponent<TealiumInitializer>();
        prompt = s.Create("PopupView").AddComponent<PopupView>();
        sharer = s.Create("Share").AddComponent<ScreenshotShareOld>();
        s.Load();
        s.StepFrames(1);
    }
    // Clears what is global to the process. Settings left in place would change the locale result
    // of a later test that expects none to be loaded.
    void TearDown() override {
        platform::NativePopup::Install(nullptr);
        platform::ShareIntent::Install(nullptr);
        WebAPI::Instance().api->SetSettings(nullptr);
    }

    std::shared_ptr<platform::RecordingNativePopup> plugin = std::make_shared<platform::RecordingNativePopup>();
    std::shared_ptr<platform::RecordingShareIntent> share = std::make_shared<platform::RecordingShareIntent>();
    // Declared before the scene, so it is still there to receive events while the scene is being
    // destroyed.
    AnalyticsCapture analytics;
    SteppedScene s;
    TilkController* hub = nullptr;
    PopupView* prompt = nullptr;
    ScreenshotShareOld* sharer = nullptr;
};

// The same index means something different for each dialog: 1 is NO in a dialog, CLOSED in a
// message and REMIND in a rating. An index that isn't a number must give CLOSED, because reading
// it as 0 would report RATED.
TEST_F(NativeBridgesTest, AnswersMapByTheirButtonIndex) {
    struct Case {
        std::string method, index;
        MessageState expected;
    };
    const std::vector<Case> cases{{"dialog", "0", MessageState::YES},     {"dialog", "1", MessageState::NO},
                                  {"dialog", "2", MessageState::CLOSED},  {"message", "0", MessageState::OK},
                                  {"message", "1", MessageState::CLOSED}, {"rate", "0", MessageState::RATED},
                                  {"rate", "1", MessageState::REMIND},    {"rate", "2", MessageState::DECLINED},
                                  {"rate", "x", MessageState::CLOSED}};
    // All three events feed one list that is emptied for each case, so a size of 1 also proves
    // that no callback raises a second event.
    std::vector<MessageState> got;
    auto a = iOSNativePopUp::onDialogComplete.Subscribe([&](MessageState m) { got.push_back(m); });
    auto b = iOSNativePopUp::onMessageComplete.Subscribe([&](MessageState m) { got.push_back(m); });
    auto c = iOSNativePopUp::onRateUSPopupComplete.Subscribe([&](MessageState m) { got.push_back(m); });
    for (const auto& k : cases) {
        got.clear();
        auto* bridge = iOSNativePopUp::Instance;
        if (k.method == "dialog") bridge->OnDialogCallBack(k.index);
        if (k.method == "message") bridge->OnMessageCallBack(k.index);
        if (k.method == "rate") bridge->OnRatePopUpCallBack(k.index);
        ASSERT_EQ(got.size(), 1u) << k.method << k.index;
        EXPECT_EQ(got[0], k.expected) << k.method << k.index;
    }
}

// The answer 0 leads to different places depending on which prompt was opened last: the rating
// page after the positive one, the conversation view after the negative one.
TEST_F(NativeBridgesTest, RatePromptYesStoresRatedAndOpensTheRatingPageNoOpensTheFeedback) {
    prompt->OnRatePopUpPositive();
    ASSERT_EQ(plugin->Count("ShowRatePopup"), 1u);
    EXPECT_EQ(plugin->calls().back().args.size(), 6u) << "receiver, title, message and three labels";
    // Rated is already stored when the prompt is shown, before the user has answered it.
    EXPECT_EQ(engine::PlayerPrefs::GetInt("Rated"), 1);
    iOSNativePopUp::Instance->OnRatePopUpCallBack("0");
    ASSERT_EQ(plugin->Count("OpenAppRatingPage"), 1u);
    EXPECT_EQ(plugin->calls().back().args, (std::vector<std::string>{"market://details?id=com.tavri_ruvo.zelto"}));

    // The positive half left this key behind; without removing it, the check that the negative
    // prompt stores nothing would fail.
    engine::PlayerPrefs::DeleteKey("Rated");
    prompt->OnRatePopUpNegative();
    EXPECT_FALSE(engine::PlayerPrefs::HasKey("Rated"));
    iOSNativePopUp::Instance->OnRatePopUpCallBack("0");
    s.StepFrames(1);
    EXPECT_TRUE(hub->FSM->IsCurrentState("ConversationalView"));
    // Still 1 from the first half, so the second answer didn't open the rating page again.
    EXPECT_EQ(plugin->Count("OpenAppRatingPage"), 1u);
}

TEST_F(NativeBridgesTest, SharingAPhotoStartsTheChooserWithItsFileAndSendsTheShareEvent) {
    sharer->Share("Look", "/rooms/1.png", "https://unused.example/", "Share to");
    ASSERT_EQ(share->started().size(), 1u);
    const auto& intent = share->started()[0];
    // The scheme is put in front of an absolute path, whose own leading slash makes the third one.
    EXPECT_EQ(intent.stream, "file:///rooms/1.png");
    EXPECT_EQ(intent.type, "image/png");
    // Only the first argument ends up in the text; the link passed as the third isn't added to it.
    EXPECT_EQ(intent.text, "Look");
    EXPECT_EQ(intent.chooserTitle, "Share to");
    ASSERT_EQ(analytics.events().size(), 1u);
    EXPECT_EQ(analytics.events()[0].kind, "link");
    EXPECT_EQ(analytics.events()[0].Get("content_event"), "share");
    EXPECT_EQ(analytics.events()[0].Get("popup_name"), "share_to");
}

// Until settings are loaded, any language and country are simply joined. Afterwards the pair must
// match a locale marked as shown; with en-US as the only one, sv and se are turned down.
TEST_F(NativeBridgesTest, TheDeviceLocaleIsNullForAnUnshownMarketOnceTheSettingsAreLoaded) {
    EXPECT_EQ(iOSLocale::APILocale("sv", "se"), "sv-se") << "before the settings";
    auto settings = std::make_shared<RuvoSettings>();
    Ruvo::Api::Settings::Locale shown;
    shown.LocaleName = "en-US";
    shown.Shown = true;
    settings->Locales = std::vector<Ruvo::Api::Settings::Locale>{shown};
    WebAPI::Instance().api->SetSettings(settings);
    EXPECT_EQ(iOSLocale::APILocale("sv", "se"), "");
    // The statics take the requested values even when the locale was turned down.
    EXPECT_EQ(iOSLocale::Language, "sv");
    EXPECT_EQ(iOSLocale::Country, "se");
    // Matches en-US in spite of the different case, and the result keeps the lower case of the
    // arguments.
    EXPECT_EQ(iOSLocale::APILocale("en", "us"), "en-us");
    // The static outlives this test, so it is left at us for whatever runs next.
    iOSLocale::Country = "us";
}

}  // namespace
}  // namespace zelto::test
