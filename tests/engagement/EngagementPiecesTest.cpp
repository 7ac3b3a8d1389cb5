/*
 * Runs the engagement components in a stepped scene, so time passes only when a test calls
 * StepFrames or Advance. Each fixture builds its objects by hand, fills in the component fields,
 * loads the scene and steps a frame before anything is checked. From there the tests call a
 * handler, send an App notification or fake a touch, then read back the visible state and the
 * stored PlayerPrefs. Preferences that a component reads at start must be written before its scene
 * is loaded. Delays are pinned by one check before the limit and one after it.
 */
#include "app/ChatScene.h"
#include "ar/Travlox.h"
#include "core/App.h"
#include "core/Buttons.h"
#include "core/FiniteStateMachine.h"
#include "core/LiveView.h"
#include "core/MenuView.h"
#include "core/PressManager.h"
#include "core/TilkController.h"
#include "core/UIController.h"
#include "engagement/ChatController.h"
#include "engagement/CoachMarksController.h"
#include "engagement/CoachMarksView.h"
#include "engagement/ContextBubble.h"
#include "engagement/HamburgerMenu.h"
#include "engagement/NotificationHandler.h"
#include "engine/Camera.h"
#include "engine/Input.h"
#include "engine/PlayerPrefs.h"
#include "multiuser/RudavadOvuvivurAdaptor.h"
#include "multiuser/Signaling.h"
#include "platform/PushNotifications.h"
#include "platform/ScriptedARService.h"
#include "tests/support/SlidingPanel.h"
#include "tests/support/SteppedScene.h"
#include "ui/CanvasGroup.h"
#include "ui/Image.h"
#include "ui/InputField.h"
#include "ui/RectTransform.h"
#include "ui/Text.h"

#include <gtest/gtest.h>

namespace zelto::test {
namespace {

// ---- Coach marks ----

class CoachMarksTest : public ::testing::Test {
protected:
    // Builds a state machine with the three views these tests switch between, an overlay animator
    // with its states, and one button panel that starts off screen. The machine's objects hang
    // under the hub and the views under the machine. Wiring comes before Load, so the components
    // find their fields filled when they start.
    void SetUp() override {
        hub = &s.CreateHub();
        s.Create("PressManager").AddComponent<PressManager>();
        s.Create("UIController").AddComponent<UIController>();
        auto& machine = s.Create("FSM", &hub->gameObject());
        hub->FSM = machine.AddComponent<FiniteStateMachine>();
        hub->FSM->StartState = s.Create("LiveView", &machine).AddComponent<LiveView>();
        s.Create("MenuView", &machine).AddComponent<MenuView>();
        s.Create("CoachMarksView", &machine).AddComponent<CoachMarksView>();
        auto& holder = s.Create("CoachMarks");
        marks = holder.AddComponent<CoachMarksController>();
        marks->_animator = s.Create("Overlay", &holder).AddComponent<engine::Animator>();
        marks->_animator->AddState("Hidden");
        marks->_animator->AddState("Shown");
        // Out lasts 0.4 s and then falls through to Hidden. The 0.5 s wait in the continue test
        // has to stay longer than this.
        marks->_animator->AddState("Out", 0.4, "Hidden");
        // Both transitions start from any state, so a trigger works whatever the overlay is doing
        // at that moment.
        marks->_animator->AddTransition(std::string(engine::Animator::AnyState), "AnimateIn", "Shown");
        marks->_animator->AddTransition(std::string(engine::Animator::AnyState), "AnimateOut", "Out");
        marks->_visualSearchObject = &s.Create("VS", &holder);
        marks->_rudavadOvuvivurText = &s.Create("FT", &holder);
        marks->_profileText = &s.Create("Profile", &holder);
        auto& sets = s.scene().CreateGameObject<ui::RectTransform>("Buttons");
        auto* buttons = sets.AddComponent<Buttons>();
        auto& add = s.scene().CreateGameObject<ui::RectTransform>("Add Button", &sets.transform());
        add.AddComponent<ui::Image>();
        liveButton = SlidingPanel(add, false);
        buttons->_nonFloating.emplace_back(liveButton);
        hub->_buttonScript = buttons;
        chat = &app::AddChatLayer(s.scene(), nullptr);
        s.Load();
        s.StepFrames(1);
        // Goes through UIController::instance, so it has to stay after the component has been
        // created and set up.
        UIController::instance->_coachMarksController = marks;
        // Collects the text of every popup announced while the test runs. The handler writes into
        // popups through this; connection is declared last, so it is destroyed before the vector.
        connection = ChatController::OnPopupShown.Subscribe(
            [this](const ChatController::PopupShown& p) { popups.push_back(p.text); });
    }
    // Counts what is really in the container now, unlike popups, which keeps the texts of bubbles
    // that have already gone.
    size_t Bubbles() const { return chat->_popUpContainer->children().size(); }

