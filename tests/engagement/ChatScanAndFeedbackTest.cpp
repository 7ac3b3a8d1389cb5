/*
 * Checks what the chat layer says during and after scanning: hint popups for scan problems, the
 * tips and multi-user help conversations, and the feedback form that ends in a support request.
 * Scan states are raised as events, the scene clock is advanced, and the popups, messages and
 * requests that come out are compared. The form tests build on the scan fixture and add a state
 * machine and a support component. The remaining tests cover the text helpers, the support setting
 * and a ticket sent to a simulated backend. Haptics, the support service and reachability are
 * shared by the process, so they are set before the scene is built.
 */
#include "engagement/ChatController.h"

#include "app/ChatScene.h"
#include "ar/ScanningController.h"
#include "catalogue/ApiV2.h"
#include "catalogue/LanguageController.h"
#include "catalogue/RuvoSettings.h"
#include "catalogue/WebAPI.h"
#include "core/FiniteStateMachine.h"
#include "core/LiveView.h"
#include "core/PressManager.h"
#include "core/TilkController.h"
#include "engagement/ConversationalView.h"
#include "engagement/TealiumInitializer.h"
#include "engagement/ZendeskBehaviour.h"
#include "engine/NetworkReachability.h"
#include "engine/SystemInfo.h"
#include "platform/Cipher.h"
#include "platform/Haptics.h"
#include "platform/SupportService.h"
#include "sim/Backend.h"
#include "tests/support/AnalyticsCapture.h"
#include "tests/support/LogCapture.h"
#include "tests/support/SteppedScene.h"
#include "ui/Button.h"
#include "ui/CanvasGroup.h"
#include "ui/Graphic.h"
#include "ui/Image.h"
#include "ui/InputField.h"
#include "ui/PointerEventData.h"
#include "ui/RectTransform.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace zelto::test {
namespace {

// Base of the scan and form tests. A derived fixture adds its own objects through BuildScene and
// so shares this set-up order.
class ChatScanFeedbackTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Haptics::Install(haptics);
        hub = &s.CreateHub();
        s.Create("PressManager").AddComponent<PressManager>();
        s.Create("Tealium").AddComponent<TealiumInitializer>();
        chat = &app::AddChatLayer(s.scene(), nullptr);
        // Called after the hub and the chat exist and before Load, so objects added by a derived
        // fixture are loaded in the same pass and may refer to both.
        BuildScene();
        s.Load();
        s.StepFrames(1);
        // Hints are drawn at random; a fixed seed makes each run draw the same ones, so a failure
        // can be repeated.
        ChatController::SeedRandom(7);
        shown = ChatController::OnPopupShown.Subscribe(
            [this](const ChatController::PopupShown& p) { texts.push_back(p.text); });
    }
    void TearDown() override { platform::Haptics::Install(nullptr); }

    virtual void BuildScene() {}
    // Counts the objects in the popup container, so a bubble that is still fading out is included
    // until it is removed.
    size_t Bubbles() const { return chat->_popUpContainer->children().size(); }

    // Declared before the scene, so it is already capturing when the scene is built and is still
    // there while the scene is destroyed.
    AnalyticsCapture analytics;
    std::shared_ptr<platform::RecordingHaptics> haptics = std::make_shared<platform::RecordingHaptics>();
    SteppedScene s;
    TilkController* hub = nullptr;
    ChatController* chat = nullptr;
    // Filled by the subscription below, and so declared before it and destroyed after it.
    std::vector<std::string> texts;
    engine::Connection shown;
};

