/*
 * Drives three button handlers by calling their Execute methods directly, without touches, and
 * looks at the effects on the rest of the app. The first fixture builds the hub, a state machine
 * with one child object per view, and the objects that a tap or a hold reaches. A tap shows in the
 * current view, the sound log and the click count; a hold shows in the portal flags, the hub's
 * Continuous value and the recorded haptics. In these scenes the objects and links must be in
 * place before Load, and one frame runs before a button is used.
 */
#include "ar/RoomController.h"
#include "browse/Browse.h"
#include "browse/BrowseView.h"
#include "browse/CategoryView.h"
#include "core/AddButton.h"
#include "core/ClearRoomButton.h"
#include "core/CloseButton.h"
#include "core/HideAllView.h"
#include "core/ProductView.h"
#include "core/SoundManager.h"
#include "core/TilkController.h"
#include "engagement/NotificationHandler.h"
#include "engine/Audio.h"
#include "engine/PlayerPrefs.h"
#include "placement/ExternalAssetController.h"
#include "placement/FloatView.h"
#include "placement/ProductObjectContainer.h"
#include "placement/PortalInstantiator.h"
#include "platform/Haptics.h"
#include "tests/support/LogCapture.h"
#include "tests/support/SteppedScene.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace zelto::test {
namespace {

// The button is a plain member and not a scene component. It is given no pointer to the hub,
// browse, placement or portal objects, so they must exist in the loaded scene for its methods to
// have an effect.
class AddButtonTest : public ::testing::Test {
protected:
    void SetUp() override {
        haptics = std::make_shared<platform::RecordingHaptics>();
        platform::Haptics::Install(haptics);
        hub = &s.CreateHub();
        auto& machine = s.Create("FSM", &hub->gameObject());
        hub->FSM = machine.AddComponent<FiniteStateMachine>();
        hub->FSM->StartState = s.Create("HideAllView", &machine).AddComponent<HideAllView>();
        s.Create("ProductView", &machine).AddComponent<ProductView>();
        s.Create("CategoryView", &machine).AddComponent<CategoryView>();
        s.Create("BrowseView", &machine).AddComponent<BrowseView>();
        browse = s.Create("Browse").AddComponent<Browse>();
        browse->EnjoyUsingRuvoZeltoMenu = &s.Create("Enjoy");
        placement = s.Create("ExternalAssetController").AddComponent<ExternalAssetController>();
        portal = s.Create("PortalInstantiator").AddComponent<PortalInstantiator>();
        notifications = s.Create("NotificationHandler").AddComponent<NotificationHandler>();
        auto& sound = s.Create("SoundManager");
        sound.AddComponent<engine::AudioSource>();
        sound.AddComponent<SoundManager>();
        // Four bytes of content are enough, since the tests compare the name of the played clip
        // and not its samples.
        s.WriteResource("Sounds/generic_tap.wav", "RIFF");
        s.Load();
        s.StepFrames(1);
    }
    // The haptics backend is installed through a static call and would outlive the fixture, so it
    // is taken out again; otherwise the next test would still feed this recorder.
    void TearDown() override { platform::Haptics::Install(nullptr); }

    SteppedScene s;
    std::shared_ptr<platform::RecordingHaptics> haptics;
    TilkController* hub = nullptr;
    Browse* browse = nullptr;
    ExternalAssetController* placement = nullptr;
    PortalInstantiator* portal = nullptr;
    NotificationHandler* notifications = nullptr;
    AddButton button;
};

TEST_F(AddButtonTest, ATapOpensTheCatalogueWhereTheLastProductWasChosen) {
    struct Case {
        CATEGORYTYPE from;
        std::string view;
    };
    // NONE shares BrowseView with MAINVIEW, so a tap with no remembered category still has a view
    // to open.
    const std::vector<Case> cases = {{CATEGORYTYPE::CATVIEW, "ProductView"},
                                     {CATEGORYTYPE::SUBCATVIEW, "CategoryView"},
                                     {CATEGORYTYPE::MAINVIEW, "BrowseView"},
                                     {CATEGORYTYPE::NONE, "BrowseView"}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.view);
        // Going back to the hidden view and clearing the sound log makes each case prove its own
        // tap; without this, the fourth case would pass on the BrowseView left by the third.
        hub->FSM->SwitchState("HideAllView");
        engine::AudioLog::Clear();
        placement->IsFromCategory = c.from;
        button.ExecuteClick(nullptr);
        s.StepFrames(1);
        EXPECT_TRUE(hub->FSM->IsCurrentState(c.view));
        // The tap uses up the remembered category, so a following tap without a new choice would
        // open BrowseView.
        EXPECT_EQ(placement->IsFromCategory, CATEGORYTYPE::NONE);
        ASSERT_EQ(engine::AudioLog::Records().size(), 1u);
        EXPECT_EQ(engine::AudioLog::Records()[0].clip, "generic_tap");
    }
    // The count is not reset between cases: one per tap, four in all.
    EXPECT_EQ(notifications->_clickCount, 4);
}

