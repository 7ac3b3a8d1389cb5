/*
 * Drives the chat layer through stepped frames and checks its bubbles, timers, sounds and touch
 * handling. CreateNewPopup shows one bubble and returns null while another is present, and
 * EnqueuePopup waits for that place to become free; ShowPopup and ShowPopups stack bubbles
 * instead. Both ways fill the same container. Removal starts a fade, and a bubble leaves the
 * container only when the fade ends, so tests advance the time before they expect it empty.
 * Markers after a colon in a text steer the popup and are cut from what is shown.
 */
#include "engagement/ChatController.h"

#include "app/ChatScene.h"
#include "core/SoundManager.h"
#include "core/TilkController.h"
#include "engagement/ChatBackgroundBehaviour.h"
#include "engine/Audio.h"
#include "engine/Texture2D.h"
#include "engine/Time.h"
#include "tests/support/SteppedScene.h"
#include "ui/Button.h"
#include "ui/CanvasGroup.h"
#include "ui/Image.h"
#include "ui/RectTransform.h"
#include "ui/Text.h"
#include "visualsearch/VisualSearch.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace zelto::test {
namespace {

// The chat layer as the scene builds it, with the hub's action queue and the sounds.
class ChatControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        hub = &s.CreateHub();
        chat = &app::AddChatLayer(s.scene(), nullptr);
        auto& sound = s.Create("SoundManager");
        sound.AddComponent<engine::AudioSource>();
        sound.AddComponent<SoundManager>();
        // The clips are written before the scene loads. Their content is not a real wave, which is
        // enough because the tests look only at the clip's name in the audio log.
        s.WriteResource("Sounds/bot_hello.wav", "RIFF");
        s.WriteResource("Sounds/bot_generic.wav", "RIFF");
        s.Load();
        s.StepFrames(1);
    }
    // A fading bubble still counts, since it stays in the container until its fade is over.
    size_t Bubbles() const { return chat->_popUpContainer->children().size(); }
    ChatBackgroundBehaviour* Bubble(size_t i) const {
        return chat->_popUpContainer->children().at(i)->gameObject().GetComponent<ChatBackgroundBehaviour>();
    }
    // Looks at the first bubble only. The count is checked first because Bubble(0) cannot be
    // called on an empty container.
    bool Fading() const { return Bubbles() > 0 && Bubble(0)->fadeStarted; }
    // Takes every popup away and lets the fades end.
    void Clear() {
        chat->DestroyAllPopups(nullptr);
        // A fade is over within 0.7 seconds, so 0.8 leaves about three frames of 1/30 second to
        // spare.
        s.Advance(0.8);
        ASSERT_EQ(Bubbles(), 0u);
    }

    SteppedScene s;
    TilkController* hub = nullptr;
    ChatController* chat = nullptr;
};

TEST_F(ChatControllerTest, OneBubbleAtATimeWithItsSoundAndNothingForAMissingText) {
    EXPECT_EQ(chat->CreateNewPopup("#MISSING#popup_message_6", POPUPTYPE::DISABLE, true, nullptr), nullptr);
    // A missing text is turned away before the kind is recorded, unlike the RELOAD request further
    // down, which also shows nothing but leaves its kind behind.
    EXPECT_EQ(chat->lastPopuptype, POPUPTYPE::NONE);
    EXPECT_FALSE(chat->Image->raycastTarget);

    ASSERT_NE(chat->CreateNewPopup("Hello there:HIDEBUTTONS", POPUPTYPE::DISABLE, true, nullptr), nullptr);
    EXPECT_EQ(chat->CurrentPopupText(), "Hello there");
    EXPECT_TRUE(chat->Image->raycastTarget);
    EXPECT_EQ(chat->CreateNewPopup("Another", POPUPTYPE::NONE, false, nullptr), nullptr);
    EXPECT_EQ(Bubbles(), 1u);
    // Brackets the delay of the sound: silent at 0.25 seconds, played by 0.35.
    s.Advance(0.25);
    EXPECT_TRUE(engine::AudioLog::Records().empty());
    s.Advance(0.1);
    ASSERT_EQ(engine::AudioLog::Records().size(), 1u);
    EXPECT_EQ(engine::AudioLog::Records()[0].clip, "bot_hello");
    s.Advance(0.2);
    EXPECT_EQ(Bubble(0)->transform().localScale(), glm::vec3(1.f)) << "popped in";
    EXPECT_EQ(Bubble(0)->rtransform.get(), &Bubble(0)->transform()) << "a copy of the template, moving itself";
    EXPECT_FALSE(chat->_popupTemplate->activeSelf());
    EXPECT_EQ(chat->_popupTemplate->GetComponentInChildren<ui::Text>(true)->text, "");
}

