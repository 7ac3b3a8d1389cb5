// The conversation panel of the chat layer: the catalogues, the queue of messages and the routine that
// shows them one after the other, the reply buttons, the flight of a tapped reply into the conversation,
// the reply dispatcher, and parking what leaves the panel under the hidden pool holder.

#include "engagement/ChatController.h"

#include "core/SplashLogoBehaviour.h"

#include "catalogue/ApiV2.h"
#include "catalogue/LanguageController.h"
#include "catalogue/WebAPI.h"
#include "core/AnimationAndSound.h"
#include "core/Debug.h"
#include "core/FiniteStateMachine.h"
#include "core/PressManager.h"
#include "core/SoundManager.h"
#include "core/SplashLogoBehaviour.h"
#include "core/TilkController.h"
#include "engagement/Chat.h"
#include "engagement/ChatBackgroundBehaviour.h"
#include "engagement/ConversationalView.h"
#include "engagement/Settings.h"
#include "engine/GameObject.h"
#include "engine/Instantiate.h"
#include "engine/PlayerPrefs.h"
#include "placement/ExternalAssetController.h"
#include "ui/Button.h"
#include "ui/CanvasGroup.h"
#include "ui/Image.h"
#include "ui/LayoutGroup.h"
#include "ui/RectTransform.h"
#include "ui/ScrollRect.h"
#include "ui/Text.h"

#include <array>

