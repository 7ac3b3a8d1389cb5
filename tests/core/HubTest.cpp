/*
 * Drives a TilkController inside a stepped scene and checks its effect on the parts around it:
 * screen settings, stored language, shop and price flags, buttons, haptics, sounds, blur and
 * analytics. The fixture builds the objects, a test may then fill in the hub's fields, and Boot
 * loads the scene and runs one frame. After that the tests step frames or advance the clock
 * themselves, which lets them look at the state before and after a delay.
 */
#include "ar/Travlox.h"
#include "catalogue/ProductModel.h"
#include "catalogue/RuvoSettings.h"
#include "catalogue/WebAPI.h"
#include "core/AnimationAndSound.h"
#include "core/Buttons.h"
#include "core/SoundManager.h"
#include "core/TilkController.h"
#include "engagement/TealiumInitializer.h"
#include "engine/Application.h"
#include "engine/Audio.h"
#include "engine/Input.h"
#include "engine/PlayerPrefs.h"
#include "placement/ProductObjectContainer.h"
#include "platform/Haptics.h"
#include "platform/SystemBrowser.h"
#include "tests/support/AnalyticsCapture.h"
#include "tests/support/LogCapture.h"
#include "tests/support/SteppedScene.h"
#include "ui/CanvasGroup.h"
#include "ui/Image.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace zelto::test {
namespace {

// The events sent, each as "first site level, content event, product id or -".
class RecordingTealium {
public:
    // The callback keeps this, so the object must stay where it was built. Members are destroyed
    // in reverse order: connection_ first, then capture_, and events last, after the parts that
    // write to it.
    RecordingTealium() {
        connection_ = capture_.analytics->OnTrack.Subscribe([this](const platform::AnalyticsEvent& e) {
            events.push_back(e.Get("site_level_1") + " " + e.Get("content_event") + " " +
                             (e.Has("product_ids") ? e.Get("product_ids") : "-"));
        });
    }
    std::vector<std::string> events;

private:
    AnalyticsCapture capture_;
    engine::Connection connection_;
};

// A hub woken after the AR wrapper, with a sound manager, analytics and recording haptics.
class HubTest : public ::testing::Test {
protected:
    void SetUp() override {
        haptics = std::make_shared<platform::RecordingHaptics>();
        platform::Haptics::Install(haptics);
        // Created ahead of the hub because the wrapper must wake first; a hub that finds none logs
        // an error and has no camera.
        auto& ar = s.Create("Travlox");
        ar.AddComponent<Travlox>();
        camera = s.Create("AR Camera", &ar).AddComponent<engine::Camera>();
        hub = &s.CreateHub();
        auto& sound = s.Create("SoundManager");
        sound.AddComponent<engine::AudioSource>();
        sound.AddComponent<SoundManager>();
        s.WriteResource("Sounds/place_medium_heavy.wav", std::string("RIFF"));
        s.Create("Tealium").AddComponent<TealiumInitializer>();
        tealium = &recording;
    }
    // Install is static, so without this the recorder would stay in place for later tests.
    void TearDown() override { platform::Haptics::Install(nullptr); }
    // Called by the tests rather than by SetUp, so that fields such as _buttonScript or the font
    // assets can be set before the scene loads.
    void Boot() {
        s.Load();
        s.StepFrames(1);
    }
    ProductObjectContainer* Container(const std::string& globalId, bool withProduct = true) {
        auto* c = s.Create("Container " + globalId).AddComponent<ProductObjectContainer>();
        if (!withProduct) return c;
        auto product = std::make_shared<ProductModel>();
        product->GlobalProductId = globalId;
        c->SetProduct(product);
        return c;
    }