// Three hints are raised 2 s apart, each while the one before is well within its 6 s, so a
// replacement has to remove the old bubble and not wait for it to expire.
TEST_F(ChatScanFeedbackTest, EachNoFeaturesHintReplacesTheLastAndGoesSixSecondsLater) {
    for (int round = 0; round < 3; ++round) {
        ScanningController::OnScanState.Raise(SCANNINGSTATE::NOFEATURES);
        s.Advance(2);
        ASSERT_EQ(texts.size(), static_cast<size_t>(round + 1));
        const std::string& hint = texts.back();
        ASSERT_TRUE(hint.starts_with("scanning_feedback_")) << hint;
        // "scanning_feedback_" is 18 characters long, so the rest is the hint's number:
        // "scanning_feedback_13" gives 13.
        int n = std::stoi(hint.substr(18));
        EXPECT_GE(n, 12);
        EXPECT_LE(n, 15);
        EXPECT_EQ(Bubbles(), 1u) << "the last hint faded before this one came";
        EXPECT_EQ(chat->CurrentPopupText(), hint);
    }
    // This is 6.5 s after the third event was raised, yet the hint is still up: its 6 s start when
    // it appears, which is only after the previous bubble has faded. Two seconds later they have
    // run out in any case.
    s.Advance(4.5);
    EXPECT_EQ(Bubbles(), 1u) << "still within its 6 s";
    s.Advance(2);
    EXPECT_EQ(Bubbles(), 0u);
}

// Each problem has its own range of hints, and the ranges don't overlap: 1 to 7, 9 to 11 and 16 to
// 17 here, 12 to 15 for missing features. Six draws per state make a hint from a wrong range
// likely to show.
TEST_F(ChatScanFeedbackTest, EachProblemDrawsFromItsOwnHints) {
    struct Case {
        SCANNINGSTATE state;
        int from, to;
    };
    for (Case c : {Case{SCANNINGSTATE::EXCESSMOTION, 9, 11}, Case{SCANNINGSTATE::LOOKWRONG, 1, 7},
                   Case{SCANNINGSTATE::LOWLIGHT, 16, 17}}) {
        SCOPED_TRACE(std::string(NameOf(c.state)));
        for (int i = 0; i < 6; ++i) {
            ScanningController::OnScanState.Raise(c.state);
            s.Advance(1.5);
            // A text shorter than 18 characters, such as "popup_message_6", makes substr throw, so
            // a popup of the wrong kind fails here too.
            int n = std::stoi(texts.back().substr(18));
            EXPECT_GE(n, c.from);
            EXPECT_LE(n, c.to);
        }
    }
    ScanningController::OnScanState.Raise(SCANNINGSTATE::ARINIT);
    s.Advance(1.5);
    EXPECT_EQ(texts.back(), "popup_message_6");
}

// The override is shown as it stands and takes the place of the standard text, but it still has to
// wait for its turn: one frame after the event the old text is the latest, and two seconds later
// the new one has replaced it.
TEST_F(ChatScanFeedbackTest, AResetOffersTheTipsUnlessTheMultiUserViewSetItsOwnText) {
    ScanningController::OnScanState.Raise(SCANNINGSTATE::RESETSCAN);
    s.StepFrames(1);
    EXPECT_EQ(chat->CurrentPopupText(), "popup_message_2");

    chat->OverloadedResetScanMessage = "Both phones must see the floor";
    ScanningController::OnScanState.Raise(SCANNINGSTATE::RESETSCAN);
    s.StepFrames(1);
    EXPECT_EQ(texts.back(), "popup_message_2") << "nothing new before the bubbles have faded";
    s.Advance(2);
    EXPECT_EQ(texts.back(), "Both phones must see the floor");
    EXPECT_EQ(Bubbles(), 1u);
}

// No frame is stepped between the event and the checks, so the vibration, the flag and the
// measurement have to happen inside the event itself.
TEST_F(ChatScanFeedbackTest, AnAcceptedScanVibratesOnceAndIsMeasured) {
    ScanningController::OnScanState.Raise(SCANNINGSTATE::SCANNED);
    EXPECT_EQ(haptics->impacts(), (std::vector<platform::HapticImpact>{platform::HapticImpact::Medium}));
    EXPECT_TRUE(chat->_isFinishedScanning);
    ASSERT_EQ(analytics.events().size(), 1u);
    EXPECT_EQ(analytics.events()[0].Get("content_event"), "scan_room_finish");
    EXPECT_EQ(analytics.events()[0].Get("navigation_event"), "auto");
}