    SteppedScene s;
    TilkController* hub = nullptr;
    CoachMarksController* marks = nullptr;
    AnimationAndSound* liveButton = nullptr;
    ChatController* chat = nullptr;
    std::vector<std::string> popups;
    engine::Connection connection;
};

// Follows one continue tap from the marks to the live view. Two clocks then run side by side: the
// overlay needs 0.4 s to animate out, and the hint bubble stays for about three seconds.
TEST_F(CoachMarksTest, ContinueOnAFirstStartGoesToTheLiveViewAndLeavesTheHintForThreeSeconds) {
    hub->FSM->SwitchState("CoachMarksView");
    s.StepFrames(1);
    EXPECT_TRUE(marks->_animator->gameObject().activeSelf());
    // The marks move no button; the live view brings its own in when it is entered from here.
    s.Advance(0.5);
    EXPECT_FALSE(liveButton->isAnimatingIn || liveButton->animatedIn);
    // The notification sent next goes out under this filter, and the marks react to it only under
    // their own view's name.
    EXPECT_EQ(App::instance().CurrentFilter(), "CoachMarksView");
    App::instance().Notify(BUTTONENUM::CONTINUE_COACH_MARKS);
    // The switch happens inside Notify: no frame is stepped before this check or before the
    // button's position is read.
    EXPECT_TRUE(hub->FSM->IsCurrentState("LiveView"));
    EXPECT_EQ(liveButton->transform().localPosition(), liveButton->OnScreenPosition);
    s.StepFrames(2);
    EXPECT_TRUE(marks->_animator->IsInState("Out"));
    EXPECT_TRUE(marks->_animator->gameObject().activeSelf()) << "on screen while it animates out";
    EXPECT_EQ(popups, (std::vector<std::string>{"popup_message_4"}));
    s.Advance(0.5);
    EXPECT_FALSE(marks->_animator->gameObject().activeSelf());
    // About 2.5 s have passed since the tap, so the bubble is still there. The 1.5 s that follow
    // bring it to about 4 s, past its three seconds.
    s.Advance(2);
    EXPECT_EQ(Bubbles(), 1u);
    s.Advance(1.5);
    EXPECT_EQ(Bubbles(), 0u);
}

// The only difference from the first start is that MenuView was entered before the marks. The live
// view is reached all the same, but no popup is announced, so the view the user came from decides
// about the hint.
TEST_F(CoachMarksTest, OpenedFromTheMenuTheyLeaveNoHint) {
    hub->FSM->SwitchState("MenuView");
    hub->FSM->SwitchState("CoachMarksView");
    App::instance().Notify(BUTTONENUM::CONTINUE_COACH_MARKS);
    s.Advance(1);
    EXPECT_TRUE(hub->FSM->IsCurrentState("LiveView"));
    EXPECT_TRUE(popups.empty());
}

// One flag drives two labels in opposite directions: true shows _rudavadOvuvivurText and hides
// _profileText, false swaps them. Both are checked after each call so that they can never be
// visible together.
TEST_F(CoachMarksTest, TheMarksFollowTheMarket) {
    marks->ToggleVisualSearch(false);
    marks->ToggleRudavadOvuvivur(true);
    EXPECT_FALSE(marks->_visualSearchObject->activeSelf());
    EXPECT_TRUE(marks->_rudavadOvuvivurText->activeSelf());
    EXPECT_FALSE(marks->_profileText->activeSelf());
    marks->ToggleRudavadOvuvivur(false);
    EXPECT_FALSE(marks->_rudavadOvuvivurText->activeSelf());
    EXPECT_TRUE(marks->_profileText->activeSelf());
}

// ---- Push opt-in ----

class PushOptInTest : public ::testing::Test {
protected:
    // The recorder replaces the push service before Build loads the scene, because a handler may
    // start the service as soon as it starts itself. TearDown removes it again, since the
    // installed service is global to the process.
    void SetUp() override { platform::PushNotifications::Install(push); }
    void TearDown() override { platform::PushNotifications::Install(nullptr); }
    NotificationHandler& Build() {
        // The trailing newline is deliberate test data: the id that reaches the push service is
        // expected without it.
        s.WriteResource("pushappid.txt", "5f0c2d7e-8a41-4b36-9e1d-3c7a6b2f4e90\n");
        auto& hubRef = s.CreateHub();
        (void)hubRef;
        auto& go = s.Create("Notifications");
        auto* handler = go.AddComponent<NotificationHandler>();
        auto& prompt = s.Create("Prompt");
        handler->_notificationPrompt = prompt.AddComponent<ui::CanvasGroup>();
        // Prompt and blur begin inactive, so finding them active later proves that the handler
        // switched them on.
        prompt.SetActive(false);
        auto& blur = s.Create("Blur");
        handler->_blur = blur.AddComponent<ui::CanvasGroup>();
        blur.SetActive(false);
        s.Load();
        s.StepFrames(1);
        return *handler;
    }

