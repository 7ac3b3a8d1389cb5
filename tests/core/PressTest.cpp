/*
 * Sends touches and the back key through a stepped scene and checks which commands, notifications,
 * view changes and popup calls come out. In the press tests a touch goes from the input state
 * through the event system to a button's handler, and ordinary clicks share one lock kept by the
 * press manager. That lock comes back only after the catalogue's second-part signal, so tests that
 * need it again raise the signal first. In the back key tests Escape is pressed, a frame is
 * stepped, and the view machine or the recording popup is read.
 */
#include "browse/BrowseView.h"
#include "browse/CategoryView.h"
#include "browse/MyFavoritesView.h"
#include "catalogue/ApiV2.h"
#include "core/App.h"
#include "core/HideAllView.h"
#include "core/LiveView.h"
#include "core/PressHandler.h"
#include "core/PressManager.h"
#include "core/TilkController.h"
#include "engagement/ConversationalView.h"
#include "engagement/PrivacyPolicy.h"
#include "engagement/SettingsView.h"
#include "engagement/iOSNativePopUp.h"
#include "engine/Input.h"
#include "placement/FloatView.h"
#include "platform/NativePopup.h"
#include "tests/support/SteppedScene.h"
#include "ui/Canvas.h"
#include "ui/CanvasGroup.h"
#include "ui/EventSystem.h"
#include "ui/Image.h"
#include "ui/RectTransform.h"
#include "visualsearch/VSProductView.h"
#include "visualsearch/VSProductsView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <any>
#include <memory>
#include <string>
#include <vector>

namespace zelto::test {
namespace {

using engine::Input;

// Keeps a reference to the caller's log rather than a copy, so lines from several buttons end up
// in one list in the order in which they fired.
class RecordingCommand : public IButtonActions {
public:
    explicit RecordingCommand(std::vector<std::string>& log, std::string name) : log_(log), name_(std::move(name)) {}
    void ExecuteClick(engine::Component*) override { log_.push_back(name_ + " click"); }
    void ExecuteLongPress(engine::Component*, int time) override {
        log_.push_back(name_ + " stage " + std::to_string(time));
    }
    void ExecuteUpAfterHold(engine::Component*) override { log_.push_back(name_ + " up after hold"); }

private:
    std::vector<std::string>& log_;
    std::string name_;
};

class BusListener : public engine::Behaviour, public IController {
    ENGINE_COMPONENT(BusListener)

public:
    const std::string& filter() const override { return filter_; }
    void SetFilter(std::string filter) override { filter_ = std::move(filter); }
    // Joins the group's name and the data with spaces, as in "MENUVIEW first second". The cast
    // throws std::bad_any_cast if an item holds anything but a std::string.
    void OnNotify(BUTTONENUM path, const NotifyData& data) override {
        std::string line = std::string(NameOf(path));
        for (auto& d : data) line += " " + std::any_cast<std::string>(d);
        heard.push_back(line);
    }
    std::vector<std::string> heard;

private:
    std::string filter_;
};

// A stepped scene with a canvas, the event system, the press manager and two buttons far apart; the
// buttons' commands record into `log`.
class PressTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto& canvasObject = s.scene().CreateGameObject<ui::RectTransform>("Canvas");
        canvasObject.AddComponent<ui::Canvas>();
        canvas = static_cast<ui::RectTransform*>(&canvasObject.transform());
        s.Create("EventSystem").AddComponent<ui::EventSystem>();
        manager = s.Create("PressManager").AddComponent<PressManager>();
        a = Button("A", {-300, 0});
        b = Button("B", {300, 0});
        s.Load();
        s.StepFrames(1);
        // Set once the handlers have started. The factory has no command for MENUVIEW, so without
        // these a tap would go out as a notification and the log would stay empty.
        a->_execButton = std::make_unique<RecordingCommand>(log, "A");
        b->_execButton = std::make_unique<RecordingCommand>(log, "B");
    }