    // Declared first and so destroyed last; camera and hub point into this scene.
    SteppedScene s;
    std::shared_ptr<platform::RecordingHaptics> haptics;
    engine::Camera* camera = nullptr;
    TilkController* hub = nullptr;
    RecordingTealium recording;
    RecordingTealium* tealium = nullptr;
};

TEST_F(HubTest, WakesAfterTheARWrapperAndKeepsTheScreenOnInTheForeground) {
    auto arabic = std::make_shared<ui::FontAsset>("Arabic");
    hub->latinFontAsset = std::make_shared<ui::FontAsset>("Latin");
    hub->latinFontAsset->fallbackFontAssetTable = {std::make_shared<ui::FontAsset>("Old")};
    hub->ListFontAsset = {arabic};
    // Both values start out different from what the hub should set, so the checks below cannot
    // pass by default.
    engine::Application::runInBackground = true;
    engine::Screen::sleepTimeout = engine::Screen::SystemSetting;
    Boot();
    EXPECT_EQ(TilkController::instance, hub);
    EXPECT_EQ(hub->ARCamera(), camera);
    EXPECT_FALSE(engine::Application::runInBackground);
    EXPECT_EQ(engine::Screen::sleepTimeout, engine::Screen::NeverSleep);
    EXPECT_EQ(hub->latinFontAsset->fallbackFontAssetTable, (std::vector<std::shared_ptr<ui::FontAsset>>{arabic}));

    LogCapture log;
    // No frame is stepped: the second hub has woken and logged its error by the time AddComponent
    // returns.
    auto& second = s.Create("Second").AddComponent<TilkController>()->gameObject();
    EXPECT_EQ(TilkController::instance, hub);  // the first one stays
    EXPECT_EQ(log.Count(engine::LogType::Error, "Only one instance of this class is allowed."), 1u);
    (void)second;
}

TEST_F(HubTest, TheLocaleIsStoredAsLanguage) {
    Boot();
    EXPECT_EQ(hub->Locale(), "en-us");
    hub->SetDefaultLocale("");
    EXPECT_EQ(hub->Locale(), "en-us");
    EXPECT_EQ(engine::PlayerPrefs::GetString("Language"), "en-us");
    hub->SetDefaultLocale("de-de");
    EXPECT_EQ(engine::PlayerPrefs::GetString("Language"), "de-de");
    hub->SetLocale("fr-fr");
    EXPECT_EQ(hub->SetupLocale(), "fr-fr");  // the stored language comes before the device's
}

TEST_F(HubTest, ANewDifferentContainerIsAnnouncedOnce) {
    Boot();
    auto* first = Container("1");
    std::vector<ProductObjectContainer*> announced;
    auto c = hub->OnActiveProductContainerSet.Subscribe([&](ProductObjectContainer* p) { announced.push_back(p); });
    // Setting the same container twice gives one announcement. Clearing it gives none, so
    // listeners are not told of a null container.
    hub->SetActiveProductObjectContainer(first);
    hub->SetActiveProductObjectContainer(first);
    hub->SetActiveProductObjectContainer(nullptr);
    EXPECT_EQ(announced, (std::vector<ProductObjectContainer*>{first}));
    EXPECT_EQ(hub->ActiveProductObjectContainer(), nullptr);
}

TEST_F(HubTest, PuttingTheActiveProductDownTracksItAndPlaysUnlessItComesFromARoom) {
    Boot();
    struct Case {
        bool onGround, fromRoom, withProduct;
        std::vector<std::string> events;
        size_t sounds, impacts;
        bool stillActive;
    };
    // Putting a product down sends product_placed and releases the container; lifting it sends
    // product_manipulated and keeps it active. Coming from a room silences sound and haptics but
    // not the event.
    const std::vector<Case> cases = {
        {true, false, true, {"camera_view product_placed 42"}, 1, 1, false},
        {true, true, true, {"camera_view product_placed 42"}, 0, 0, false},
        {false, false, true, {"camera_view product_manipulated 42"}, 0, 0, true},
        {true, false, false, {}, 1, 1, false},  // no catalogue product: nothing to track
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.onGround) + std::to_string(c.fromRoom) + std::to_string(c.withProduct));
        tealium->events.clear();
        haptics->Clear();
        engine::AudioLog::Clear();
        auto* container = Container("42", c.withProduct);
        hub->SetActiveProductObjectContainer(container);
        hub->ToggleOnGround(c.onGround, c.fromRoom, false, false);
        s.StepFrames(1);
        EXPECT_EQ(container->OnGround(), c.onGround);
        EXPECT_EQ(tealium->events, c.events);
        EXPECT_EQ(engine::AudioLog::Records().size(), c.sounds);
        EXPECT_EQ(haptics->impacts().size(), c.impacts);
        EXPECT_EQ(hub->ActiveProductObjectContainer() != nullptr, c.stillActive);
        // The lifted case leaves its container active; clearing it lets the next case start from
        // an idle hub.
        hub->SetActiveProductObjectContainer(nullptr);
    }
}

TEST_F(HubTest, AMarketWithoutShoppingSwitchesItOffForTheRestOfTheRun) {
    auto& sets = s.Create("Buttons");
    hub->_buttonScript = sets.AddComponent<Buttons>();
    auto* basket = s.Create("Basket", &s.Create("Shopping Bag Add Button", &sets)).AddComponent<ui::Image>();
    Boot();
    auto& api = WebAPI::Instance().api;
    auto settings = std::make_shared<RuvoSettings>();
    zelto::Locale market;
    market.LocaleName = api->ApiLocale();
    market.Ecommerce = true;
    settings->Locales = std::vector<zelto::Locale>{market};
    api->SetSettings(settings);

    hub->CheckEcommerce();
    EXPECT_TRUE(hub->ECommerce());
    EXPECT_TRUE(basket->enabled());
    (*settings->Locales)[0].Ecommerce = false;
    // The settings were edited in place. The api shares the object, so no second SetSettings is
    // needed.
    hub->CheckEcommerce();
    EXPECT_FALSE(hub->ECommerce());
    EXPECT_FALSE(basket->enabled());
    EXPECT_TRUE(TilkController::LoadProductsWithAssetsOnly);
    (*settings->Locales)[0].Ecommerce = true;
    // Off is a latch: the market allows shopping again, yet the hub does not switch it back on.
    hub->CheckEcommerce();
    EXPECT_FALSE(hub->ECommerce());
}