// The tapped popup is not destroyed but handed over to the conversation, where it serves as the
// first bubble, and the first tips message follows about a second later.
TEST_F(ChatScanFeedbackTest, TappingTheTipsPopupOpensTheTipsWithThePopupAsTheirFirstBubble) {
    ScanningController::OnScanState.Raise(SCANNINGSTATE::ARKITFAIL);
    s.Advance(1);  // popped in
    std::vector<int> messages;
    auto c = ChatController::OnConversationShown.Subscribe([&](const ChatController::ConversationShown& m) {
        if (m.kind == ChatController::ConversationShown::Kind::Message) messages.push_back(m.number);
    });
    ASSERT_EQ(Bubbles(), 1u);
    // Taken before the tap, since the tap moves the popup to another parent and it can no longer
    // be found through the popup container.
    engine::GameObject* popup = &chat->_popUpContainer->children().front()->gameObject();
    ui::PointerEventData tap;
    popup->GetComponent<ui::Button>()->OnPointerClick(tap);  // the user taps the popup
    EXPECT_TRUE(chat->fsm->IsCurrentState("TipsView"));
    // The checks at 0.9 s and 1.2 s enclose the one second delay before a conversation's first
    // message.
    s.Advance(0.9);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(&popup->transform().parent()->gameObject(), &chat->_conversationContainer->gameObject())
        << "the tips popup moved into the conversation";
    s.Advance(0.3);
    EXPECT_EQ(messages, (std::vector<int>{16}));
}

// Follows the whole chain: message 16 offers reply 9, which brings messages 17 to 20 and reply 10,
// and that one switches the state machine to the AR restart.
TEST_F(ChatScanFeedbackTest, TheTipsEndInAFreshARStart) {
    // Settings that list no markets serve every locale, so the replies are offered.
    WebAPI::Instance().api->SetSettings(std::make_shared<RuvoSettings>());
    chat->fillConversationMessages();
    chat->fillUserReplies();
    std::vector<int> messages, offers;
    auto c = ChatController::OnConversationShown.Subscribe([&](const ChatController::ConversationShown& m) {
        if (m.kind == ChatController::ConversationShown::Kind::Message) messages.push_back(m.number);
        // Each offer overwrites the one before, so this holds the latest replies, while the
        // messages pile up over the whole conversation.
        if (m.kind == ChatController::ConversationShown::Kind::Offer) offers = m.replies;
    });
    chat->CreateTipsSequence();
    s.Advance(3);
    EXPECT_EQ(messages, (std::vector<int>{16}));
    EXPECT_EQ(offers, (std::vector<int>{9}));
    // The null button stands for a reply given from code; the conversation goes on without an
    // object to move into it.
    chat->UserReply(9, nullptr, false);
    s.Advance(5);
    EXPECT_EQ(messages, (std::vector<int>{16, 17, 18, 19, 20}));
    EXPECT_EQ(offers, (std::vector<int>{10}));
    PressManager::instance->ResetClick();  // a finger's release frees the click lock; a reply from code has none
    chat->UserReply(10, nullptr, false);
    s.StepFrames(2);
    EXPECT_TRUE(chat->fsm->IsCurrentState("RestartARKit"))
        << (chat->fsm->CurrentState ? chat->fsm->CurrentState->TypeName() : "none");
    WebAPI::Instance().api->SetSettings(nullptr);
}