namespace zelto {
namespace {

// The conversation catalogue by number; empty entries are the two fixed texts.
constexpr std::array<const char*, 56> kMessageKeys{"onboarding_conversation_bubble_ruvo1",
                                                   "onboarding_conversation_bubble_ruvo2",
                                                   "onboarding_conversation_bubble_ruvo9",
                                                   "generic_awesome",
                                                   "onboarding_conversation_bubble_ruvo12",
                                                   "onboarding_conversation_bubble_ruvo13",
                                                   "onboarding_conversation_bubble_ruvo14",
                                                   "onboarding_conversation_bubble_ruvo15",
                                                   nullptr,
                                                   "onboarding_conversation_bubble_ruvo17",
                                                   "onboarding_conversation_bubble_ruvo11",
                                                   "onboarding_conversation_bubble_ruvo4",
                                                   "onboarding_conversation_bubble_ruvo5",
                                                   "onboarding_conversation_bubble_ruvo6",
                                                   "onboarding_conversation_bubble_ruvo7",
                                                   "onboarding_conversation_bubble_ruvo8",
                                                   "scanning_tips_4",
                                                   "scanning_tips_5",
                                                   "scanning_tips_6",
                                                   "scanning_tips_7",
                                                   "scanning_tips_8",
                                                   nullptr,
                                                   "onboarding_conversation_pp_bubble_ruvo1",
                                                   "onboarding_conversation_pp_bubble_ruvo2",
                                                   "refined_onboarding_pp_3",
                                                   "onboarding_conversation_pp_bubble_ruvo4",
                                                   "onboarding_conversation_pp_bubble_ruvo5",
                                                   "onboarding_conversation_pp_bubble_ruvo6",
                                                   "onboarding_conversation_pp_bubble_ruvo7",
                                                   "refined_onboarding_pp_1",
                                                   "onboarding_conversation_pp_bubble_ruvo9",
                                                   "popup_message_12",
                                                   "furnish_together_tips",
                                                   "furnish_together_tip1",
                                                   "furnish_together_tip2",
                                                   "onboarding_conversation_bubble_ruvo1",
                                                   "refined_onboarding_1",
                                                   "refined_onboarding_2",
                                                   "onboarding_conversation_bubble_ruvo4",
                                                   "refined_onboarding_3",
                                                   "refined_onboarding_5",
                                                   "refined_onboarding_6",
                                                   "refined_onboarding_7",
                                                   "onboarding_conversation_bubble_ruvo8",
                                                   "onboarding_conversation_pp_bubble_ruvo9",
                                                   "refined_onboarding_pp_1",
                                                   "refined_onboarding_pp_3",
                                                   "onboarding_conversation_pp_bubble_ruvo4",
                                                   "onboarding_conversation_pp_bubble_ruvo5",
                                                   "onboarding_conversation_pp_bubble_ruvo6",
                                                   "onboarding_conversation_pp_bubble_ruvo7",
                                                   "refined_onboarding_tc_1",
                                                   "refined_onboarding_tc_2",
                                                   "refined_onboarding_tc_3",
                                                   "generic_bye_2",
                                                   "refined_onboarding_tc_4"};

// A reply's number is its position here, and the layer uses that number for the label, the button
// and the case in Dispatch, so a new text belongs at the end. Numbers 2 to 5 share one text, yet
// of those Dispatch acts on 5 alone. The null entries 17 to 19 keep later numbers in place and
// turn into empty labels.
constexpr std::array<const char*, 23> kReplyKeys{"popup_tips_7",
                                                 "onboarding_conversation_bubble_user2",
                                                 "onboarding_conversation_bubble_user5",
                                                 "onboarding_conversation_bubble_user5",
                                                 "onboarding_conversation_bubble_user5",
                                                 "onboarding_conversation_bubble_user5",
                                                 "popup_tips_7",
                                                 "scanning_tips_3",
                                                 "search_close",
                                                 "emoji_eyes",
                                                 "emoji_hands",
                                                 "exit_ruvo_zelto_no",
                                                 "onboarding_conversation_pp_reply_ruvo6",
                                                 "onboarding_conversation_pp_reply_ruvo3",
                                                 "onboarding_conversation_pp_reply_ruvo4",
                                                 "onboarding_conversation_pp_reply_ruvo5",
                                                 "onboarding_conversation_pp_reply_ruvo6",
                                                 nullptr,
                                                 nullptr,
                                                 nullptr,
                                                 "furnish_together_tryagain_reply",
                                                 "onboarding_conversation_pp_reply_ruvo1",
                                                 "onboarding_conversation_pp_reply_ruvo2"};

// Takes a real key, since the fallback builds a string from the pointer; the callers sort out null
// entries first. With no language controller the key itself becomes the text shown.
std::string Translate(const char* key) {
    auto* languages = LanguageController::Instance();
    return languages ? languages->GetTranslation(key, false) : std::string(key);
}

void PlayChatSound(SoundManager::SoundType type, float delay) {
    if (SoundManager::instance) SoundManager::instance->PlaySound(type, 1, 1, delay);
}

void SetAlpha(engine::GameObject& go, float alpha) {
    for (auto* graphic : go.GetComponentsInChildren<ui::Graphic>(true)) graphic->color.a = alpha;
}

// Null when the object carries a plain transform, so callers test the result before placing
// anything.
ui::RectTransform* Rect(engine::GameObject& go) {
    return dynamic_cast<ui::RectTransform*>(&go.transform());
}

// A smooth curve through every point (Catmull-Rom, ends repeated), at progress t of 0..1.
glm::vec3 SmoothPath(const std::vector<glm::vec3>& p, float t) {
    // Needs at least two points: with one, segments is 0 and the unsigned segments - 1 below wraps
    // round. Six points make 5 segments, so t = 0.5 gives scaled = 2.5, i = 2 and u = 0.5, halfway
    // along the stretch from p[2] to p[3].
    const size_t segments = p.size() - 1;
    float scaled = std::clamp(t, 0.f, 1.f) * static_cast<float>(segments);
    // The cap matters at t = 1: with six points scaled is 5, i stays at 4 and u becomes 1, which
    // lands exactly on p[5] instead of reading past the end.
    size_t i = std::min(static_cast<size_t>(scaled), segments - 1);
    float u = scaled - static_cast<float>(i);
    const glm::vec3& p0 = p[i == 0 ? 0 : i - 1];
    const glm::vec3& p1 = p[i];
    const glm::vec3& p2 = p[i + 1];
    const glm::vec3& p3 = p[std::min(i + 2, segments)];
    float u2 = u * u, u3 = u2 * u;
    // At u = 0 the terms leave p1 and at u = 1 they leave p2, so neighbouring segments meet
    // without a jump; p0 and p3 merely bend the curve between them.
    return 0.5f * ((2.f * p1) + (-p0 + p2) * u + (2.f * p0 - 5.f * p1 + 4.f * p2 - p3) * u2 +
                   (-p0 + 3.f * p1 - 3.f * p2 + p3) * u3);
}

}  // namespace

// ---- Catalogues ----

void ChatController::fillConversationMessages() {
    // Starting from empty keeps list positions equal to message numbers on a repeated call, for
    // instance in another language, and brings back the two entries that ConversationRoutine
    // removes for an unserved market.
    _ruvoConversationalMessages.clear();
    for (size_t i = 0; i < kMessageKeys.size(); ++i) {
        if (kMessageKeys[i]) {
            _ruvoConversationalMessages.push_back(Translate(kMessageKeys[i]));
        } else {
            // The null entries are 8 and 21. They still get a text of their own because leaving
            // one out would shift the numbers of the messages behind it.
            _ruvoConversationalMessages.push_back(i == 8 ? "?" : "This one is the same as the popup for not tips");
        }
    }
}

// Rebuilds the labels in step with kReplyKeys; a null key gives an empty string so that later
// numbers keep their place.
void ChatController::fillUserReplies() {
    _allUserMessages.clear();
    for (const char* key : kReplyKeys) _allUserMessages.push_back(key ? Translate(key) : std::string());
}

// The numbers are positions in kMessageKeys, so moving entries there means changing them here too.
// ConversationRoutine asks this for catalogue messages only, because feedback messages are
// numbered in a different list.
BUBBLEBUTTONTYPE ChatController::BubbleButtonOf(int messageNumber) {
    if (messageNumber == 41) return BUBBLEBUTTONTYPE::RUVOSTORE;
    if (messageNumber == 51 || messageNumber == 55) return BUBBLEBUTTONTYPE::TANDC;
    return BUBBLEBUTTONTYPE::NONE;
}

// A number outside the catalogue gives an empty text rather than an error, and the routine then
// still shows a bubble and moves on to the next number. The negative test comes first because the
// cast would turn -1 into a huge index.
std::string ChatController::Conversation(int number) const {
    if (number < 0 || static_cast<size_t>(number) >= _ruvoConversationalMessages.size()) return {};
    return _ruvoConversationalMessages[static_cast<size_t>(number)];
}

// ---- The sequence and its routine ----

void ChatController::CreateNewConversationSequence(int numberOfMessages, int startingIndex, bool clear) {
    // Queues consecutive numbers: 4 messages from index 17 give 17, 18, 19, 20. Without clear they
    // go behind what is already waiting; a count of 0 with clear just empties the queue.
    if (clear) _conversationMessagesSequence.clear();
    for (int i = 0; i < numberOfMessages; ++i) _conversationMessagesSequence.push_back(startingIndex + i);
}

// A routine that is already waiting reads the queue after its wait, so it goes on with the new
// numbers, not the old ones.
void ChatController::SetSequence(std::initializer_list<int> numbers) {
    _conversationMessagesSequence.assign(numbers.begin(), numbers.end());
}

// Each call starts a routine of its own and leaves earlier ones running, and they all draw from
// the one shared queue. Two running at once would split the messages between them.
void ChatController::startConversation(bool firstTime, float time, bool isFeedback, int move) {
    StartCoroutine(ConversationRoutine(firstTime, time, isFeedback, move));
}

// Shows one message per run and starts itself again for the next. The first wait is 1 s whatever
// time says: four messages with time 0.5 appear after about 1, 1.5, 2 and 2.5 s, the replies are
// made 1 s after the last one, and the reply field starts to move 0.6 s later. An empty queue ends
// the run without offering replies.
engine::Routine ChatController::ConversationRoutine(bool firstTime, float time, bool isFeedback, int move) {
    if (_conversationMessagesSequence.empty()) co_return;
    co_await engine::WaitForSeconds(firstTime ? 1.0 : static_cast<double>(time));
    // move is the queue length at which the list scrolls, counted with the message about to be
    // shown. With 4 queued, move = 2 scrolls before the third; -1 matches no length and so leaves
    // scrolling to others.
    if (static_cast<int>(_conversationMessagesSequence.size()) == move) ScrollUpAnimation(0);
    // Tested again because the queue may have been emptied during the wait, and front() on an
    // empty deque is undefined.
    if (_conversationMessagesSequence.empty()) co_return;

    int head = _conversationMessagesSequence.front();
    std::string text;
    BUBBLEBUTTONTYPE button = BUBBLEBUTTONTYPE::NONE;
    // Feedback numbers index their own list, so the same number means another text there. A number
    // out of range leaves the text empty.
    if (isFeedback) {
        if (head >= 0 && static_cast<size_t>(head) < _ruvoFeedbackMessages.size())
            text = _ruvoFeedbackMessages[static_cast<size_t>(head)];
        if (_splashScreenLogo) _splashScreenLogo->SetActive(false);
    } else {
        text = Conversation(head);
        button = BubbleButtonOf(head);
    }
    // Has to come before pop_front: CreateNewConversation picks the bubble's picture and position
    // from the queue length and counts this message as still waiting.
    CreateNewConversation(text, false, firstTime, button);
    OnConversationShown.Raise({ConversationShown::Kind::Message, head, text, {}});
    _conversationMessagesSequence.pop_front();

    if (!_conversationMessagesSequence.empty()) {
        // The rest of the queue runs with firstTime false, which gives the shorter pause and the
        // middle or bottom picture. move is handed on unchanged and compared with the shrinking
        // queue.
        startConversation(false, time, isFeedback, move);
        co_return;
    }
    if (isFeedback) {
        co_await engine::WaitForSeconds(1);
        // Once the form is finished the reply buttons close the conversation. Their taps are
        // passed on as replies from code, so the button does not fly and no reply text is
        // reported. Until then the form's text field comes in after a further 0.6 s.
        if (isFeedbackConvoFinished) {
            OfferReplies(true, true);
        } else {
            engine::Ref<ChatController> self = this;
            StartCoroutine(AfterSeconds(0.6, [self] {
                if (self) self->FeedbackFieldIn();
            }));
        }
        co_return;
    }
    auto& api = WebAPI::Instance().api;
    auto* hub = TilkController::instance;
    // With no API or hub to ask, the market counts as served and the normal replies follow. The
    // country chooser comes up only when the API is there and does not know the locale.
    if (!api || !hub || api->LocaleExist(hub->Locale())) {
        co_await engine::WaitForSeconds(1);
        OfferReplies(true);
        co_return;
    }
    // The unserved-market conversation: its two fixed texts leave the catalogue, then the chooser.
    if (_ruvoConversationalMessages.size() >= 2)
        _ruvoConversationalMessages.erase(_ruvoConversationalMessages.begin(), _ruvoConversationalMessages.begin() + 2);
    co_await engine::WaitForSeconds(1);
    OpenCountryChooser();
}

// Without withButtons, or when the template or the field is missing, no buttons are made, but the
// field still comes in. tapFromCode makes the taps arrive in UserReply with no button.
void ChatController::OfferReplies(bool withButtons, bool tapFromCode) {
    if (withButtons && _replyButtonTemplate && _replyButton) {
        // One button per number in the list, in list order. The list is read here, after the last
        // message, so Dispatch can set it right after starting a conversation.
        for (int n : _numberOfUserRepliesButtons) {
            engine::GameObject& button = engine::Instantiate(*_replyButtonTemplate, _replyButton.get());
            button.SetActive(true);
            button.SetName("Reply " + std::to_string(n));
            std::string label = n >= 0 && static_cast<size_t>(n) < _allUserMessages.size()
                                    ? _allUserMessages[static_cast<size_t>(n)]
                                    : std::string();
            if (auto* chat = button.GetComponentInChildren<Chat>(true)) chat->Create(label);
            _replyButtonsGO.emplace_back(&button);
            if (auto* tap = button.GetComponent<ui::Button>()) {
                // The handler keeps a checked reference to its own button, since the button may be
                // gone by the time of a tap, and its own copy of n, since the list of numbers
                // changes below.
                engine::Ref<engine::GameObject> self = &button;
                tap->onClick.Bind(*this, [this, n, self, tapFromCode] {
                    if (self) UserReply(n, tapFromCode ? nullptr : self.get(), false);
                });
            }
        }
        // Raised before the list is cut, so listeners get the full set of numbers on offer.
        OnConversationShown.Raise({ConversationShown::Kind::Offer, -1, {}, _numberOfUserRepliesButtons});
        // Only the first number stays: after offering 11 and 12 the list holds 11, and the next
        // conversation offers that one unless somebody sets new numbers. The test for more than
        // one keeps resize from growing an empty list with a 0.
        if (_numberOfUserRepliesButtons.size() > 1) _numberOfUserRepliesButtons.resize(1);
    }
    // The buttons already exist while the field waits outside; 0.6 s later field and sounds come
    // in together. The reference is checked because the layer may have gone in between.
    engine::Ref<ChatController> self = this;
    StartCoroutine(AfterSeconds(0.6, [self] {
        if (!self) return;
        if (self->_replyButton) self->ReplyButtonAnimationIn(*self->_replyButton);
        PlayChatSound(SoundManager::SoundType::ChatAnswerAppear1, 0);
        PlayChatSound(SoundManager::SoundType::ChatAnswerAppear1, 0.2f);
    }));
}

// Being a routine of the layer, the wait ends with StopAllCoroutines in DisableHelper, and the
// action is then dropped. The action is taken by value so that it lives in the routine through the
// wait; a reference to the caller's temporary would dangle.
engine::Routine ChatController::AfterSeconds(double seconds, std::function<void()> action) {
    co_await engine::WaitForSeconds(seconds);
    if (action) action();
}

// ---- One bubble ----

engine::GameObject* ChatController::CreateNewConversation(const std::string& message, bool isUserReply, bool firstTime,
                                                          BUBBLEBUTTONTYPE bbtype) {
    // Runs before the checks below, so the panel blocks touches even when no bubble can be made
    // and null is returned.
    PanelCatchesTouches();
    engine::GameObject* tmpl = isUserReply ? _userBubbleTemplate.get() : _ruvoBubbleTemplate.get();
    if (!tmpl || !_conversationContainer) {
        Debug::LogError()("The chat has no conversation list or bubble template.");
        return nullptr;
    }
    engine::GameObject& bubble = engine::Instantiate(*tmpl, _conversationContainer.get());
    bubble.SetActive(true);
    // Off unless the message has a button kind, in which case the last block of this method
    // switches it on again. The search covers inactive children, so a hidden button is found as
    // well.
    if (auto* button = bubble.GetComponentInChildren<ui::Button>(true)) button->SetEnabled(false);
    // ClearConversationContainer parks what is in this list, so a bubble left out of it would stay
    // in the panel after closing.
    _chatbubblesCurrentlyOnScreen.emplace_back(&bubble);

    auto& children = _conversationContainer->children();
    // The new bubble is already the last child, so the one before it sits at size - 2. Its y less
    // its height is taken as its lower edge: y -100 and height 60 give a = -160, which puts the
    // first bubble of a group at -194 and a following one at -164. With nothing before it, a stays
    // 0.
    float a = 0;
    if (children.size() >= 2) {
        if (auto* before = dynamic_cast<ui::RectTransform*>(children[children.size() - 2]))
            a = before->anchoredPosition().y - before->rect().height;
    }
    if (auto* chat = bubble.GetComponentInChildren<Chat>(true)) chat->Create(message);

    ui::RectTransform* rt = Rect(bubble);
    auto* background = bubble.GetComponent<ChatBackgroundBehaviour>();
    auto picture = [background](const std::shared_ptr<engine::Texture2D>& sprite) {
        if (background) background->SetBubbleSprite(sprite);
    };
    const float x = rt ? rt->anchoredPosition().x : 0;
    // Still counts the message being shown. For 17, 18, 19, 20 the lengths are 4, 3, 2, 1: the
    // first gets the top picture through firstTime, the next two the middle one and the last the
    // bottom one. At 0, as for a reply made before the queue is refilled, picture and place stay
    // as the template has them.
    const size_t queued = _conversationMessagesSequence.size();
    if (queued > 0 && rt) {
        if (firstTime) {
            picture(_topBubble);
            rt->SetAnchoredPosition({x, a - 34});
        } else if (queued > 1) {
            picture(_midBubble);
            rt->SetAnchoredPosition({x - 500, a - 4});
        } else {
            picture(_botBubble);
            rt->SetAnchoredPosition({x, a - 4});
        }
    }
    if (!bubble.transform().children().empty()) bubble.transform().children().front()->gameObject().SetActive(true);

    if (!isUserReply) {
        // The choice goes by the shown text and is case-sensitive, so a translation without this
        // exact word gets the generic sound.
        PlayChatSound(message.find("Hello") != std::string::npos ? SoundManager::SoundType::ChatHello
                                                                 : SoundManager::SoundType::ChatGeneric,
                      soundDelay);
    } else if (auto* hub = TilkController::instance;
               hub && hub->FSM && hub->FSM->IsCurrentState("ConversationalView")) {
        // In this state the user's bubble stays visible, so it needs its own text colour and its
        // place, 20 below the lower edge of the bubble before it.
        if (auto* chat = bubble.GetComponentInChildren<Chat>(true)) chat->SetTextColorToWhite();
        if (rt) rt->SetAnchoredPosition({x, a - 20});
        PlayChatSound(SoundManager::SoundType::UserMessage, 0);
    } else {
        // The tapped button itself is what the user sees.
        SetAlpha(bubble, 0);
    }
    // Comes after the choice by queue length and overrides it, so a text with this marker gets the
    // top picture wherever it stands in the group.
    if (message.find("<Hello>") != std::string::npos) picture(_topBubble);

    if (bbtype != BUBBLEBUTTONTYPE::NONE) {
        // The group has to let touches hit the bubble, or the button enabled below would never
        // receive a tap.
        if (auto* group = bubble.GetComponent<ui::CanvasGroup>()) group->blocksRaycasts = true;
        if (auto* button = bubble.GetComponentInChildren<ui::Button>(true)) {
            button->SetEnabled(true);
            button->interactable = true;
            // Drops handlers already on the event, so that a tap runs just the one bound below.
            button->onClick.Clear();
            if (bbtype == BUBBLEBUTTONTYPE::TANDC) {
                // The flag list is built when the bubble appears, ahead of a tap. The handler
                // looks the settings up again, since they may be gone by then.
                if (auto* settings = Settings::instance) settings->CreateFlagList();
                button->onClick.Bind(bubble, [] {
                    if (auto* settings = Settings::instance) settings->TermsAndConditions();
                });
            } else {
                // The store identifiers are read at the tap, so a value set after the bubble was
                // made still counts.
                button->onClick.Bind(bubble, [this] {
                    if (auto* hub = TilkController::instance)
                        hub->OpenStore(_ruvoStoreAppIDiOS, _ruvoStorePackageName, false);
                });
            }
        }
    }
    return &bubble;
}

// ---- Replies ----

void ChatController::UserReply(int numberOfUserReplies, engine::GameObject* button, bool comeFromWebPP) {
    // The raw pointer becomes a checked reference in the routine's parameter, because the button
    // may disappear during the routine's waits.
    StartCoroutine(UserReplyRoutine(numberOfUserReplies, button, comeFromWebPP));
}

// A reply with a button takes about half a second for the flight before Dispatch runs. A reply
// without one skips the flight and both waits and goes straight to the event and Dispatch.
engine::Routine ChatController::UserReplyRoutine(int n, engine::Ref<engine::GameObject> button, bool comeFromWebPP) {
    auto* press = PressManager::instance;
    // A refused press drops the whole reply, one that comes from code included: no bubble, no
    // event and no Dispatch.
    if (press && !press->CanClick()) co_return;
    // Noted before the waits, because the reference may be empty afterwards although the reply did
    // come from a tap.
    const bool tapped = static_cast<bool>(button);
    if (press) press->PointerExit();

    if (button && _replyButton && _conversationContainer) {
        // The tapped button flies into the conversation and becomes the user's bubble; an invisible copy
        // keeps its place in the reply field.
        _chatbubblesCurrentlyOnScreen.push_back(button);
        engine::GameObject& stand = engine::Instantiate(*button, _replyButton.get());
        SetAlpha(stand, 0);
        if (auto* tap = stand.GetComponent<ui::Button>()) tap->SetEnabled(false);
        // The copy takes the button's place in this list, so DestroyReplyButtons parks the copy
        // while the flown button leaves with the conversation's bubbles. If the button stayed in
        // both lists, the end of the field's fade-out would pull it out of the conversation.
        for (auto& kept : _replyButtonsGO)
            if (kept.get() == button.get()) kept = &stand;

        auto* element = button->GetComponent<ui::LayoutElement>();
        if (!element) element = button->AddComponent<ui::LayoutElement>();
        // Keeps the container's layout from moving the button while the tween sets its position.
        element->ignoreLayout = true;
        // A second tap during the flight would otherwise send the same reply again.
        if (auto* tap = button->GetComponent<ui::Button>()) tap->SetEnabled(false);
        ui::RectTransform* rt = Rect(*button);
        if (rt) {
            rt->SetAnchoredPosition({rt->anchoredPosition().x, -36});
            rt->SetAnchors({0, 1}, {0, 1});
            // Keeping the world position lets the flight start where the user sees the button. The
            // position and the child list below are read after this move, so they are already in
            // the container's space, with the button as its last child.
            rt->SetParent(_conversationContainer.get(), true);
            glm::vec3 p = rt->localPosition();
            float w = rt->rect().width;
            // The landing height is the middle of the bubble before, less 56: y -100 and height 60
            // give -100 - 30 - 20 - 36 = -186. In an otherwise empty list it stays 0.
            float t = 0;
            auto& children = _conversationContainer->children();
            if (children.size() >= 2) {
                if (auto* before = dynamic_cast<ui::RectTransform*>(children[children.size() - 2]))
                    t = before->anchoredPosition().y - before->rect().height / 2 - 20 - 36;
            }
            // Six points make five stretches of 0.1 s each. The third point lies halfway between
            // the start x and 720; the flight ends at 720 less half the width, so a button 200
            // wide stops at x = 620 and wide and narrow replies line up on the right. The doubled
            // end points make it draw back slightly at the start and swing a little past the
            // height at the end.
            std::vector<glm::vec3> path{p,
                                        p,
                                        {p.x / 2 + 360, p.y, p.z},
                                        {720 - w / 2, (t + p.y) / 2, p.z},
                                        {720 - w / 2, t, p.z},
                                        {720 - w / 2, t, p.z}};
            engine::Ref<ui::RectTransform> moving = rt;
            // The 0.5 s here match the two waits of 0.25 s below: the look changes halfway and
            // Dispatch runs on landing. Change them together.
            engine::Tweens::Float(
                [moving, path](float progress) {
                    if (moving) moving->SetLocalPosition(SmoothPath(path, progress));
                },
                0, 1, 0.5)
                .SetEase(engine::Ease::Linear)
                .SetTarget(*rt);
        }
        co_await engine::WaitForSeconds(0.25);
        // Checked again after the wait, since the button may have been removed in mid-flight.
        if (button) {
            if (auto* chat = button->GetComponentInChildren<Chat>(true)) chat->SetTextColorToWhite();
            if (auto* background = button->GetComponent<ChatBackgroundBehaviour>())
                background->SetBubbleSprite(_topBubbleFlip);
            else if (auto* image = button->GetComponent<ui::Image>())
                image->sprite = _topBubbleFlip;
        }
        co_await engine::WaitForSeconds(0.25);
    }
    std::string text = n >= 0 && static_cast<size_t>(n) < _allUserMessages.size()
                           ? _allUserMessages[static_cast<size_t>(n)]
                           : std::string();
    // A reply from code (the page, a closed page) shows no bubble of the user's.
    OnConversationShown.Raise({ConversationShown::Kind::Reply, n, tapped ? text : std::string(), {}});
    // Starts from the position the list has now; messages queued by Dispatch appear a second or
    // more later.
    ScrollUpAnimation(0);
    Dispatch(n, comeFromWebPP);
}

// Adds a bubble for the reply to the list, which the next message uses to work out its own place.
// Outside the conversational view it is transparent. Call it before the queue is refilled: it
// passes firstTime as true, so with messages waiting it would be placed and drawn as the first of
// a group.
void ChatController::Placeholder(int n) {
    std::string text = n >= 0 && static_cast<size_t>(n) < _allUserMessages.size()
                           ? _allUserMessages[static_cast<size_t>(n)]
                           : std::string();
    CreateNewConversation(text, true, true, BUBBLEBUTTONTYPE::NONE);
}

// The buttons stop reacting at once but stay until the fade ends, when OnCompleteReplyButtonFade
// parks them.
void ChatController::FieldOut() {
    if (_replyButton) ReplyButtonAnimationOut(*_replyButton, true);
}

// Replaces whatever is queued, shows the first message after 1 s and the others 0.5 s apart. The
// -1 switches off the scroll on queue length, as UserReplyRoutine has just scrolled.
void ChatController::MessagesThenConversation(std::initializer_list<int> numbers) {
    SetSequence(numbers);
    startConversation(true, 0.5f, false, -1);
}

// The cases are positions in kReplyKeys. Numbers without a case, here 2, 3, 4, 6, 7 and 17 to 19,
// do nothing, so the field and its buttons stay. comeFromWebPP matters to the consent replies
// alone.
void ChatController::Dispatch(int n, bool comeFromWebPP) {
    switch (n) {
        case 0:
            Placeholder(n);
            FieldOut();
            MessagesThenConversation({38, 39});
            // Setting the offer after the start is early enough: the routine reads it only once
            // the last message is shown, more than a second later.
            _numberOfUserRepliesButtons = {1};
            return;
        case 1:
            Placeholder(n);
            FieldOut();
            AskForCameraPermission();
            return;
        case 5: {
            engine::PlayerPrefs::SetInt("FIRSTTIMECHAT", 0);
            engine::PlayerPrefs::SetInt("FIRSTTIMEUITEXT", 0);
            Placeholder(n);
            FieldOut();
            if (_scroller) {
                auto* panelButton = _scroller->gameObject().GetComponent<ui::Button>();
                // The whole panel becomes a button that opens the settings again, for a user who
                // comes back without having changed anything. An existing button is reused and its
                // handlers cleared, so repeating this reply does not open the page twice per tap.
                if (!panelButton) panelButton = _scroller->gameObject().AddComponent<ui::Button>();
                panelButton->onClick.Clear();
                panelButton->onClick.Bind(*this, [this] { OpenPermissionSettings(); });
            }
            openSettingsCheck = true;
            OpenPermissionSettings();
            return;
        }
        case 8: {
            // The form runs in whichever machine holds the feedback view.
            ConversationalView* view = nullptr;
            for (FiniteStateMachine* machine :
                 {fsm.get(), TilkController::instance ? TilkController::instance->FSM.get() : nullptr})
                if (machine && machine->IsCurrentState("ConversationalView"))
                    view = dynamic_cast<ConversationalView*>(machine->CurrentState.get());
            // With no machine in the feedback view the reply ends here, before the form's state is
            // touched. When both machines are in that state the hub's, looked at second, decides
            // the view.
            if (!view) return;
            // Puts the form back to its first step, so the next opening starts with the message
            // again and not with the closing replies.
            isFeedbackConvoFinished = false;
            _feedbackUserReply = 0;
            if (auto* placement = ExternalAssetController::instance;
                placement && placement->IsProductsDownloaded == DOWNLOADSTAGE::FAILED) {
                // Reported once: a second failure of the same start offers no report again.
                if (auto* logo = SplashLogoBehaviour::instance) {
                    logo->ShowGetInTouch = false;
                    logo->gameObject().SetActive(true);
                }
                RetryReload();
            }
            view->LeaveHelper();
            return;
        }
        case 9:
            Placeholder(n);
            FieldOut();
            MessagesThenConversation({17, 18, 19, 20});
            // After the last tip the offer is reply 10, which restarts the scan through the state
            // machine.
            _numberOfUserRepliesButtons = {10};
            return;
        case 10:
            if (fsm) fsm->SwitchState("RestartARKit");
            return;
        case 11:
        case 12:
        case 13:
        case 14:
        case 15:
        case 16:
        case 21:
        case 22:
            ConsentReply(n, comeFromWebPP);
            return;
        case 20:
            FieldOut();
            // The actions are set from outside and stay in the list, so they run again on a later
            // reply 20. An action must not change this list itself, as that would invalidate the
            // loop.
            for (auto& action : _numberOfUserRepliesButtonsActions)
                if (action) action();
            return;
        default:
            return;
    }
}

// ---- The reply field and the scroll ----

void ChatController::ReplyButtonAnimationIn(ui::RectTransform& field) {
    // Both tweens are stopped first, since a slide-out still running would write to the same
    // position and alpha as the new one.
    replyMove_.Kill();
    replyFade_.Kill();
    engine::Ref<ui::RectTransform> target = &field;
    // Starts from where the field is now, so turning round in mid-slide does not jump. Without a
    // target both ends are equal and the field just fades in.
    glm::vec2 from = field.anchoredPosition();
    glm::vec2 to = _replyButtonTarget ? _replyButtonTarget->anchoredPosition() : from;
    replyMove_ = engine::Tweens::Vector2(
                     [target](glm::vec2 p) {
                         if (target) target->SetAnchoredPosition(p);
                     },
                     from, to, replyButtonAnimTime)
                     .SetEase(engine::Ease::OutBack)
                     .SetTarget(field);
    // Undoes the lock that ReplyButtonAnimationOut puts on the buttons. It applies at once, so a
    // button can be tapped while the field is still sliding in.
    for (auto* button : field.gameObject().GetComponentsInChildren<ui::Button>(false)) button->interactable = true;
    engine::Ref<ChatController> self = this;
    replyFade_ = engine::Tweens::Float(
                     [self](float a) {
                         if (self) self->OnUpdateReplyButtonFade(a);
                     },
                     0, 1, replyButtonAnimTime)
                     .SetTarget(field);
}

void ChatController::ReplyButtonAnimationOut(ui::RectTransform& field, bool disableButton) {
    (void)disableButton;
    replyMove_.Kill();
    replyFade_.Kill();
    engine::Ref<ui::RectTransform> target = &field;
    replyMove_ = engine::Tweens::Vector2(
                     [target](glm::vec2 p) {
                         if (target) target->SetAnchoredPosition(p);
                     },
                     field.anchoredPosition(), _replyButtonStartPosition, replyButtonAnimTime)
                     .SetEase(engine::Ease::OutBack)
                     .SetTarget(field);
    // Locked at the start of the slide, not at its end, so a second answer cannot be given while
    // the field is leaving.
    for (auto* button : field.gameObject().GetComponentsInChildren<ui::Button>(false)) button->interactable = false;
    engine::Ref<ChatController> self = this;
    replyFade_ = engine::Tweens::Float(
                     [self](float a) {
                         if (self) self->OnUpdateReplyButtonFade(a);
                     },
                     1, 0, replyButtonAnimTime)
                     .SetTarget(field)
                     .OnComplete([self] {
                         // Parking waits for the end of the fade; done earlier, the buttons would
                         // vanish from a field that is still visible.
                         if (self) self->OnCompleteReplyButtonFade();
                     });
}

void ChatController::OnUpdateReplyButtonFade(float alpha) {
    // This runs on each step of the fade, so a field or group that is missing is passed over
    // quietly.
    if (!_replyButton) return;
    if (auto* group = _replyButton->gameObject().GetComponent<ui::CanvasGroup>()) group->alpha = alpha;
}

void ChatController::OnCompleteReplyButtonFade() {
    DestroyReplyButtons();
}

void ChatController::ScrollUpAnimation(float to) {
    if (!_scrollRect) return;
    // A new request replaces the running scroll, starting from the position reached so far. The
    // OutBack ease runs slightly past the target before it settles.
    scroll_.Kill();
    engine::Ref<ChatController> self = this;
    scroll_ = engine::Tweens::Float(
                  [self](float y) {
                      if (self) self->OnUpdateChatScroll(y);
                  },
                  _scrollRect->verticalNormalizedPosition, to, 0.7)
                  .SetEase(engine::Ease::OutBack)
                  .SetTarget(*this);
}

void ChatController::OnUpdateChatScroll(float position) {
    // Setting the position scrolls the list there, as the toolkit's scroll view property does.
    if (_scrollRect) _scrollRect->SetNormalizedPosition({_scrollRect->horizontalNormalizedPosition, position});
}

// ---- Closing and parking ----

void ChatController::ShowConversationPanel() {
    if (!_scroller) return;
    if (auto* picture = _scroller->gameObject().GetComponent<ui::Image>()) picture->SetEnabled(true);
    PanelCatchesTouches();
}

// Leaves the panel's picture as it is: the multi-user help shows it only when given one.
void ChatController::PanelCatchesTouches() {
    if (!_scroller) return;
    // Both switches are needed: the picture is what a touch hits, and a group that does not block
    // raycasts would let the touch through regardless.
    if (auto* picture = _scroller->gameObject().GetComponent<ui::Image>()) picture->raycastTarget = true;
    if (auto* group = _scroller->gameObject().GetComponent<ui::CanvasGroup>()) group->blocksRaycasts = true;
}

void ChatController::AnimateScrollerOut(bool doInstantAnimation) {
    // The reply field leaves with its own animation in either case, even when the panel itself
    // goes at once.
    FieldOut();
    auto* anim = _scroller ? _scroller->gameObject().GetComponent<AnimationAndSound>() : nullptr;
    // Without an animation component there is no completion to wait for, so the bubbles are parked
    // right away, just as for an instant close.
    if (!anim || doInstantAnimation) {
        if (anim) anim->AnimateInstantOut();
        ClearConversationContainer();
        return;
    }
    engine::Ref<ChatController> self = this;
    // Set before the animation starts so that its end cannot be missed. The bubbles stay in the
    // panel until then and slide out with it.
    anim->OnCompleteAnimateOut = [self] {
        if (self) self->ClearConversationContainer();
    };
    anim->AnimateOut();
}

void ChatController::DisableHelper(bool setuibuttons, bool doInstantAnimation) {
    // First, so that no waiting message, reply offer or delayed step reaches a panel that is
    // closing. This ends the layer's other routines as well. Tweens are no routines, which is why
    // the field's are killed separately.
    StopAllCoroutines();
    if (_feedbackTextInput) HideFeedbackField();
    AnimateScrollerOut(doInstantAnimation);
    SetUiButtons(setuibuttons);
}

// Hidden through its group, which the form's fade-in restores; the field's own graphics keep their colours.
void ChatController::HideFeedbackField() {
    // A fade still running would write its alpha over the 0 set below and bring the field back.
    feedbackMove_.Kill();
    feedbackFade_.Kill();
    if (auto* group = _feedbackTextInput->GetComponent<ui::CanvasGroup>()) {
        group->alpha = 0;
        // Alpha alone only hides the field; without this it would go on catching touches.
        group->blocksRaycasts = false;
        return;
    }
    SetAlpha(*_feedbackTextInput, 0);
}

// Takes the object out of its list by moving it under the pool holder; it is not destroyed, so
// references to it stay valid. With no holder it stays where it is.
void ChatController::RemoveDisabledItem(engine::GameObject& item) {
    if (!poolDisabledItems) return;
    item.transform().SetParent(&poolDisabledItems->transform(), false);
}

void ChatController::ClearConversationContainer() {
    // Parks the tracked bubbles, flown reply buttons among them. A reference whose object has gone
    // is skipped.
    for (auto& bubble : _chatbubblesCurrentlyOnScreen)
        if (bubble) RemoveDisabledItem(*bubble);
    _chatbubblesCurrentlyOnScreen.clear();
}

void ChatController::DestroyCurrentMessages() {
    if (!_conversationContainer) return;
    // Collected first because parking takes a child out of the very list being walked. Unlike
    // ClearConversationContainer this goes by what is in the container, tracked or not, and leaves
    // the tracking list alone.
    std::vector<engine::Ref<engine::GameObject>> children;
    for (auto* child : _conversationContainer->children()) children.emplace_back(&child->gameObject());
    for (auto& child : children)
        if (child) RemoveDisabledItem(*child);
}

void ChatController::DestroyReplyButtons() {
    // After a tap this list holds the invisible copy in place of the flown button, so the user's
    // reply stays in the conversation when the field is emptied.
    for (auto& button : _replyButtonsGO)
        if (button) RemoveDisabledItem(*button);
    _replyButtonsGO.clear();
}

}  // namespace zelto