    PressHandler* Button(const std::string& name, glm::vec2 position) {
        auto& rt =
            static_cast<ui::RectTransform&>(s.scene().CreateGameObject<ui::RectTransform>(name, canvas).transform());
        // Centred at -300 and 300 with a width of 200, the buttons cover -400 to -200 and 200 to
        // 400 in canvas units, so a touch on one cannot hit the other.
        rt.SetSizeDelta({200, 200});
        rt.SetAnchoredPosition(position);
        rt.gameObject().AddComponent<ui::Image>();
        auto* handler = rt.gameObject().AddComponent<PressHandler>();
        handler->_group = BUTTONENUM::MENUVIEW;
        return handler;
    }
    // Touches are given in screen coordinates, so the centre comes from the screen rectangle and
    // not from the anchored position.
    static glm::vec2 Centre(PressHandler* h) {
        return static_cast<ui::RectTransform&>(h->transform()).GetScreenRect().center();
    }
    // Steps a frame so that the touch is handled before the test goes on. MoveBy and Release use
    // the same finger id 0, so one press has to be released before another begins.
    void Press(PressHandler* h, glm::vec2 offset = {0, 0}) {
        Input::BeginTouch(0, Centre(h) + offset);
        s.StepFrames(1);
    }
    void MoveBy(PressHandler* h, glm::vec2 offset) {
        Input::MoveTouch(0, Centre(h) + offset);
        s.StepFrames(1);
    }
    void Release() {
        Input::EndTouch(0);
        s.StepFrames(1);
    }
    void Tap(PressHandler* h) {
        Press(h);
        Release();
    }
    // The frame stepped by Press comes on top of the given seconds, so the finger is down slightly
    // longer than asked.
    void Hold(PressHandler* h, double seconds) {
        Press(h);
        s.Advance(seconds);
        Release();
    }
    // Raises a static signal that the press manager listens for, so the manager must already be
    // loaded, as it is after SetUp.
    void SecondPartLoaded() { ApiV2::OnFinishedSecondPart.Raise(); }

    SteppedScene s;
    ui::RectTransform* canvas = nullptr;
    PressManager* manager = nullptr;
    PressHandler* a = nullptr;
    PressHandler* b = nullptr;
    std::vector<std::string> log;
};

TEST_F(PressTest, TwoTapsWithinHalfASecondGiveOneClick) {
    SecondPartLoaded();
    Tap(a);
    s.Advance(0.3);
    Tap(b);
    EXPECT_EQ(log, (std::vector<std::string>{"A click"}));
    // The wait counts from the refused tap on B, because the end of a refused press schedules a
    // release too. 0.6 s is past the half second needed, so the next tap gets the lock.
    s.Advance(0.6);
    Tap(b);
    EXPECT_EQ(log, (std::vector<std::string>{"A click", "B click"}));
}

TEST_F(PressTest, TheLockIsGivenBackOnlyAfterTheSecondPartAndHalfASecondAfterThePressEnds) {
    Tap(a);
    // Three seconds are far beyond the half-second delay, so a lock that is still taken here can
    // only be waiting for the signal.
    s.Advance(3);
    EXPECT_FALSE(manager->CheckClick());  // no release before the catalogue's second part
    SecondPartLoaded();
    s.Advance(1);
    EXPECT_FALSE(manager->CheckClick());  // the signal alone gives nothing back

    Tap(b);  // refused, but its end schedules the release
    EXPECT_EQ(log, (std::vector<std::string>{"A click"}));
    // Two checks enclose the half second: the lock is still taken after 0.45 s and free after 0.55
    // s.
    s.Advance(0.45);
    EXPECT_FALSE(manager->CheckClick());
    s.Advance(0.1);
    EXPECT_TRUE(manager->CheckClick());
}

TEST_F(PressTest, HoldingPastTwoStagesFiresThemThenTheReleaseAfterTheHold) {
    SecondPartLoaded();
    // Stages are due at 1, 2 and 5 s, so a three-second hold reaches the first two. Letting go
    // then reports the end of the hold and no click.
    a->_longPressDuration = {1, 2, 5};
    Hold(a, 3);
    EXPECT_EQ(log, (std::vector<std::string>{"A stage 1", "A stage 2", "A up after hold"}));
    EXPECT_TRUE(manager->CheckClick());  // a hold takes no lock
}

TEST_F(PressTest, AFingerMovedBeyondTheDragThresholdCancelsTheClick) {
    SecondPartLoaded();
    // The 20-unit move below must exceed the handler's drag threshold. If that threshold were
    // raised to 20 or more, the test would prove nothing, so it stops here.
    ASSERT_LT(a->_factor, 20.f);
    Press(a);
    MoveBy(a, {20, 0});
    Release();
    EXPECT_TRUE(log.empty());
    // A cancelled press must leave the lock free, or a drag would block the next tap.
    EXPECT_TRUE(manager->CheckClick());

    a->isSimpleButton = true;  // no drag test
    Press(a);
    MoveBy(a, {20, 0});
    Release();
    EXPECT_EQ(log, (std::vector<std::string>{"A click"}));
}