TEST_F(ChatControllerTest, TimingMarkersRemoveTheBubbleOrRunTheCompletionAfterThreeSeconds) {
    struct Case {
        std::string marker;
        bool callback;
        double seconds;
    };
    // Without a completion the markers wait 3, 6 and 10 seconds and then start the fade. With one,
    // each of them waits 3 seconds, runs it and leaves the bubble alone.
    const std::vector<Case> cases = {{":TIMED", false, 3}, {":EXTIMED", false, 6}, {":EX2TIMED", false, 10},
                                     {":TIMED", true, 3},  {":EXTIMED", true, 3},  {":EX2TIMED", true, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.marker + (c.callback ? " with a completion" : ""));
        int ran = 0;
        std::function<void()> callback;
        if (c.callback) callback = [&ran] { ++ran; };
        ASSERT_NE(chat->CreateNewPopup("Scan" + c.marker, POPUPTYPE::NONE, false, callback), nullptr);
        EXPECT_EQ(chat->CurrentPopupText(), "Scan");
        // Looks 0.05 seconds before and after the due time: for 3 seconds, nothing has happened at
        // 2.95 and the result is there at 3.05.
        s.Advance(c.seconds - 0.05);
        EXPECT_EQ(ran, 0);
        EXPECT_FALSE(Fading());
        s.Advance(0.1);
        if (c.callback) {
            EXPECT_EQ(ran, 1);
            // Brings the time to 11.05 seconds, past the longest marker's 10, so a late removal or
            // a second run of the completion would show.
            s.Advance(8);
            EXPECT_EQ(Bubbles(), 1u) << "with a completion the bubble stays";
            EXPECT_EQ(ran, 1);
        } else {
            EXPECT_TRUE(Fading());
            s.Advance(0.6);
            EXPECT_EQ(Bubbles(), 0u);
        }
        Clear();
    }
}

TEST_F(ChatControllerTest, ARequestDuringTheFadeMakesNoBubbleButTakesOverTimerTapAndKind) {
    ASSERT_NE(chat->CreateNewPopup("First:TIMED", POPUPTYPE::NONE, false, nullptr), nullptr);
    // The timer ran out at 3 seconds, so at 3.1 the bubble is fading but still in the container.
    // That is why the next request makes no bubble.
    s.Advance(3.1);
    ASSERT_TRUE(Fading());
    EXPECT_EQ(chat->CreateNewPopup("Second:EXTIMED", POPUPTYPE::SCAN, true, nullptr), nullptr);
    EXPECT_EQ(chat->lastPopuptype, POPUPTYPE::SCAN);
    EXPECT_TRUE(chat->IsInvoking("RemovePopup"));
    // The `true` of the refused request still puts a tap action on the catcher.
    EXPECT_EQ(chat->_chatBackButton->onClick.Count(), 1u);
    // Far less than the 6 seconds of the new EXTIMED timer, so it is the fade already under way
    // that removes the bubble.
    s.Advance(0.6);
    EXPECT_EQ(Bubbles(), 0u) << "the first bubble still went";

    ASSERT_NE(chat->CreateNewPopup("Third", POPUPTYPE::IGNORE, false, nullptr), nullptr);
    EXPECT_EQ(chat->lastPopuptype, POPUPTYPE::SCAN) << "an IGNORE popup is not recorded";
}