// The help uses the same rhythm as other conversations, 1 s before the first message and 0.5 s
// between them, so the fourth is due at about 2.5 s and the offer lies within the 4 s advanced.
TEST_F(ChatScanFeedbackTest, TheMultiUserHelpShowsItsFourTipsAndItsReplyRunsTheGivenAction) {
    WebAPI::Instance().api->SetSettings(std::make_shared<RuvoSettings>());
    chat->fillConversationMessages();
    chat->fillUserReplies();
    std::vector<std::pair<int, double>> messages;
    std::vector<int> offers;
    const double start = s.engine().clock()->Now();
    auto c = ChatController::OnConversationShown.Subscribe([&](const ChatController::ConversationShown& m) {
        if (m.kind == ChatController::ConversationShown::Kind::Message)
            messages.emplace_back(m.number, s.engine().clock()->Now() - start);
        if (m.kind == ChatController::ConversationShown::Kind::Offer) offers = m.replies;
    });
    int tried = 0;
    // The first argument is the optional picture, and null leaves the panel's image off. The
    // second is what reply 20 runs, here a counter that shows it ran exactly once.
    chat->CreateMultizeltoHelpSequence(nullptr, [&] { ++tried; });
    EXPECT_TRUE(chat->ChatControllerBlur->activeSelf());
    s.Advance(4);
    ASSERT_EQ(messages.size(), 4u);
    EXPECT_EQ(messages[0].first, 31);
    EXPECT_EQ(messages[3].first, 34);
    EXPECT_NEAR(messages[0].second, 1.0, 0.05);
    EXPECT_NEAR(messages[1].second - messages[0].second, 0.5, 0.05);
    EXPECT_EQ(offers, (std::vector<int>{20}));
    EXPECT_FALSE(chat->_scroller->gameObject().GetComponent<ui::Image>()->enabled()) << "no picture when none given";
    chat->UserReply(20, nullptr, false);
    s.StepFrames(1);
    EXPECT_EQ(tried, 1);
    WebAPI::Instance().api->SetSettings(nullptr);
}

// A break takes the place of a blank, so the text keeps its length. With blanks at 10, 25, 27, 50
// and 59, index 25 is the 26th character and wins over 27, 50 is the closest to the 52nd, and 59
// stays because the last blank is left alone. A text without a suitable blank comes back
// unchanged, even if it is longer than a line.
TEST(AddBreaklineTest, BreaksAtTheBlankNearestEachTwentySixthCharacterButNeverTheLast) {
    std::string line(60, 'x');
    for (int at : {10, 25, 27, 50, 59}) line[at] = ' ';
    std::string expected = line;
    expected[25] = '\n';
    expected[50] = '\n';
    EXPECT_EQ(ChatController::AddBreakline(line), expected);

    EXPECT_EQ(ChatController::AddBreakline("nothingtobreakherenothingtobreakhere"),
              "nothingtobreakherenothingtobreakhere");
    EXPECT_EQ(ChatController::AddBreakline(" a short one"), " a short one") << "under 26: no break";
    EXPECT_EQ(ChatController::AddBreakline(std::string(30, 'y') + " z"), std::string(30, 'y') + " z")
        << "the only blank is also the last";
}

// Blanks around an address are tolerated, blanks inside are not, and the part after the last dot
// must be letters unless the host is a bracketed number. "@example.com" has 12 characters, so 242
// letters before it make 254, the longest accepted, and 243 make 255. The inputs of 300000
// characters check that oversized text is turned down and doesn't exhaust the matcher.
TEST(IsValidEmailTest, TheAddressRuleWithoutTheBrokenRangeAndWithALengthCap) {
    struct Case {
        std::string text;
        bool valid;
    };
    const Case cases[] = {
        {"ada@example.com", true},
        {"  first.last-name@mail.example.co  ", true},
        {"ada_1@[10.0.0.1]", true},
        {"a b@c", false},
        {"ada@example", false},
        {"ada@example.c0m", false},
        {"", false},
        {"@example.com", false},
        {std::string(243, 'a') + "@example.com", false},  // 255 characters
        {std::string(242, 'a') + "@example.com", true},   // 254
        {std::string(300000, 'a') + "@" + std::string(10, 'b') + ".com", false},
        {std::string(300000, '.'), false},
    };
    for (const Case& c : cases) {
        // Cut to 40 characters, so that a failing case doesn't print 300000 of them.
        SCOPED_TRACE(c.text.substr(0, 40));
        EXPECT_EQ(ChatController::IsValidEmail(c.text), c.valid);
    }
}