TEST_F(PressTest, AnInstantButtonFiresOnTouchDownEvenWhileTheLockIsTaken) {
    // The lock is taken by hand, so an ordinary button would be refused here.
    manager->_canClick = false;
    a->Instant = true;
    Press(a);
    EXPECT_EQ(log, (std::vector<std::string>{"A click"}));
    Release();
    // The release must not add a second click to the one fired on touch down.
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(PressTest, OnlyAHoldButtonHeldPastThreeQuartersOfASecondLooksPressed) {
    SecondPartLoaded();
    for (auto* h : {a, b}) {
        h->useFade = true;
        h->_canvasCGItem = h->gameObject().AddComponent<ui::CanvasGroup>();
    }
    // The single stage at 5 s makes B a hold button, yet lies beyond the presses below, so no
    // stage fires.
    b->_longPressDuration = {5};
    // A keeps its default durations and dims to 0.5 within the first frame of the press. B, as a
    // hold button, must still be at full alpha after 0.5 s and be dimmed after 0.8 s.
    Press(a);
    EXPECT_FLOAT_EQ(a->_canvasCGItem->alpha, 0.5f);
    Release();
    EXPECT_FLOAT_EQ(a->_canvasCGItem->alpha, 1);

    // Gives the lock time to come back after A's click; otherwise B's tap below would be refused
    // and not logged.
    s.Advance(1);
    Press(b);
    s.Advance(0.5);
    EXPECT_FLOAT_EQ(b->_canvasCGItem->alpha, 1);
    Release();  // a quick tap on a hold button is a click
    EXPECT_EQ(log, (std::vector<std::string>{"A click", "B click"}));
    s.Advance(1);
    EXPECT_FLOAT_EQ(b->_canvasCGItem->alpha, 1);
    Press(b);
    s.Advance(0.8);
    EXPECT_FLOAT_EQ(b->_canvasCGItem->alpha, 0.5f);
}

TEST_F(PressTest, AGroupWithoutACommandIsANotificationWithTheButtonsTexts) {
    auto* listener = s.Create("Listener").AddComponent<BusListener>();
    App::instance().RegisterController(App::IdOf(*listener), listener);
    // With no command set, the tap is passed on through App under the button's group name, and
    // extraParams arrive as its data in the same order.
    a->_execButton.reset();
    a->extraParams = {"first", "second"};
    Tap(a);
    EXPECT_EQ(listener->heard, (std::vector<std::string>{"MENUVIEW first second"}));
}

TEST_F(PressTest, TheFactoryGivesCommandsToTwelveGroupsOnly) {
    const std::vector<BUTTONENUM> commanded = {
        BUTTONENUM::ADDBUTTON,          BUTTONENUM::FAVORITE,           BUTTONENUM::LONGPRESSITEM,
        BUTTONENUM::CLOSEFOCUSEDITEM,   BUTTONENUM::SHOPINGBAGREMOVE,   BUTTONENUM::TOCHECKOUT,
        BUTTONENUM::EDITSHOPPINGITEM,   BUTTONENUM::CONFIRMEDIT,        BUTTONENUM::ROOMVIEW,
        BUTTONENUM::NOTIFICATION_ALLOW, BUTTONENUM::NOTIFICATION_LATER, BUTTONENUM::PRODUCTSMARTSUGGESTION};
    // Walks the whole enum, so giving a command to another group fails here until the list above
    // names it. The cast relies on the values running from 0 to kButtonEnumCount - 1 without gaps.
    for (int i = 0; i < kButtonEnumCount; ++i) {
        auto group = static_cast<BUTTONENUM>(i);
        bool expected = std::find(commanded.begin(), commanded.end(), group) != commanded.end();
        EXPECT_EQ(PressManager::FactoryButton(group) != nullptr, expected) << NameOf(group);
    }
    // Two calls must not give the same command object, so buttons of one group do not share one.
    EXPECT_NE(PressManager::FactoryButton(BUTTONENUM::ADDBUTTON), PressManager::FactoryButton(BUTTONENUM::ADDBUTTON));
}

// The back key with the hub's main machine and the native popup bridge.
class BackKeyTest : public ::testing::Test {
protected:
    void SetUp() override {
        popup = std::make_shared<platform::RecordingNativePopup>();
        // The recorder is installed before the scene is built, so popup calls are captured instead
        // of reaching the platform. The installed bridge is global, which is why TearDown takes it
        // out again.
        platform::NativePopup::Install(popup);
        hub = &s.CreateHub();
        auto& machine = s.Create("FSM", &hub->gameObject());
        hub->FSM = machine.AddComponent<FiniteStateMachine>();
        // The machine starts in HideAllView, so a test has to switch to the view it is about.
        hub->FSM->StartState = View<HideAllView>(machine);
        View<LiveView>(machine);
        View<BrowseView>(machine);
        View<CategoryView>(machine);
        View<MyFavoritesView>(machine);
        View<FloatView>(machine);
        View<ConversationalView>(machine);
        View<SettingsView>(machine);
        View<VSProductsView>(machine);
        View<VSProductView>(machine);
        s.Create("PressManager").AddComponent<PressManager>();
        s.Create("iOSNativePopUp").AddComponent<iOSNativePopUp>();
        policy = s.Create("PrivacyPolicy").AddComponent<PrivacyPolicy>();
        s.Load();
        s.StepFrames(1);
    }
    void TearDown() override { platform::NativePopup::Install(nullptr); }
    template <class V>
    V* View(engine::GameObject& machine) {
        // The object carries the type's name, the same string that the tests pass to SwitchState
        // and compare with Current().
        return s.Create(std::string(V::StaticTypeName()), &machine).AddComponent<V>();
    }
    void Back() {
        Input::PressKey(engine::KeyCode::Escape);
        s.StepFrames(1);
    }
    std::string Current() const { return std::string(hub->FSM->CurrentState->TypeName()); }

    SteppedScene s;
    std::shared_ptr<platform::RecordingNativePopup> popup;
    TilkController* hub = nullptr;
    PrivacyPolicy* policy = nullptr;
};

TEST_F(BackKeyTest, TwiceInTheLiveViewAsksToQuitOnceASecondAfterTheSecondPress) {
    hub->FSM->SwitchState("LiveView");
    Back();
    s.Advance(0.5);
    Back();
    // 1.4 s have now passed since the first press but only 0.9 s since the second. No dialog yet
    // means that the second press started the one-second wait anew.
    s.Advance(0.9);
    EXPECT_EQ(popup->Count("ShowDialogPopup"), 0u);
    s.Advance(0.2);
    ASSERT_EQ(popup->Count("ShowDialogPopup"), 1u);
    // A long further wait shows that the first press has not left a second dialog pending.
    s.Advance(3);
    EXPECT_EQ(popup->Count("ShowDialogPopup"), 1u);
    // The first argument equals the name of the popup object created in SetUp; the empty third one
    // is expected as it is.
    EXPECT_EQ(popup->calls()[0].args, (std::vector<std::string>{"iOSNativePopUp", "search_close", "",
                                                                "feedback_menu_yes", "feedback_menu_no"}));

    iOSNativePopUp::Instance->OnDialogCallBack("1");  // no: the app stays
    EXPECT_FALSE(s.engine().quitRequested());
    // Refusing must not block a later attempt: one more press and the one-second wait, and this
    // time the answer "0", for yes, quits.
    Back();
    s.Advance(1.1);
    iOSNativePopUp::Instance->OnDialogCallBack("0");
    EXPECT_TRUE(s.engine().quitRequested());
}

TEST_F(BackKeyTest, GoesBackBetweenTheMainViews) {
    struct Case {
        std::vector<std::string> path;  // views switched to in order; the last is current
        std::string after;
    };
    // Most views have a fixed target whatever came before: SettingsView leads to MyFavoritesView
    // although that view was not visited. VSProductView depends on the view before it, returning
    // to BrowseView but staying put after LiveView.
    const std::vector<Case> cases = {
        {{"BrowseView"}, "LiveView"},
        {{"CategoryView"}, "BrowseView"},
        {{"FloatView"}, "LiveView"},
        {{"ConversationalView"}, "LiveView"},
        {{"MyFavoritesView"}, "LiveView"},
        {{"VSProductsView"}, "LiveView"},
        {{"SettingsView"}, "MyFavoritesView"},
        {{"BrowseView", "VSProductView"}, "BrowseView"},
        {{"LiveView", "VSProductView"}, "VSProductView"},  // nowhere to go back to
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.path.back());
        for (auto& view : c.path) hub->FSM->SwitchState(view);
        Back();
        EXPECT_EQ(Current(), c.after);
        // Resets the machine so that the last view of one case does not count as the previous view
        // of the next.
        hub->FSM->SwitchState("HideAllView");
    }
}

TEST_F(BackKeyTest, AShowingPrivacyPolicyIsHiddenFirst) {
    hub->FSM->SwitchState("BrowseView");
    policy->IsShowing = true;
    Back();
    // One press closes the policy and nothing more; the view underneath must stay current.
    EXPECT_FALSE(policy->IsShowing);
    EXPECT_EQ(Current(), "BrowseView");
}

}  // namespace
}  // namespace zelto::test