TEST_F(HubTest, HiddenPricesAreClearedOnlyByTheFallBack) {
    Boot();
    auto settings = std::make_shared<RuvoSettings>();
    settings->OverrideLocale = true;
    WebAPI::Instance().api->SetSettings(settings);
    hub->CheckHiddenPrices();
    EXPECT_TRUE(hub->HiddenPrice());
    hub->ActivateFallBack(false);  // the settings override the locale: nothing changes
    EXPECT_TRUE(hub->HiddenPrice());
    settings->OverrideLocale = false;
    // The check can raise the flag but does not lower it when OverrideLocale is off. It takes the
    // fallback to do that, and the call above shows that the fallback does nothing while
    // OverrideLocale is on.
    hub->CheckHiddenPrices();
    EXPECT_TRUE(hub->HiddenPrice());
    hub->ActivateFallBack(false);
    EXPECT_FALSE(hub->HiddenPrice());
    EXPECT_FALSE(hub->FallBackLoadLang());
}

TEST_F(HubTest, TheDefaultLocaleHidesPricesWhenTheSettingsOverrideIt) {
    Boot();
    auto settings = std::make_shared<RuvoSettings>();
    settings->OverrideLocale = true;
    WebAPI::Instance().api->SetSettings(settings);
    ASSERT_FALSE(hub->HiddenPrice());
    hub->SetDefaultLocale("de-de");
    EXPECT_TRUE(hub->HiddenPrice());
    EXPECT_EQ(hub->Locale(), "de-de");
}

TEST_F(HubTest, FloatingButtonOperationsDoWhatTheyDoNotSay) {
    auto& sets = s.Create("Buttons");
    auto* buttons = sets.AddComponent<Buttons>();
    auto* floating = s.Create("Rotate", &sets).AddComponent<AnimationAndSound>();
    auto* live = s.Create("Add", &sets).AddComponent<AnimationAndSound>();
    // Buttons that switch their own object with their canvas group, as the AR screen's do.
    for (auto* anim : {floating, live}) {
        anim->Animate = anim->ActivateCanvas = anim->OnScreenStart = true;
        anim->canvasCGItem = anim->gameObject().AddComponent<ui::CanvasGroup>();
    }
    buttons->_floating = {&floating->gameObject()};
    buttons->_nonFloating = {live};
    hub->_buttonScript = buttons;
    Boot();

    // The names read backwards: Disable turns the floating buttons on, while Enable turns them off
    // and leaves the non-floating ones on. Callers must go by the effect.
    hub->DisableOnlyFloatingButtons(false);
    s.StepFrames(1);
    EXPECT_TRUE(floating->gameObject().activeSelf());
    hub->EnableOnlyFloatingButtons(false);
    s.StepFrames(1);
    EXPECT_FALSE(floating->gameObject().activeSelf());
    EXPECT_TRUE(live->gameObject().activeSelf());

    // Only when idle: with an active container the checked forms leave the buttons be.
    hub->DisableOnlyFloatingButtons(false);
    // After this frame the floating button is on again, so the Enable calls that follow have
    // something to switch off.
    s.StepFrames(1);
    hub->SetActiveProductObjectContainer(Container("7"));
    hub->EnableOnlyFloatingButtons(false);
    s.StepFrames(1);
    EXPECT_TRUE(floating->gameObject().activeSelf());
    hub->EnableOnlyFloatingButtonsNoCheck(false);
    s.StepFrames(1);
    EXPECT_FALSE(floating->gameObject().activeSelf());
}

TEST_F(HubTest, TheAngleToTheGroundIsMeasuredEveryHalfSecondAndKeptWithoutAReading) {
    Boot();
    engine::Input::SetGyroReading({0, -1, 0}, {1, 0, 0, 0});  // upright: the camera looks at the horizon
    // Steps around the half-second timer: 0.4 s is too early, 0.6 s has passed the measurement at
    // 0.5 s, and the later step to 1.1 s passes the one at 1.0 s.
    s.Advance(0.4);
    EXPECT_EQ(hub->AngleToGroundPlane(), 0);  // first measured 0.5 s after the start
    s.Advance(0.2);
    EXPECT_NEAR(hub->AngleToGroundPlane(), 90, 0.01);

    camera->transform().SetEulerAngles({90, 0, 0});  // looking straight down
    engine::Input::SetGyroReading({0, 0, -1}, {1, 0, 0, 0});
    s.Advance(0.5);
    EXPECT_NEAR(hub->AngleToGroundPlane(), 0, 0.01);

    engine::Input::ClearGyroReading();
    // Long enough for two more measuring turns, both without a reading, which must leave the last
    // angle alone.
    s.Advance(1);
    EXPECT_NEAR(hub->AngleToGroundPlane(), 0, 0.01);
    EXPECT_FALSE(std::isnan(hub->AngleToGroundPlane()));
}

