/*
 * Tests the chat popup controller, the mute setting and the continue notification of the coach
 * marks, each in a small scene of its own. Popups are created and removed by direct calls, while
 * stepped time brings their sounds and timeouts. Sounds are checked through the audio log and mute
 * through the stored preference. The last test shows that the context a notification is sent from
 * decides whether it has an effect.
 */
#include "core/App.h"
#include "core/HideAllView.h"
#include "core/LiveView.h"
#include "core/SoundManager.h"
#include "core/TilkController.h"
#include "engagement/CoachMarksController.h"
#include "engagement/ChatController.h"
#include "engagement/Settings.h"
#include "engine/Audio.h"
#include "engine/PlayerPrefs.h"
#include "tests/support/SteppedScene.h"
#include "ui/Image.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zelto::test {
namespace {

class ChatControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto& go = s.Create("Chat");
        chat = go.AddComponent<ChatController>();
        image = go.AddComponent<ui::Image>();
        // Starts off, so that finding it on later shows the open bubble has begun to catch
        // touches.
        image->raycastTarget = false;
        chat->Image = image;
        auto& sound = s.Create("SoundManager");
        sound.AddComponent<engine::AudioSource>();
        sound.AddComponent<SoundManager>();
        // The content is only a stub: the checks look at the name of the clip in the log, not at
        // any audio.
        s.WriteResource("Sounds/bot_hello.wav", "RIFF");
        s.WriteResource("Sounds/bot_generic.wav", "RIFF");
        s.Load();
        s.StepFrames(1);
    }
    SteppedScene s;
    ChatController* chat = nullptr;
    ui::Image* image = nullptr;
};

TEST_F(ChatControllerTest, OneBubbleAtATimeWithItsSoundAFifthOfASecondLater) {
    // A text marked as missing is refused and doesn't take up the single slot, as the next call
    // succeeds.
    EXPECT_EQ(chat->CreateNewPopup("#MISSING#popup_message_6", POPUPTYPE::DISABLE, true, nullptr), nullptr);
    auto* bubble = chat->CreateNewPopup("Hello there", POPUPTYPE::DISABLE, true, nullptr);
    ASSERT_NE(bubble, nullptr);
    EXPECT_TRUE(image->raycastTarget);
    EXPECT_EQ(chat->CreateNewPopup("Another", POPUPTYPE::NONE, false, nullptr), nullptr);
    // Nothing may be logged at 0.25 s and exactly one sound must be by 0.35 s, so the sound starts
    // between the two.
    s.Advance(0.25);
    EXPECT_TRUE(engine::AudioLog::Records().empty());
    s.Advance(0.1);
    ASSERT_EQ(engine::AudioLog::Records().size(), 1u);
    EXPECT_EQ(engine::AudioLog::Records()[0].clip, "bot_hello");

    bool finished = false;
    chat->DestroyPopup([&] { finished = true; });
    // No frame is stepped after DestroyPopup, so the callback and the clean-up both happen within
    // the call.
    EXPECT_TRUE(finished);
    EXPECT_FALSE(chat->ArePopUpsActive());
    EXPECT_FALSE(image->raycastTarget);
}

// A marker at the end of the text sets the lifetime and is cut from the message. Each bubble is
// probed 0.1 s before and after its limit, so a 3 s one is there at 2.9 and gone at 3.1. With a
// callback, EX2TIMED lasts 3 s, not 10.
TEST_F(ChatControllerTest, TimedBubblesGoByThemselves) {
    struct Case {
        std::string text;
        bool callback;
        double seconds;
    };
    const std::vector<Case> cases = {
        {"Scan:TIMED", false, 3}, {"Scan:EXTIMED", false, 6}, {"Scan:EX2TIMED", false, 10}, {"Scan:EX2TIMED", true, 3}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.text + (c.callback ? " with callback" : ""));
        int ran = 0;
        // Stays empty in the cases without a callback.
        std::function<void()> callback;
        if (c.callback) callback = [&] { ++ran; };
        chat->CreateNewPopup(c.text, POPUPTYPE::NONE, false, callback);
        ASSERT_TRUE(chat->CurrentPopup());
        EXPECT_EQ(chat->CurrentPopup()->message, "Scan") << "the marker is not shown";
        s.Advance(c.seconds - 0.1);
        EXPECT_TRUE(chat->ArePopUpsActive());
        s.Advance(0.2);
        EXPECT_FALSE(chat->ArePopUpsActive());
        EXPECT_EQ(ran, c.callback ? 1 : 0);
    }
}

TEST(SettingsTest, TheStoredMuteSwitchSilencesTheSounds) {
    SteppedScene s;
    auto& sound = s.Create("SoundManager");
    sound.AddComponent<engine::AudioSource>();
    auto* sounds = sound.AddComponent<SoundManager>();
    auto& screen = s.Create("Settings");
    screen.SetActive(false);
    auto* settings = screen.AddComponent<Settings>();
    // Written while the screen is still inactive, so the stored switch is in place before the
    // screen opens.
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

// The first notification goes out under the current view, HideAllView, and changes nothing.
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
    // The machine is still in HideAllView and has no CoachMarksView at all, so it is the sender's
    // context name that counts, not the machine's state.
    MVCContext coachMarks("CoachMarksView");
    coachMarks.Notify(BUTTONENUM::CONTINUE_COACH_MARKS);
    EXPECT_TRUE(hub.FSM->IsCurrentState("LiveView"));
}

}  // namespace
}  // namespace zelto::test