// Drives the feedback form step by step: message, then email, then name. The support service is a
// recording one, so a finished form can be read back as a request.
class FeedbackFormTest : public ChatScanFeedbackTest {
protected:
    // The service and the network state go first, because the base set-up builds and loads the
    // scene with the support component in it. Reachability ends up in the request's last tag, so
    // it is fixed here.
    void SetUp() override {
        platform::SupportService::Install(support);
        engine::Network::SetReachability(engine::NetworkReachability::ReachableViaLocalAreaNetwork);
        ChatScanFeedbackTest::SetUp();
    }
    void TearDown() override {
        platform::SupportService::Install(nullptr);
        ChatScanFeedbackTest::TearDown();
    }
    // The two states are children of the machine's object, and the start state is set before Load.
    // The machine begins in LiveView, so entering ConversationalView in Build is a real change of
    // state.
    void BuildScene() override {
        auto& machine = s.Create("FSM", &hub->gameObject());
        hub->FSM = machine.AddComponent<FiniteStateMachine>();
        hub->FSM->StartState = s.Create("LiveView", &machine).AddComponent<LiveView>();
        s.Create("ConversationalView", &machine).AddComponent<ConversationalView>();
        s.Create("Support").AddComponent<ZendeskBehaviour>();
    }
    // Subscribes before the switch, so that no refusal is missed, and then waits 5 s for the
    // greeting, the first question and the input field to come in.
    void Build() {
        refused = ChatController::OnFeedbackRefused.Subscribe([this](int step) { refusals.push_back(step); });
        hub->FSM->SwitchState("ConversationalView");
        s.Advance(5);
    }
    // One entry by the user. The 4 s cover either outcome, the shake after a refusal or the next
    // question after an accepted entry, so the following call meets a settled form.
    void Send(const std::string& text) {
        field()->text = text;
        chat->FeedbackUserReply();
        s.Advance(4);
    }
    ui::InputField* field() { return chat->_feedbackTextInput->GetComponent<ui::InputField>(); }

    std::shared_ptr<platform::RecordingSupportService> support = std::make_shared<platform::RecordingSupportService>();
    std::vector<int> refusals;
    engine::Connection refused;
};

// The step counter tells where the form is: 0 for the message, 1 for the email, 2 for the name. A
// refused entry reports the current step and leaves the counter alone, so "" gives 0 and "a b@c"
// gives 1, while each accepted entry moves it on by one.
TEST_F(FeedbackFormTest, RefusedEntriesShakeTheFieldAndAFullFormFilesOneTaggedRequest) {
    Build();
    ASSERT_TRUE(hub->FSM->IsCurrentState("ConversationalView"));
    ASSERT_EQ(chat->_chatbubblesCurrentlyOnScreen.size(), 2u) << "the greeting and the first question";
    auto* rt = static_cast<ui::RectTransform*>(&chat->_feedbackTextInput->transform());
    // Remembered so that the shake can be checked to end exactly where it began; an offset left
    // behind would add up over several refusals.
    const glm::vec2 rest = rt->anchoredPosition();
    EXPECT_EQ(rest, chat->_replyButtonTarget->anchoredPosition()) << "the field is in after the two messages";

    Send("");
    EXPECT_EQ(refusals, (std::vector<int>{0}));
    EXPECT_EQ(chat->_feedbackUserReply, 0);
    EXPECT_EQ(rt->anchoredPosition(), rest) << "back in place after the shake";

    Send("The grey sofa is missing.");
    EXPECT_EQ(chat->_feedbackUserMessage, "The grey sofa is missing.");
    // The field's type follows the step: email input while the address is asked for, and back to
    // standard for the name.
    EXPECT_EQ(field()->contentType, ui::InputField::ContentType::EmailAddress);
    EXPECT_TRUE(field()->text.empty());

    Send("a b@c");
    EXPECT_EQ(refusals, (std::vector<int>{0, 1}));
    EXPECT_EQ(chat->_feedbackUserReply, 1);

    Send(" ada@example.com ");
    EXPECT_EQ(chat->_feedbackUserReply, 2);
    EXPECT_EQ(field()->contentType, ui::InputField::ContentType::Standard);

    // Set before the last entry, because that entry files the request and the tag is read at that
    // moment.
    chat->TagZendeskTicketView = "Tips";
    Send("Ada");
    EXPECT_TRUE(chat->isFeedbackConvoFinished);
    ASSERT_EQ(support->requests().size(), 1u);
    const auto& ticket = support->requests()[0];
    EXPECT_EQ(ticket.subject, "Ada");
    EXPECT_EQ(ticket.description, "The grey sofa is missing.");
    // The blanks typed around the address are still there: they are tolerated by the check but not
    // removed from what is sent.
    EXPECT_EQ(ticket.email, " ada@example.com ");
    EXPECT_EQ(ticket.requesterName, "Ada");
    EXPECT_EQ(ticket.tags,
              (std::vector<std::string>{hub->Locale(), "Android", "Tips", engine::SystemInfo::deviceModel(),
                                        engine::SystemInfo::operatingSystem(), "WiFi"}));
    // Once the form is finished a further entry must not file again; otherwise each later tap on
    // send would make another ticket.
    Send("more");
    EXPECT_EQ(support->requests().size(), 1u) << "one request per form";
}

