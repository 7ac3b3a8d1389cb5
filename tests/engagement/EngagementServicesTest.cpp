#include "core/App.h"
#include "core/HideAllView.h"
#include "core/LiveView.h"
#include "core/SoundManager.h"
#include "core/TilkController.h"
#include "engagement/CoachMarksController.h"
#include "engagement/Settings.h"
#include "engine/Audio.h"
#include "engine/PlayerPrefs.h"
#include "tests/support/SteppedScene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zelto::test {
namespace {

TEST(SettingsTest, TheStoredMuteSwitchSilencesTheSounds) {
    SteppedScene s;
    auto& sound = s.Create("SoundManager");
    sound.AddComponent<engine::AudioSource>();
    auto* sounds = sound.AddComponent<SoundManager>();
    auto& screen = s.Create("Settings");
    screen.SetActive(false);
    auto* settings = screen.AddComponent<Settings>();
    engine::PlayerPrefs::SetInt("MUTE", 1);
    s.Load();

    screen.SetActive(true);  // the screen opens
    EXPECT_FALSE(sounds->SoundActive());
    settings->ToggleMute();
    EXPECT_TRUE(sounds->SoundActive());
    EXPECT_EQ(engine::PlayerPrefs::GetInt("MUTE"), 0);
    settings->ToggleMute();
    EXPECT_FALSE(sounds->SoundActive());
    EXPECT_EQ(engine::PlayerPrefs::GetInt("MUTE"), 1);
}

TEST(CoachMarksControllerTest, GoesOnToTheLiveViewOnlyInItsOwnContext) {
    SteppedScene s;
    auto& hub = s.CreateHub();
    auto& machine = s.Create("FSM", &hub.gameObject());
    hub.FSM = machine.AddComponent<FiniteStateMachine>();
    hub.FSM->StartState = s.Create("HideAllView", &machine).AddComponent<HideAllView>();
    s.Create("LiveView", &machine).AddComponent<LiveView>();
    s.Create("CoachMarks").AddComponent<CoachMarksController>();
    s.Load();
    s.StepFrames(1);

    App::instance().Notify(BUTTONENUM::CONTINUE_COACH_MARKS);
    EXPECT_TRUE(hub.FSM->IsCurrentState("HideAllView"));
    MVCContext coachMarks("CoachMarksView");
    coachMarks.Notify(BUTTONENUM::CONTINUE_COACH_MARKS);
    EXPECT_TRUE(hub.FSM->IsCurrentState("LiveView"));
}

}  // namespace
}  // namespace zelto::test