TEST_F(HubTest, TheBlurFadesInBlockingTouchesAsAskedAndHidesWhenFadedOut) {
    auto& overlayObject = s.Create("Blur");
    auto* overlay = overlayObject.AddComponent<ui::CanvasGroup>();
    overlay->alpha = 0;
    overlayObject.SetActive(false);
    hub->_blurBackground = overlay;
    Boot();

    // The first argument fades in or out, the second blocks touches. The object is switched on and
    // the blocking set at once, before time passes; only alpha takes time.
    hub->Blur(true, true);
    EXPECT_TRUE(overlayObject.activeSelf());
    EXPECT_TRUE(overlay->blocksRaycasts);
    s.Advance(0.6);
    EXPECT_FLOAT_EQ(overlay->alpha, 1);

    hub->Blur(false, false);
    EXPECT_FALSE(overlay->blocksRaycasts);
    // The object has to stay active while it fades, or the fade would not be seen. It is still
    // there after 0.25 s and hidden by 0.6 s.
    s.Advance(0.25);
    EXPECT_TRUE(overlayObject.activeSelf());
    s.Advance(0.35);
    EXPECT_FLOAT_EQ(overlay->alpha, 0);
    EXPECT_FALSE(overlayObject.activeSelf());
}

TEST_F(HubTest, TheLongPressPulsesOnlyGetStronger) {
    Boot();
    // The level picks the strength: 0 gives Light, 2 gives Heavy. Raising it strengthens later
    // pulses. Lowering it from 2 to 1 ends the loop without another pulse, so Heavy remains the
    // last one recorded.
    hub->SetContinuous(0);
    hub->StartCoroutine(hub->ContinuousTrigger());
    s.Advance(0.25);
    hub->SetContinuous(2);
    s.Advance(0.2);
    hub->SetContinuous(1);  // lower than the last pulse: the loop ends
    s.Advance(0.5);
    using platform::HapticImpact;
    const auto& impacts = haptics->impacts();
    ASSERT_GE(impacts.size(), 4u);
    EXPECT_EQ(impacts.front(), HapticImpact::Light);
    EXPECT_EQ(impacts.back(), HapticImpact::Heavy);
    size_t count = impacts.size();
    s.Advance(0.5);
    EXPECT_EQ(haptics->impacts().size(), count);
}

TEST_F(HubTest, DeploymentValuesComeFromTheResourcesAndTheKeyIsNeverLogged) {
    // The blanks and line ends must be trimmed, or they would end up in the key and in the middle
    // of the store address.
    s.WriteResource("googleapikey.txt", "  key-from-deployment\n");
    s.WriteResource("storepage.txt", "https://store.example\n");
    auto browser = std::make_shared<platform::RecordingSystemBrowser>();
    platform::SystemBrowser::Install(browser);
    // Starts before Boot so that it also sees what the hub logs while waking.
    LogCapture log;
    Boot();
    EXPECT_EQ(hub->GoogleAPIKey(), "key-from-deployment");
    EXPECT_FALSE(log.Contains("key-from-deployment"));

    // The address joins the deployed store page, a fixed path and the app id; the call also asks
    // the engine to quit.
    hub->OpenStore("", "com.tavri_ruvo.zelto", true);
    EXPECT_EQ(browser->opened(),
              (std::vector<std::string>{"https://store.example/store/apps/details?id=com.tavri_ruvo.zelto"}));
    EXPECT_TRUE(s.engine().quitRequested());
    platform::SystemBrowser::Install(nullptr);
}

TEST(HubWithoutARTest, WithoutTheARWrapperThereIsNoCameraAndNoAngle) {
    SteppedScene s;
    LogCapture log;
    auto& hub = s.CreateHub();
    s.Load();
    // This reading gave 90 degrees in the test above, so here it is the missing camera that leaves
    // the angle at 0.
    engine::Input::SetGyroReading({0, -1, 0}, {1, 0, 0, 0});
    s.Advance(1);
    EXPECT_EQ(hub.ARCamera(), nullptr);
    EXPECT_EQ(hub.AngleToGroundPlane(), 0);
    EXPECT_EQ(log.Count(engine::LogType::Error, "AR wrapper must wake before the hub"), 1u);
}

}  // namespace
}  // namespace zelto::test