TEST_F(AddButtonTest, ATapHidesTheRateEntryOnceTheAppIsRated) {
    button.ExecuteClick(nullptr);
    EXPECT_TRUE(browse->EnjoyUsingRuvoZeltoMenu->activeSelf());
    engine::PlayerPrefs::SetInt("Rated", 1);
    button.ExecuteClick(nullptr);
    EXPECT_FALSE(browse->EnjoyUsingRuvoZeltoMenu->activeSelf());
}

TEST_F(AddButtonTest, HoldingTwelveSecondsOpensTheShowroomWithRisingPulsesAndLiftingCancels) {
    // Stages 1, 2 and 5 start the opening, but leave Continuous at 0.
    for (int stage : {1, 2, 5}) button.ExecuteLongPress(nullptr, stage);
    EXPECT_FALSE(portal->Canceling);
    EXPECT_TRUE(portal->StillHolding);
    EXPECT_TRUE(portal->IsOpening());
    EXPECT_EQ(hub->Continuous(), 0);
    button.ExecuteLongPress(nullptr, 20);  // only from medium
    EXPECT_EQ(hub->Continuous(), 0);
    // Stage 10 is the step that raises Continuous from 0 to 1. The stage 20 sent before it had no
    // effect because this step had not yet happened.
    button.ExecuteLongPress(nullptr, 10);
    EXPECT_EQ(hub->Continuous(), 1);
    s.Advance(0.35);
    EXPECT_EQ(haptics->impacts().back(), platform::HapticImpact::Medium);

    button.ExecuteUpAfterHold(nullptr);
    EXPECT_TRUE(portal->Canceling);
    EXPECT_FALSE(portal->StillHolding);
    EXPECT_EQ(hub->Continuous(), -1);
    // The count is taken after lifting, so half a second without a new entry shows that the pulses
    // stopped and not merely slowed down.
    size_t pulses = haptics->impacts().size();
    s.Advance(0.5);
    EXPECT_EQ(haptics->impacts().size(), pulses);  // the loop has ended
}

TEST(ClearRoomButtonTest, AClickSaysSoOnThePlatformLogAndRaisesItsEvent) {
    LogCapture logs;
    int clicks = 0;
    auto listening = ClearRoomButton::OnClick.Subscribe([&] { ++clicks; });
    ClearRoomButton().ExecuteClick(nullptr);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(logs.Count(engine::LogType::Log, "Clear room button pressed"), 1u);
}

TEST(CloseButtonTest, TheFloatViewsRemovalRunsOnceHoweverOftenTheViewWasEntered) {
    SteppedScene s;
    auto* hub = &s.CreateHub();
    auto& machine = s.Create("FSM", &hub->gameObject());
    hub->FSM = machine.AddComponent<FiniteStateMachine>();
    hub->FSM->StartState = s.Create("HideAllView", &machine).AddComponent<HideAllView>();
    s.Create("FloatView", &machine).AddComponent<FloatView>();
    s.Create("RoomController").AddComponent<RoomController>();
    auto* container = s.Create("Placed").AddComponent<ProductObjectContainer>();
    s.Load();
    s.StepFrames(1);
    // FloatView is entered twice with another view in between, which would leave two close
    // handlers behind if leaving the view did not drop the first.
    for (const char* view : {"FloatView", "HideAllView", "FloatView"}) hub->FSM->SwitchState(view);
    hub->SetActiveProductObjectContainer(container);
    // The reference tests false once its object is destroyed, which the raw container pointer
    // could not show.
    engine::Ref<ProductObjectContainer> placed = container;

    LogCapture logs;
    CloseButton().ExecuteClick(nullptr);
    s.StepFrames(1);
    EXPECT_FALSE(placed);
    EXPECT_EQ(logs.Count("This shouldn't happen!"), 0u) << logs.Dump();
}

}  // namespace
}  // namespace zelto::test