TEST_F(ChatControllerTest, QueuedPopupsAppearOneByOneOnceTheListIsEmpty) {
    ASSERT_NE(chat->CreateNewPopup("Shown", POPUPTYPE::NONE, false, nullptr), nullptr);
    for (const char* text : {"B", "C", "D"}) chat->EnqueuePopup(text, POPUPTYPE::NONE, false);
    // Much longer than the 0.2 seconds within which a queued popup follows an emptied list, so the
    // queue is held back by the bubble and not by time.
    s.Advance(1);
    EXPECT_EQ(chat->CurrentPopupText(), "Shown");
    EXPECT_EQ(chat->popupQueue.size(), 3u);

    // -1 stands for no queued popup shown yet, so the gap between two of them is first checked at
    // "C".
    double previous = -1;
    for (const char* text : {"B", "C", "D"}) {
        SCOPED_TRACE(text);
        chat->DestroyPopup(nullptr);
        ASSERT_TRUE(s.RunUntil([&] { return Bubbles() == 0; }, 1));
        double emptied = engine::Time::time();
        ASSERT_TRUE(s.RunUntil([&] { return Bubbles() > 0; }, 1));
        double shown = engine::Time::time();
        EXPECT_EQ(chat->CurrentPopupText(), text);
        EXPECT_EQ(Bubbles(), 1u);
        // The next popup may take 0.2 seconds, plus one frame because the time is only seen in
        // whole steps: about 0.233 seconds.
        EXPECT_LE(shown - emptied, 0.2 + 1.0 / 30);
        if (previous >= 0) {
            EXPECT_GE(shown - previous, 0.2);
        }
        previous = shown;
    }
    EXPECT_TRUE(chat->popupQueue.empty());
}

TEST_F(ChatControllerTest, ShowPopupsStacksThreeBubblesHalfASecondApartWithTheirPictures) {
    std::vector<double> shownAt;
    double completedAt = -1;
    std::vector<std::shared_ptr<PopupMessage>> delivered;
    // Subscribed before ShowPopups is called, because the first bubble is due at 0 seconds and
    // would otherwise be missed.
    auto connection = ChatController::OnPopupShown.Subscribe(
        [&](const ChatController::PopupShown&) { shownAt.push_back(engine::Time::time()); });
    const double start = engine::Time::time();
    chat->ShowPopups({std::make_shared<PopupMessage>("one"), std::make_shared<PopupMessage>("two"),
                      std::make_shared<PopupMessage>("three")},
                     [&](std::vector<std::shared_ptr<PopupMessage>>& messages) {
                         completedAt = engine::Time::time();
                         delivered = messages;
                     });
    ASSERT_TRUE(s.RunUntil([&] { return completedAt >= 0; }, 3));
    ASSERT_EQ(shownAt.size(), 3u);
    const double step = 1.0 / 30;
    // The bubbles are due at 0, 0.5 and 1 second and the completion at 1.5, each within one frame.
    for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(shownAt[i] - start, 0.5 * static_cast<double>(i), step) << i;
    EXPECT_NEAR(completedAt - shownAt[2], 0.5, step);

    ASSERT_EQ(Bubbles(), 3u);
    // The picture follows the place in the stack: the top one for the first bubble, the bottom one
    // for the last.
    const std::shared_ptr<engine::Texture2D> expected[] = {chat->_topBubble, chat->_midBubble, chat->_botBubble};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(Bubble(i)->GetComponent<ui::Image>()->sprite, expected[i]) << i;
        ASSERT_EQ(delivered.size(), 3u);
        // The completion gets the messages in the order they were passed in, each already tied to
        // its own bubble.
        EXPECT_EQ(delivered[i]->GameObject(), &Bubble(i)->gameObject());
    }
}

TEST_F(ChatControllerTest, AStackedBubbleWithATapActionCatchesTouchesAndRunsItsActions) {
    auto plain = chat->ShowPopup("plain");
    // Without a tap action the bubble lets touches through to what lies behind it.
    EXPECT_FALSE(plain->GameObject()->GetComponent<ui::CanvasGroup>()->blocksRaycasts);
    std::vector<int> ran;
    auto message = std::make_shared<PopupMessage>("tap me");
    // OnClick adds to the actions instead of replacing them, and returns the message so that calls
    // can be chained.
    message->OnClick([&] { ran.push_back(1); }).OnClick([&] { ran.push_back(2); });
    chat->ShowPopup(message, false, true);
    auto* bubble = message->GameObject()->GetComponent<ChatBackgroundBehaviour>();
    EXPECT_TRUE(message->GameObject()->GetComponent<ui::CanvasGroup>()->blocksRaycasts);
    EXPECT_EQ(bubble->GetComponent<ui::Image>()->sprite, chat->_botBubble);
    bubble->btn->onClick.Raise();
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
}

