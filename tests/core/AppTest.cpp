/*
 * Checks the application bus that passes button paths to controllers, together with its store of
 * models and its scoped context. Each controller carries a filter string, and a path goes to those
 * whose filter equals the current context. Two kinds of listener write what they hear into one
 * shared list, so the tests can compare both receivers and order. The last test joins the bus to a
 * real state machine and watches the view change.
 */
#include "core/App.h"
#include "core/GenericController.h"
#include "core/MenuView.h"
#include "core/LiveView.h"
#include "core/HideAllView.h"
#include "core/TilkController.h"
#include "tests/support/LogCapture.h"
#include "tests/support/SteppedScene.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace zelto::test {
namespace {

// Global because both listener classes write to it. It outlives each test, so the fixture clears
// it first.
std::vector<std::string> g_heard;

// A bus controller on a scene object that notes what reaches it.
class Listener : public engine::Behaviour, public IController {
    ENGINE_COMPONENT(Listener)

public:
    const std::string& filter() const override { return filter_; }
    void SetFilter(std::string filter) override { filter_ = std::move(filter); }
    void OnNotify(BUTTONENUM path, const NotifyData& data) override {
        // Noted before the hook runs, so a hook that throws still leaves its entry in the list.
        g_heard.push_back(name() + ":" + std::string(NameOf(path)));
        if (onNotify) onNotify(path, data);
    }
    // Lets a test run code in the middle of a delivery; when empty, the listener only takes notes.
    std::function<void(BUTTONENUM, const NotifyData&)> onNotify;

private:
    std::string filter_;
};

// A plain-object controller, as the interruption controllers are.
class PlainListener : public IController {
public:
    explicit PlainListener(std::string filter) : filter_(std::move(filter)) {}
    const std::string& filter() const override { return filter_; }
    void SetFilter(std::string filter) override { filter_ = std::move(filter); }
    void OnNotify(BUTTONENUM path, const NotifyData&) override {
        g_heard.push_back("plain:" + std::string(NameOf(path)));
    }

private:
    std::string filter_;
};

class AppTest : public ::testing::Test {
protected:
    void SetUp() override { g_heard.clear(); }
    // The filter is set before registering. The bus gets a plain pointer here, as the scene object
    // owns the component, while the plain listeners are handed over as shared pointers.
    Listener& Add(const std::string& name, const std::string& filter) {
        auto* l = s.Create(name).AddComponent<Listener>();
        l->SetFilter(filter);
        App::instance().RegisterController(App::IdOf(*l), l);
        return *l;
    }
    SteppedScene s;
};

TEST_F(AppTest, APathReachesOnlyTheControllersWhoseFilterIsTheContext) {
    Add("generic", "");
    Add("roomSave", "SaveRoom2");
    Add("roomSaveToo", "SaveRoom2");
    App::instance().RegisterController(0, std::make_shared<PlainListener>("OnMinimizeView"));
    struct Case {
        std::string context;
        std::vector<std::string> heard;
    };
    const std::vector<Case> cases = {
        {"", {"generic:CHECKOBJ"}},
        {"SaveRoom2", {"roomSave:CHECKOBJ", "roomSaveToo:CHECKOBJ"}},  // in registration order
        {"OnMinimizeView", {"plain:CHECKOBJ"}},
        {"SSView", {}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.context);
        // Each case starts with an empty list, so the expected entries come from its own context
        // alone; SSView has no controller and must leave it empty.
        g_heard.clear();
        App::instance().SetContext(c.context);
        App::instance().Notify(BUTTONENUM::CHECKOBJ);
        EXPECT_EQ(g_heard, c.heard);
    }
}

TEST_F(AppTest, ReceiversAreFixedWhenTheDeliveryBegins) {
    auto& first = Add("first", "");
    Add("second", "");
    // The hook changes the context and adds two controllers while the path is being delivered. The
    // second listener must still hear it, and neither newcomer may.
    first.onNotify = [&](BUTTONENUM, const NotifyData&) {
        App::instance().SetContext("SSView");  // does not change who hears this one
        Add("late", "SSView");
        Add("lateEmpty", "");
    };
    App::instance().Notify(BUTTONENUM::CONTINUE);
    EXPECT_EQ(g_heard, (std::vector<std::string>{"first:CONTINUE", "second:CONTINUE"}));
    g_heard.clear();
    // Without the hook the second delivery changes nothing further. The context is still SSView,
    // so only the newcomer with that filter hears it; the other three have an empty filter.
    first.onNotify = nullptr;
    App::instance().Notify(BUTTONENUM::CONTINUE);
    EXPECT_EQ(g_heard, (std::vector<std::string>{"late:CONTINUE"}));
}

TEST_F(AppTest, TheFirstRegistrationOfAnIdWins) {
    App::instance().RegisterController(1, std::make_shared<PlainListener>(""));
    // Both have the same empty filter, so a second entry under id 1 would show as two notes
    // instead of one.
    App::instance().RegisterController(1, std::make_shared<PlainListener>(""));
    App::instance().Notify(BUTTONENUM::RELOAD);
    EXPECT_EQ(g_heard.size(), 1u);
}

TEST_F(AppTest, ADestroyedControllerLeavesTheBus) {
    auto& gone = Add("gone", "");
    Add("stays", "");
    // The bus holds a plain pointer to this component. If the entry stayed after the object was
    // destroyed, the next path would be delivered to memory no longer in use.
    s.scene().Destroy(gone.gameObject());
    s.StepFrames(1);
    App::instance().Notify(BUTTONENUM::SEARCH);
    EXPECT_EQ(g_heard, (std::vector<std::string>{"stays:SEARCH"}));
}

TEST_F(AppTest, AFailingControllerEndsThatDeliveryOnlyAndIsLogged) {
    LogCapture log;
    auto& failing = Add("failing", "");
    Add("after", "");
    failing.onNotify = [](BUTTONENUM, const NotifyData&) { throw std::runtime_error("broken handler"); };
    // The exception does not leave Notify. It ends the round before the second listener is
    // reached, so only the failing one is in the list.
    App::instance().Notify(BUTTONENUM::SEARCH);
    EXPECT_EQ(g_heard, (std::vector<std::string>{"failing:SEARCH"}));
    EXPECT_EQ(log.Count(engine::LogType::Error, "broken handler"), 1u);
    failing.onNotify = nullptr;
    App::instance().Notify(BUTTONENUM::SEARCH);
    // One note from the failed round and two from this one, since neither controller was dropped
    // for the failure.
    EXPECT_EQ(g_heard.size(), 3u);
}

TEST_F(AppTest, ModelsAreKeptByTheirExactType) {
    struct Base {
        int value = 0;
    };
    struct Derived : Base {};
    // Storing 7 in the derived model must not be visible through the base type, although a lookup
    // that accepted subclasses would find it.
    App::instance().GetModel<Derived>().value = 7;
    EXPECT_EQ(&App::instance().GetModel<Derived>(), &App::instance().GetModel<Derived>());
    EXPECT_EQ(App::instance().GetModel<Base>().value, 0);  // a new one, not the derived model
}

TEST_F(AppTest, AScopedContextRestoresWhatWasCurrentWhenItBegan) {
    App::instance().SetContext("CoachMarksView");
    {
        MVCContext scope("RoomRelocalizeManual");
        EXPECT_EQ(App::instance().CurrentFilter(), "RoomRelocalizeManual");
        // A change made inside the scope is dropped when the scope ends: the value restored is the
        // one from before it, not the last one set.
        App::instance().SetContext("SaveRoom2");
    }
    EXPECT_EQ(App::instance().CurrentFilter(), "CoachMarksView");
}

TEST_F(AppTest, EveryButtonGroupHasItsNumberAndName) {
    // These numbers are pinned so that an entry inserted in the middle of the enumeration is
    // noticed. The last entry must be the count less one, which also makes the loop below cover
    // the whole range.
    EXPECT_EQ(static_cast<int>(BUTTONENUM::SHOPINGBAGREMOVE), 25);
    EXPECT_EQ(static_cast<int>(BUTTONENUM::CHANGE_LOCALE), 62);
    EXPECT_EQ(static_cast<int>(BUTTONENUM::CLOSESMARTSUGGESTION), kButtonEnumCount - 1);
    for (int i = 0; i < kButtonEnumCount; ++i) EXPECT_FALSE(NameOf(static_cast<BUTTONENUM>(i)).empty()) << i;
    EXPECT_EQ(NameOf(BUTTONENUM::MP_SCANNING_EXPLANATION_TEXT), "MP_SCANNING_EXPLANATION_TEXT");
    EXPECT_EQ(NameOf(BUTTONENUM::YELLOWDOT_UI_RESET), "YELLOWDOT_UI_RESET");
}

TEST_F(AppTest, WithTheContextClearedThePathReachesTheMainButtonController) {
    auto& hub = s.CreateHub();
    auto& machine = s.Create("FSM", &hub.gameObject());
    hub.FSM = machine.AddComponent<FiniteStateMachine>();
    hub.FSM->StartState = s.Create("HideAllView", &machine).AddComponent<HideAllView>();
    s.Create("MenuView", &machine).AddComponent<MenuView>();
    s.Create("LiveView", &machine).AddComponent<LiveView>();
    s.Create("GenericController").AddComponent<GenericController>();
    Add("saveRoom", "SaveRoom2");
    s.Load();
    s.StepFrames(1);

    App::instance().SetContext("SaveRoom2");
    // The filter is not the context here, so the main button controller does not hear this path
    // and the view stays hidden.
    App::instance().Notify(BUTTONENUM::MENUVIEW);
    EXPECT_TRUE(hub.FSM->IsCurrentState("HideAllView"));
    App::instance().SetContext("");
    App::instance().Notify(BUTTONENUM::MENUVIEW);
    EXPECT_TRUE(hub.FSM->IsCurrentState("MenuView"));
    App::instance().Notify(BUTTONENUM::CHECKOBJ);
    EXPECT_TRUE(hub.FSM->IsCurrentState("LiveView"));
}

}  // namespace
}  // namespace zelto::test