    // Shared with the platform layer, so the test can read the recorded calls while the handler
    // makes them. It is declared before the scene and therefore outlives it.
    std::shared_ptr<platform::RecordingPushNotifications> push =
        std::make_shared<platform::RecordingPushNotifications>();
    SteppedScene s;
};

TEST_F(PushOptInTest, OnlyTheThirdTapOfARunAsksAndAllowStartsThePushServiceWithTheLocale) {
    auto& handler = Build();
    // Reads the object's state afresh on each call, so the same check serves before the third tap,
    // after it and after the answer.
    auto prompt = [&] { return handler._notificationPrompt->gameObject().activeSelf(); };
    handler.PlusButtonClicked();
    handler.PlusButtonClicked();
    EXPECT_FALSE(prompt());
    handler.PlusButtonClicked();
    EXPECT_TRUE(prompt());
    EXPECT_TRUE(handler._blur->gameObject().activeSelf());

    handler.AskForNativePermissions();
    EXPECT_EQ(engine::PlayerPrefs::GetInt("notifications", -1), 1);
    EXPECT_EQ(push->startCount(), 1);
    EXPECT_EQ(push->appId(), "5f0c2d7e-8a41-4b36-9e1d-3c7a6b2f4e90");
    EXPECT_EQ(push->inFocusDisplay(), platform::PushInFocusDisplay::Notification);
    EXPECT_EQ(push->tags().at("locale"), TilkController::instance->Locale());
    // The prompt and the blur are given 0.6 s to go away; the test doesn't require them to vanish
    // within the call itself.
    s.Advance(0.6);
    EXPECT_FALSE(prompt());
    EXPECT_FALSE(handler._blur->gameObject().activeSelf());

    handler.PlusButtonClicked();
    EXPECT_FALSE(prompt()) << "the fourth tap does not ask";
    push->Open("{}");  // an opened notification changes nothing
}

// The same three taps are made twice, first with a room number set and then without one. In the
// room the counter stays at 0, so those taps aren't saved up: afterwards it takes a full run of
// three to ask.
TEST_F(PushOptInTest, TapsInASharedRoomAreNotCounted) {
    auto& handler = Build();
    auto& session = s.Create("Session");
    auto* signaling = session.AddComponent<Signaling>();
    auto* adaptor = session.AddComponent<RudavadOvuvivurAdaptor>();
    adaptor->signaling = signaling;
    // No frame is stepped after the session objects are created, so the static is assigned
    // directly before the first tap.
    RudavadOvuvivurAdaptor::instance = adaptor;
    signaling->currentRoomNumber = "4711";
    for (int i = 0; i < 3; ++i) handler.PlusButtonClicked();
    EXPECT_EQ(handler._clickCount, 0);
    signaling->currentRoomNumber.clear();
    for (int i = 0; i < 3; ++i) handler.PlusButtonClicked();
    EXPECT_TRUE(handler._askedToShow);
}

// The stored value doubles as the expected number of starts: 0 means refused and no start, 1 means
// allowed and one start. Neither may bring up the prompt again.
TEST_F(PushOptInTest, AStoredAnswerNeverAsksAgainAndAnAllowedOneStartsAtOnce) {
    for (int stored : {0, 1}) {
        SCOPED_TRACE(stored);
        SteppedScene fresh;
        // Has to precede fresh.Load, as the handler acts on the stored answer when it starts.
        engine::PlayerPrefs::SetInt("notifications", stored);
        fresh.WriteResource("pushappid.txt", "5f0c2d7e-8a41-4b36-9e1d-3c7a6b2f4e90");
        auto* handler = fresh.Create("Notifications").AddComponent<NotificationHandler>();
        auto& prompt = fresh.Create("Prompt");
        handler->_notificationPrompt = prompt.AddComponent<ui::CanvasGroup>();
        prompt.SetActive(false);
        // The recorder is shared by both passes and keeps counting, so the check compares the
        // difference and not the total.
        int before = push->startCount();
        fresh.Load();
        fresh.StepFrames(1);
        EXPECT_EQ(push->startCount() - before, stored);
        // Four taps go one beyond the third, the one that would ask if no answer were stored.
        for (int i = 0; i < 4; ++i) handler->PlusButtonClicked();
        EXPECT_FALSE(prompt.activeSelf());
        // Preferences outlive the scene object, so they are wiped before the next pass.
        engine::PlayerPrefs::DeleteAll();
    }
}

// ---- Height ----

class HeightTest : public ::testing::Test {
protected:
    // The menu shows the stored height when it starts, so a test that needs a particular height
    // writes its preferences before calling this.
    HamburgerMenu& Build() {
        auto& go = s.Create("Height");
        auto* menu = go.AddComponent<HamburgerMenu>();
        menu->_mInput = s.Create("Large", &go).AddComponent<ui::InputField>();
        menu->_cmInput = s.Create("Small", &go).AddComponent<ui::InputField>();
        menu->_mft = s.Create("LargeUnit", &go).AddComponent<ui::Text>();
        menu->_cmin = s.Create("SmallUnit", &go).AddComponent<ui::Text>();
        menu->_metricButton = s.Create("Metric", &go).AddComponent<ui::Image>();
        menu->_imperialButton = s.Create("Imperial", &go).AddComponent<ui::Image>();
        s.Load();
        s.StepFrames(1);
        return *menu;
    }
    // Returns the stored pair as large unit, then small unit. Despite the key names, units_m holds
    // feet and units_cm holds inches while the imperial system is chosen. The default of -1 keeps
    // a key that was never written from passing as a real 0.
    static std::pair<int, int> Stored() {
        return {engine::PlayerPrefs::GetInt("units_m", -1), engine::PlayerPrefs::GetInt("units_cm", -1)};
    }
    SteppedScene s;
};

// The pair is first added up in the small unit, converted, rounded once, and only then split. 1 m
// 80 is 180 cm, or 70.87 in, rounded to 71, which is 5 ft 11. Back again, 71 in is 180.34 cm,
// rounded to 180. 1 m 20 gives 47.24 in, so 47, which is 3 ft 11.
TEST(HeightConversionTest, PairsConvertThroughTheRoundedTotal) {
    EXPECT_EQ(HamburgerMenu::MetricToImperial(std::pair{1, 80}), (std::pair{5, 11}));
    EXPECT_EQ(HamburgerMenu::ImperialToMetric(std::pair{5, 11}), (std::pair{1, 80}));
    EXPECT_EQ(HamburgerMenu::MetricToImperial(std::pair{1, 20}), (std::pair{3, 11}));
    EXPECT_EQ(HamburgerMenu::ImperialToMetric(5), 13) << "12.7 cm";
    EXPECT_EQ(HamburgerMenu::WholeNumber("12"), 12);
    // Text that isn't entirely a whole number counts as 0; it isn't cut to its leading digits,
    // which would give 1 here.
    EXPECT_EQ(HamburgerMenu::WholeNumber("1.5"), 0);
    EXPECT_EQ(HamburgerMenu::WholeNumber("abc"), 0);
}

// With no preferences set, the menu falls back to metric, 1 and 20, and writes that default at
// once, before any edit.
TEST_F(HeightTest, AFirstStartShowsAndStoresOneMetreTwenty) {
    auto& menu = Build();
    EXPECT_EQ(menu._mInput->text, "1");
    EXPECT_EQ(menu._cmInput->text, "20");
    EXPECT_EQ(menu._mft->text, "m");
    EXPECT_EQ(engine::PlayerPrefs::GetInt("units_metric", -1), 1);
    EXPECT_EQ(Stored(), (std::pair{1, 20}));
    EXPECT_EQ(menu._metricButton->color, menu._activeColor);
}

TEST_F(HeightTest, SwitchingConvertsAndTheShownUnitChangesNothing) {
    auto& menu = Build();
    menu._mInput->text = "1";
    menu._cmInput->text = "80";
    // Only 1 and 20 are stored at this point, which would convert to 3 and 11. The expected 5 and
    // 11 therefore show that the conversion starts from the text in the fields.
    menu.SetUnits(false);
    EXPECT_EQ(menu._mInput->text, "5");
    EXPECT_EQ(menu._cmInput->text, "11");
    EXPECT_EQ(menu._cmin->text, "in");
    EXPECT_EQ(engine::PlayerPrefs::GetInt("units_metric", -1), 0);
    EXPECT_EQ(Stored(), (std::pair{5, 11}));
    menu._cmInput->text = "3";
    menu.SetUnits(false);
    EXPECT_EQ(Stored(), (std::pair{5, 11})) << "the unit already shown: nothing stored";
    // Puts the field back to 11 before the switch, because the leftover 3 would otherwise be
    // converted in its place.
    menu._cmInput->text = "11";
    menu.SetUnits(true);
    EXPECT_EQ(Stored(), (std::pair{1, 80}));
}

// Small units carry into the large one first, then the large one is capped at 9 while the
// remainder stays. 1 m 1200 cm becomes 13 m 0 and is stored as 9 and 0; 8 ft 40 in becomes 11 ft 4
// and is stored as 9 and 4. Unreadable text counts as 0, as with x and 5.
TEST_F(HeightTest, AnEditCarriesAndCaps) {
    auto& menu = Build();
    struct Case {
        bool metric;
        const char *large, *small;
        std::pair<int, int> result;
    };
    for (Case c : {Case{true, "1", "250", {3, 50}}, Case{true, "1", "1200", {9, 0}}, Case{true, "x", "5", {0, 5}},
                   Case{false, "5", "14", {6, 2}}, Case{false, "8", "40", {9, 4}}}) {
        // Set directly, because SetUnits would convert the fields and store a height of its own.
        menu._isMetric = c.metric;
        menu._mInput->text = c.large;
        menu._cmInput->text = c.small;
        menu.OnChangeHeight();
        EXPECT_EQ(Stored(), c.result) << c.large << " " << c.small;
    }
}

TEST_F(HeightTest, AStoredImperialHeightIsShownInFeetAndInches) {
    engine::PlayerPrefs::SetInt("units_metric", 0);
    engine::PlayerPrefs::SetInt("units_m", 5);
    engine::PlayerPrefs::SetInt("units_cm", 6);
    auto& menu = Build();
    EXPECT_FALSE(menu._isMetric);
    EXPECT_EQ(menu._mInput->text, "5");
    EXPECT_EQ(menu._cmInput->text, "6");
    EXPECT_EQ(menu._mft->text, "ft");
    EXPECT_EQ(menu._imperialButton->color, menu._activeColor);
}

// Extreme stored numbers must be carried and capped without overflowing. 2147483647 cm leaves 47
// after whole metres, so 9 and 47 are shown; as inches it leaves 7. Negative values become 0. The
// cap applies to the stored height, not to the converted one: 9 m 5 is 905 cm, rounded to 356 in,
// which is 29 ft 8.
TEST_F(HeightTest, AStoredHeightGetsTheBoundsOfATypedOneBeforeItIsConverted) {
    struct Case {
        int metric, large, small;
        std::pair<int, int> shown, converted;
    };
    for (Case c : {Case{1, 2147483647, 5, {9, 5}, {29, 8}}, Case{1, 1, 2147483647, {9, 47}, {31, 1}},
                   Case{0, -2147483647 - 1, -7, {0, 0}, {0, 0}}, Case{0, 2147483647, 2147483647, {9, 7}, {2, 92}}}) {
        engine::PlayerPrefs::SetInt("units_metric", c.metric);
        engine::PlayerPrefs::SetInt("units_m", c.large);
        engine::PlayerPrefs::SetInt("units_cm", c.small);
        auto& menu = Build();
        EXPECT_EQ((std::pair{HamburgerMenu::WholeNumber(menu._mInput->text),
                             HamburgerMenu::WholeNumber(menu._cmInput->text)}),
                  c.shown)
            << c.large << " " << c.small;
        // Asks for the system that isn't stored, since asking for the one already shown would
        // store nothing.
        menu.SetUnits(c.metric == 0);
        EXPECT_EQ(Stored(), c.converted) << c.large << " " << c.small;
    }
}

// ---- Context bubbles ----

class ContextBubbleTest : public ::testing::Test {
protected:
    void SetUp() override {
        hub = &s.CreateHub();
        chat = &app::AddChatLayer(s.scene(), nullptr);
        s.Load();
        s.StepFrames(1);
    }
    // A frame runs between press and lift so that the touch is seen as held first. The two frames
    // after the lift let a bubble react and be destroyed.
    void Tap() {
        engine::Input::BeginTouch(0, {10, 10});
        s.StepFrames(1);
        engine::Input::EndTouch(0);
        s.StepFrames(2);
    }
    SteppedScene s;
    TilkController* hub = nullptr;
    ChatController* chat = nullptr;
};

// A duration of 0 makes the bubble wait for a lift. The first tap comes after roughly half a
// second and is ignored; the second comes after more than a second, destroys the bubble and runs
// the callback once.
TEST_F(ContextBubbleTest, AnUntimedBubbleIgnoresALiftInItsFirstSecond) {
    int called = 0;
    // The reference turns false when the bubble is destroyed, which a raw pointer couldn't show.
    engine::Ref<ContextBubble> bubble =
        chat->NewContextBubble("Here", {300, 400, 0}, false, false, nullptr, 0, [&] { ++called; });
    ASSERT_TRUE(bubble);
    s.StepFrames(1);
    s.Advance(0.5);
    Tap();
    EXPECT_TRUE(bubble);
    EXPECT_EQ(called, 0);
    s.Advance(0.7);
    Tap();
    EXPECT_FALSE(bubble);
    EXPECT_EQ(called, 1);
}

// With a duration of 2 nothing has happened at 1.5 s, and the callback has run by 2.5 s. The
// bubble is then switched off but kept alive, and three more seconds must not run the callback a
// second time.
TEST_F(ContextBubbleTest, ATimedBubbleIsParkedAndCallsBackOnce) {
    int called = 0;
    engine::Ref<ContextBubble> bubble =
        chat->NewContextBubble("Here", {300, 400, 0}, false, false, nullptr, 2, [&] { ++called; });
    ASSERT_TRUE(bubble);
    s.Advance(1.5);
    EXPECT_EQ(called, 0);
    s.Advance(1);
    EXPECT_EQ(called, 1);
    ASSERT_TRUE(bubble) << "parked, not destroyed";
    EXPECT_FALSE(bubble->gameObject().activeInHierarchy());
    s.Advance(3);
    EXPECT_EQ(called, 1);
}

TEST(ChatBackgroundReplyBehaviourTest, SlidesInOnceItsListPlacedItAndFadesOutOnce) {
    SteppedScene s;
    auto& list = s.scene().CreateGameObject<ui::RectTransform>("List");
    auto& go = s.scene().CreateGameObject<ui::RectTransform>("Reply", &list.transform());
    auto* rt = static_cast<ui::RectTransform*>(&go.transform());
    rt->SetSizeDelta({300, 100});
    auto* group = go.AddComponent<ui::CanvasGroup>();
    auto* reply = go.AddComponent<ChatBackgroundReplyBehaviour>();
    reply->rtransform = rt;
    s.Load();
    s.StepFrames(1);
    // Still invisible after the first frame: the reply waits until the list has given it a place
    // before it slides in.
    EXPECT_EQ(group->alpha, 0.f);
    s.Advance(1);
    EXPECT_FLOAT_EQ(group->alpha, 1.f);
    engine::Ref<engine::GameObject> alive = &go;
    reply->StartFadingOut();
    s.Advance(0.2);
    float midway = group->alpha;
    // Called again in mid-fade. A fade that started over would jump back towards full opacity, so
    // one frame later alpha must be no higher than midway.
    reply->StartFadingOut();
    s.StepFrames(1);
    EXPECT_LE(group->alpha, midway) << "a second call does not start the fade again";
    s.Advance(0.5);
    // The end of the fade destroys the whole object, so callers must not keep a raw pointer to a
    // reply that is fading out.
    EXPECT_FALSE(alive);
}

}  // namespace
}  // namespace zelto::test