// Closing a conversation hides the input field, so a form opened afterwards has to bring it back
// in full.
TEST_F(FeedbackFormTest, AFormAfterAClosedConversationShowsItsFieldAndSendButton) {
    chat->DisableHelper(true, true);
    s.StepFrames(1);
    Build();
    auto* group = chat->_feedbackTextInput->GetComponent<ui::CanvasGroup>();
    ASSERT_NE(group, nullptr);
    EXPECT_FLOAT_EQ(group->alpha, 1);
    EXPECT_TRUE(group->blocksRaycasts);
    // The group's alpha and each graphic's own colour both affect what is seen, so a single part
    // left transparent would be invisible even with the group at 1. The argument includes inactive
    // children.
    for (auto* graphic : chat->_feedbackTextInput->GetComponentsInChildren<ui::Graphic>(true))
        EXPECT_FLOAT_EQ(graphic->color.a, 1) << graphic->gameObject().name();
}

// The name is the marker itself. In the list "&lt;username&gt;" reads as "<username>", and each
// marker becomes a blank plus the name, which gives "Thanks <username>, and <username>!". A
// replacement that searched its own output again would find the inserted name and not come to an
// end.
TEST_F(FeedbackFormTest, ANameHoldingTheMarkerIsInsertedOnceAsItStands) {
    auto* languages = s.Create("LanguageController").AddComponent<LanguageController>();
    s.StepFrames(1);
    const std::string list = R"(<ArrayOfTextObject><TextObject Name="feedback_conversation_4">)"
                             R"(Thanks&lt;username&gt;, and&lt;username&gt;!</TextObject></ArrayOfTextObject>)";
    // Loaded before Build, so that the form's messages are taken from this list.
    languages->LoadString("en-us", std::span(reinterpret_cast<const uint8_t*>(list.data()), list.size()));
    Build();
    Send("The lamp flickers.");
    Send("ada@example.com");
    Send("<username>");
    ASSERT_TRUE(chat->isFeedbackConvoFinished);
    EXPECT_EQ(chat->_ruvoFeedbackMessages[4], "Thanks <username>, and <username>!");
}

// The setting is Base64 text holding address, app and client, separated by semicolons. A fourth
// part is ignored, while two parts or text that can't be decoded give no result instead of a
// half-filled one.
TEST(ZendeskBehaviourTest, TheDeploymentSettingNeedsThreeParts) {
    auto encoded = [](const std::string& text) { return platform::Cipher::Base64Encode(platform::AsBytes(text)); };
    auto auth = ZendeskBehaviour::ParseAuth(encoded("https://support.example;app;client;extra"));
    ASSERT_TRUE(auth);
    EXPECT_EQ(auth->url, "https://support.example");
    EXPECT_EQ(auth->appId, "app");
    EXPECT_EQ(auth->clientId, "client");
    EXPECT_FALSE(ZendeskBehaviour::ParseAuth(encoded("https://support.example;app")));
    EXPECT_FALSE(ZendeskBehaviour::ParseAuth("not base64 at all!"));
}