TEST_F(ChatControllerTest, DestroyCompletionsChainInOrderAndRunOnceTheFadeEnds) {
    ASSERT_NE(chat->CreateNewPopup("Shown", POPUPTYPE::NONE, false, nullptr), nullptr);
    std::vector<std::string> ran;
    chat->DestroyPopup([&] { ran.push_back("a"); });
    // Called while the first fade is still running: the completion joins the one already waiting,
    // and the fade does not start over, as both have run by 0.7 seconds.
    chat->DestroyPopup([&] { ran.push_back("b"); });
    s.Advance(0.5);
    EXPECT_TRUE(ran.empty());
    s.Advance(0.2);
    EXPECT_EQ(ran, (std::vector<std::string>{"a", "b"}));
    EXPECT_FALSE(chat->Image->raycastTarget);

    // The replacement is made in the completion, so it shows.
    chat->CreateNewPopup("Old", POPUPTYPE::NONE, false, nullptr);
    // A CreateNewPopup right after DestroyPopup would return null, because the fading bubble still
    // holds the place.
    chat->DestroyPopup([this] { chat->CreateNewPopup("New", POPUPTYPE::NONE, false, nullptr); });
    s.Advance(0.7);
    EXPECT_EQ(chat->CurrentPopupText(), "New");

    int all = 0;
    Clear();
    chat->DestroyAllPopups([&] { ++all; });
    EXPECT_EQ(all, 1) << "nothing to take away: at once";
    chat->ShowPopup("x");
    chat->ShowPopup("y");
    // Two bubbles go but the completion runs once: the count rises from 1 to 2, not to 3.
    chat->DestroyAllPopups([&] { ++all; });
    s.Advance(0.7);
    EXPECT_EQ(all, 2) << "once, when the first bubble has gone";
    EXPECT_EQ(Bubbles(), 0u);
}

TEST_F(ChatControllerTest, MarkersThatShowNothingAndTheKindsOfTap) {
    // STARTSCAN goes before TIMED: the text is not shown, and so no removal timer is set for it.
    EXPECT_EQ(chat->CreateNewPopup("Go:STARTSCAN:TIMED", POPUPTYPE::NONE, false, nullptr), nullptr);
    EXPECT_FALSE(chat->IsInvoking("RemovePopup")) << "only the scan hand-over";
    EXPECT_EQ(chat->CreateNewPopup("x:ENDSCAN", POPUPTYPE::NONE, false, nullptr), nullptr);
    EXPECT_EQ(chat->CreateNewPopup("x", POPUPTYPE::RELOAD, false, nullptr), nullptr);
    EXPECT_EQ(chat->lastPopuptype, POPUPTYPE::RELOAD);
    EXPECT_EQ(Bubbles(), 0u);

    // An error bubble lets touches through to the catcher, whose tap retries the load.
    auto* error = chat->CreateNewPopup("Failed", POPUPTYPE::ERROR, true, nullptr);
    ASSERT_NE(error, nullptr);
    EXPECT_TRUE(chat->Image->raycastTarget);
    for (auto* picture : error->GetComponentsInChildren<ui::Graphic>(true)) EXPECT_FALSE(picture->raycastTarget);
    EXPECT_EQ(chat->_chatBackButton->onClick.Count(), 1u);
    Clear();

    chat->CreateNewPopup("Wait", POPUPTYPE::CANNOTCLICK, true, nullptr);
    // CANNOTCLICK wins over the `true` that asks for a tap action, so the catcher gets none.
    EXPECT_EQ(chat->_chatBackButton->onClick.Count(), 0u);
    Clear();

    chat->CreateNewPopup("Tap me", POPUPTYPE::NONE, true, nullptr);
    s.Advance(0.5);
    chat->_chatBackButton->onClick.Raise();
    EXPECT_TRUE(Fading());
    // The first tap takes the action off the catcher, so tapping again during the fade does
    // nothing.
    EXPECT_EQ(chat->_chatBackButton->onClick.Count(), 0u);
    s.Advance(0.7);
    EXPECT_EQ(Bubbles(), 0u);
}