TEST(ZendeskBehaviourTest, TheNetworkTag) {
    using R = engine::NetworkReachability;
    const std::pair<R, const char*> cases[] = {{R::ReachableViaLocalAreaNetwork, "WiFi"},
                                               {R::ReachableViaCarrierDataNetwork, "Carrier"},
                                               {R::NotReachable, "UnknownNetwork"}};
    for (auto [reach, tag] : cases) {
        engine::Network::SetReachability(reach);
        EXPECT_EQ(ZendeskBehaviour::NetworkType(), tag);
    }
    // Reachability is static, so it is put back to the local network and doesn't leave later tests
    // offline.
    engine::Network::SetReachability(R::ReachableViaLocalAreaNetwork);
}

}  // namespace
}  // namespace zelto::test

namespace zelto::test {
namespace {

// Sends a ticket the whole way: the backend provides the encoded setting, the component reads its
// address from it, and the request arrives at the backend as JSON.
TEST(SupportRequestTest, ATicketReachesTheSupportServiceOfTheDeploymentSetting) {
    // Clears a recording service left by another test, which would otherwise keep the ticket from
    // going out.
    platform::SupportService::Install(nullptr);
    auto pair = sim::Backend::MakeKeyPair();
    sim::BackendOptions options;
    options.dataFolder = std::filesystem::path(ZELTO_SIM_DIR) / "data";
    options.password = pair.password;
    options.salt = pair.salt;
    sim::Backend backend(options);
    ASSERT_TRUE(backend.Start());
    SteppedScene s;
    // The backend has to be running by now, since the resource carries its address, and the file
    // has to exist before Load, when the component reads it.
    s.WriteResource("zendeskauth.txt", backend.SupportAuthResource());
    auto* support = s.Create("Support").AddComponent<ZendeskBehaviour>();
    s.Load();
    s.StepFrames(1);
    EXPECT_EQ(support->url, backend.BaseUrl() + "/support");
    support->CreateRequest("ada@example.com", "Ada", "Hello");
    // The request travels outside the engine's clock, so the wait goes by real time and ends when
    // the backend has it.
    ASSERT_TRUE(s.RunUntilReal([&] { return backend.SupportRequests().size() == 1; }));
    auto ticket = platform::FromJson<platform::SupportTicket>(backend.SupportRequests()[0]);
    ASSERT_TRUE(ticket);
    EXPECT_EQ(ticket->subject, "Ada");
    EXPECT_EQ(ticket->requesterEmail, "ada@example.com");
    EXPECT_EQ(ticket->tags.size(), 6u);
    backend.Stop();
}

// A setting with two parts is unusable: the service stays uninitialised and the content must not
// appear in the log, since it may hold credentials. The second component checks in the same run
// that a duplicate is reported exactly once.
TEST(SupportRequestTest, ASettingOfFewerThanThreePartsLeavesTheServiceUnsetAndStaysOutOfTheLog) {
    auto service = std::make_shared<platform::RecordingSupportService>();
    platform::SupportService::Install(service);
    LogCapture log;
    SteppedScene s;
    s.WriteResource("zendeskauth.txt",
                    platform::Cipher::Base64Encode(platform::AsBytes(std::string("https://x.example;secretapp"))));
    s.Create("Support").AddComponent<ZendeskBehaviour>();
    s.Create("Second").AddComponent<ZendeskBehaviour>();
    s.Load();
    s.StepFrames(1);
    EXPECT_FALSE(service->initialized());
    EXPECT_EQ(log.Count("only one support component"), 1u);
    EXPECT_EQ(log.Count("secretapp"), 0u);
    platform::SupportService::Install(nullptr);
}

}  // namespace
}  // namespace zelto::test