TEST_F(ChatControllerTest, TheReloadPopupCatchesTouchesUntilTheLoadSucceeds) {
    hub->SetFallBackLoadLang(true);
    chat->ShowReload(true);
    EXPECT_EQ(Bubbles(), 0u) << "the language fallback retries by itself";
    hub->SetFallBackLoadLang(false);

    chat->ShowReload(true);
    EXPECT_EQ(chat->CurrentPopupText(), "popup_message_9");
    EXPECT_EQ(chat->lastPopuptype, POPUPTYPE::ERROR);
    EXPECT_TRUE(chat->Image->raycastTarget);
    s.Advance(0.6);
    // The kind is reset at once, but the bubble stays about a second longer: it is not fading
    // after 0.9 seconds and is after 1.1.
    chat->ShowReload(false);
    EXPECT_EQ(chat->lastPopuptype, POPUPTYPE::NONE);
    s.Advance(0.9);
    EXPECT_FALSE(Fading());
    s.Advance(0.2);
    EXPECT_TRUE(Fading());
    s.Advance(0.7);
    EXPECT_EQ(Bubbles(), 0u);
}

TEST_F(ChatControllerTest, TheVisualSearchRetryPopupsSendTheLastPhotoAgain) {
    auto* search = s.Create("VisualSearch").AddComponent<VisualSearch>();
    s.StepFrames(1);
    search->s = std::make_shared<engine::Texture2D>(4, 4);

    ASSERT_NE(chat->CreateNewPopup("Retry", POPUPTYPE::VSRETRY, true, nullptr), nullptr);
    chat->FinishChat();
    EXPECT_TRUE(search->_vsCaptureActive) << "finishing a retry popup uploads again";
    // Reset by hand, so that the check at the end can only pass through an upload started by the
    // bubble's button.
    search->_vsCaptureActive = false;
    Clear();

    chat->CreatePopupVS(false);
    ASSERT_EQ(Bubbles(), 1u);
    // Raising the button's event below skips hit testing, so this is the check that a real touch
    // could reach the bubble.
    EXPECT_TRUE(chat->_scroller->gameObject().GetComponent<ui::CanvasGroup>()->blocksRaycasts);
    Bubble(0)->btn->onClick.Raise();
    EXPECT_TRUE(search->_vsCaptureActive) << "try again uploads again";
}

TEST_F(ChatControllerTest, WaitsWhoseBubbleOrLayerHasGoneRunNothing) {
    auto message = chat->ShowPopup("Soon gone");
    int finished = 0;
    // Due at 1.5 seconds, but the bubble has faded by about 0.7. Waiting 2.5 seconds shows that
    // the completion is dropped, not just late.
    message->DestroyAfter(1.5f, [&] { ++finished; });
    chat->DestroyAllPopups(nullptr);
    s.Advance(2.5);
    EXPECT_EQ(finished, 0) << "the bubble went first";

    auto kept = chat->ShowPopup("Timed");
    kept->DestroyAfter(1.f, [&] { ++finished; });
    // The one-second wait is followed by the fade, and the completion belongs to the end of the
    // fade: not yet run at 1.1 seconds, run by 1.8.
    s.Advance(1.1);
    EXPECT_EQ(finished, 0);
    s.Advance(0.7);
    EXPECT_EQ(finished, 1);

    int completions = 0;
    chat->ShowPopups({std::make_shared<PopupMessage>("a"), std::make_shared<PopupMessage>("b")},
                     [&](auto&) { ++completions; });
    // Destroyed with the sequence under way: the second bubble was due at 0.5 seconds and the
    // completion at 1, both well within the 2 seconds that follow.
    s.scene().Destroy(chat->gameObject());
    s.Advance(2);
    EXPECT_EQ(completions, 0);
    // The pointer is static and outlives the scene, so it has to be cleared with the layer or
    // later users would follow it to a destroyed object.
    EXPECT_EQ(ChatController::instance, nullptr);
}

}  // namespace
}  // namespace zelto::test
