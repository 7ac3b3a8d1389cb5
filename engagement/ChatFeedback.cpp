// The feedback form as a conversation: the app asks for the message, the e-mail address and the name,
// the user types each into the text field under the panel, and with the name the support request is
// filed and the app thanks the user by name.

#include "engagement/ChatController.h"

#include "catalogue/LanguageController.h"
#include "core/AnimationAndSound.h"
#include "core/SoundManager.h"
#include "core/StringExtensions.h"
#include "core/TilkController.h"
#include "engagement/ZendeskBehaviour.h"
#include "engine/GameObject.h"
#include "ui/CanvasGroup.h"
#include "ui/InputField.h"
#include "ui/RectTransform.h"

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <regex>

namespace zelto {
namespace {

// A target, not a limit: AddBreakline breaks at the blank nearest to each multiple of this, so a
// line can come out shorter or longer.
constexpr size_t kLineLength = 26;
// No deliverable address is longer; a longer entry is refused before it reaches the pattern.
constexpr size_t kMaxEmailLength = 254;

// Null both when the reference is empty and when the object has no InputField, so callers test one
// pointer for either case.
ui::InputField* FieldOf(const engine::Ref<engine::GameObject>& go) {
    return go ? go->GetComponent<ui::InputField>() : nullptr;
}

// The cast gives null for an object whose transform is not a RectTransform; the field methods
// below then return before they animate.
ui::RectTransform* RectOf(const engine::Ref<engine::GameObject>& go) {
    return go ? dynamic_cast<ui::RectTransform*>(&go->transform()) : nullptr;
}

void Sound(SoundManager::SoundType type, float delay) {
    if (SoundManager::instance) SoundManager::instance->PlaySound(type, 1, 1, delay);
}

}  // namespace

std::string ChatController::AddBreakline(const std::string& line) {
    std::vector<size_t> blanks;
    // Starts at 1 so that a leading blank can never become an empty first line.
    for (size_t i = 1; i < line.size(); ++i)
        if (line[i] == ' ') blanks.push_back(i);
    if (blanks.empty()) return line;
    std::string out = line;
    for (size_t k = 1; k <= line.size() / kLineLength; ++k) {
        const size_t target = k * kLineLength;
        size_t best = blanks.front();
        // The comparison is strict, so of two blanks equally far from the target the earlier one
        // wins. With long words two targets can pick the same blank, which then simply stays a
        // break.
        for (size_t blank : blanks) {
            auto distance = [target](size_t at) { return at > target ? at - target : target - at; };
            if (distance(blank) < distance(best)) best = blank;
        }
        // The last blank is never turned into a break, so the final word stays on the line of the
        // word before it, and a text with a single blank is not broken at all.
        if (best != blanks.back()) out[best] = '\n';
    }
    return out;
}

bool ChatController::IsValidEmail(const std::string& strIn) {
    std::string text = StringExtensions::Trim(strIn);
    if (text.empty() || text.size() > kMaxEmailLength) return false;
    // A dotted local part of word characters and '-', the at sign, then either the start of a bracketed
    // IPv4 address or dotted labels, ending in letters or digits and an optional closing bracket.
    static const std::regex pattern(
        R"(^([A-Za-z0-9_.-]+)@((\[[0-9]{1,99}\.[0-9]{1,99}\.[0-9]{1,99}\.)|(([A-Za-z0-9_-]+\.)+))([a-zA-Z]{1,99}|[0-9]{1,99})(\]?)$)");
    return std::regex_match(text, pattern);
}

// Rebuilds the whole list from the translations on each call, which brings the marker back before
// a name is put in. Without a LanguageController the keys themselves serve as the texts. With
// updateName set, _feedbackUserName must already hold the reply.
void ChatController::fillConversationMessagesFeedback(bool updateName) {
    static constexpr const char* kFeedbackKeys[] = {"popup_hello",
                                                    "feedback_conversation_1",
                                                    "feedback_conversation_2",
                                                    "feedback_conversation_3",
                                                    "feedback_conversation_4",
                                                    "feedback_conversation_5",
                                                    "feedback_conversation_6"};
    auto* languages = LanguageController::Instance();
    _ruvoFeedbackMessages.clear();
    for (const char* key : kFeedbackKeys)
        _ruvoFeedbackMessages.push_back(languages ? languages->GetTranslation(key, false) : std::string(key));
    if (!updateName) return;
    // Index 4 is the entry of "feedback_conversation_4" and must move along if the key list is
    // reordered.
    std::string& thanks = _ruvoFeedbackMessages[4];
    const std::string marker = "<username>";
    // The blank belongs to the inserted name, so "Thanks<username>!" with Ann becomes "Thanks
    // Ann!".
    const std::string name = " " + _feedbackUserName;
    // Scanning on past the inserted name: a name that holds the marker itself is taken as it stands.
    for (size_t at = thanks.find(marker); at != std::string::npos; at = thanks.find(marker, at + name.size())) {
        thanks.replace(at, marker.size(), name);
    }
}

// ---- The form's steps ----

void ChatController::StartFeedbackConversation() {
    // Reset before FeedbackFieldOut, whose completion reads this counter to pick the field's
    // content type.
    _feedbackUserReply = 0;
    if (auto* field = FieldOf(_feedbackTextInput)) field->contentType = ui::InputField::ContentType::Standard;
    ClearConversationContainer();
    FeedbackFieldOut();
}

void ChatController::StartFeedbackConversationAnimation() {
    ShowConversationPanel();
    auto* anim = _scroller ? _scroller->gameObject().GetComponent<AnimationAndSound>() : nullptr;
    double wait = 0;
    // Without an AnimationAndSound on the scroller the wait stays 0; otherwise the conversation
    // starts once the panel's delay and move time have passed.
    if (anim) {
        anim->AnimateIn();
        wait = static_cast<double>(anim->MoveInTime + anim->MoveInDelay);
    }
    engine::Ref<ChatController> self = this;
    AfterWait(wait, [self] {
        if (self) self->StartFeedbackConversationHelper();
    });
}

void ChatController::StartFeedbackConversationHelper() {
    ClearConversationContainer();
    fillUserReplies();
    // Filled without a name, since none has been given yet; the list is built again when the name
    // arrives.
    fillConversationMessagesFeedback(false);
    _feedbackUserReply = 0;
    if (auto* field = FieldOf(_feedbackTextInput)) field->text.clear();
    SetSequence({0, 1});
    _numberOfUserRepliesButtons = {startingUserReplyFeedback};
    startConversation(true, 1, true, -1);
}

// Takes one entry from the field according to _feedbackUserReply, which counts accepted replies: 0
// awaits the message, 1 the address, 2 the name, and 3 means done. A refused entry returns early,
// leaving the counter and the conversation where they were.
void ChatController::FeedbackUserReply() {
    ScrollUpAnimation(0);
    auto* field = FieldOf(_feedbackTextInput);
    const std::string text = field ? field->text : std::string();
    if (text.empty()) {
        ShakeFeedbackField();
        return;
    }
    // Once the name is in, further entries are ignored, so one run of the form files no second
    // request.
    if (_feedbackUserReply >= 3) return;
    auto userBubble = [this](const std::string& shown) {
        CreateNewConversation(shown, true, false, BUBBLEBUTTONTYPE::NONE);
        OnConversationShown.Raise({ConversationShown::Kind::Reply, -1, shown, {}});
    };
    switch (_feedbackUserReply) {
        case 0:
            // The counter moves on before FeedbackFieldOut, so the field comes back set for an
            // e-mail address.
            _feedbackUserReply = 1;
            userBubble(AddBreakline(text));
            // Keeps the text as typed; the added line breaks go only to the bubble and the event.
            _feedbackUserMessage = text;
            FeedbackFieldOut();
            SetSequence({2});
            break;
        case 1:
            if (!IsValidEmail(text)) {
                ShakeFeedbackField();
                return;
            }
            _feedbackUserReply = 2;
            userBubble(text);
            _feedbackUserEmail = text;
            FeedbackFieldOut();
            SetSequence({3});
            break;
        default:
            _feedbackUserReply = 3;
            userBubble(text);
            _feedbackUserName = text;
            if (auto* support = ZendeskBehaviour::Instance)
                support->CreateRequest(_feedbackUserEmail, _feedbackUserName, _feedbackUserMessage);
            FeedbackFieldOut();
            // Needs _feedbackUserName from above, and must run before the conversation starts so
            // that message 4 carries the name.
            fillConversationMessagesFeedback(true);
            isFeedbackConvoFinished = true;
            SetSequence({4, 5, 6});
            break;
    }
    startConversation(true, 0.5f, true, -1);
}

// ---- The text field ----

void ChatController::FeedbackFieldIn() {
    auto* rt = RectOf(_feedbackTextInput);
    if (!rt) return;
    _feedbackTextInput->SetActive(true);
    // Both tweens are stopped first, or an unfinished FeedbackFieldOut would go on writing the
    // same position and alpha.
    feedbackMove_.Kill();
    feedbackFade_.Kill();
    engine::Ref<ui::RectTransform> target = rt;
    // Without a target the field fades in where it stands.
    glm::vec2 to = _replyButtonTarget ? _replyButtonTarget->anchoredPosition() : rt->anchoredPosition();
    feedbackMove_ = engine::Tweens::Vector2(
                        [target](glm::vec2 p) {
                            if (target) target->SetAnchoredPosition(p);
                        },
                        rt->anchoredPosition(), to, replyButtonAnimTime)
                        .SetEase(engine::Ease::OutBack)
                        .SetTarget(*rt);
    auto* group = _feedbackTextInput->GetComponent<ui::CanvasGroup>();
    engine::Ref<ui::CanvasGroup> look = group;
    if (group) group->blocksRaycasts = true;
    feedbackFade_ = engine::Tweens::Float(
                        [look](float a) {
                            if (look) look->alpha = a;
                        },
                        0, 1, replyButtonAnimTime)
                        .SetTarget(*rt);
    Sound(SoundManager::SoundType::ChatAnswerAppear1, 0);
    Sound(SoundManager::SoundType::ChatAnswerAppear1, 0.2f);
}

// Out, then emptied and set to the keyboard of the next step.
void ChatController::FeedbackFieldOut() {
    auto* rt = RectOf(_feedbackTextInput);
    if (!rt) return;
    feedbackMove_.Kill();
    feedbackFade_.Kill();
    engine::Ref<ui::RectTransform> target = rt;
    feedbackMove_ = engine::Tweens::Vector2(
                        [target](glm::vec2 p) {
                            if (target) target->SetAnchoredPosition(p);
                        },
                        rt->anchoredPosition(), _replyButtonStartPosition, replyButtonAnimTime)
                        .SetEase(engine::Ease::OutBack)
                        .SetTarget(*rt);
    auto* group = _feedbackTextInput->GetComponent<ui::CanvasGroup>();
    engine::Ref<ui::CanvasGroup> look = group;
    // Taps are cut off at once, not when the fade ends, so the field cannot be used on its way
    // out.
    if (group) group->blocksRaycasts = false;
    engine::Ref<ChatController> self = this;
    feedbackFade_ = engine::Tweens::Float(
                        [look](float a) {
                            if (look) look->alpha = a;
                        },
                        look ? look->alpha : 1.f, 0, replyButtonAnimTime)
                        .SetTarget(*rt)
                        .OnComplete([self] {
                            if (!self) return;
                            auto* field = FieldOf(self->_feedbackTextInput);
                            if (!field) return;
                            field->text.clear();
                            // Read when the fade ends, not when it starts, so the counter's value
                            // at that moment decides.
                            field->contentType = self->_feedbackUserReply == 1
                                                     ? ui::InputField::ContentType::EmailAddress
                                                     : ui::InputField::ContentType::Standard;
                        });
}

// The event is raised even if there is no field to shake, and carries the step that was refused.
void ChatController::ShakeFeedbackField() {
    OnFeedbackRefused.Raise(_feedbackUserReply);
    auto* rt = RectOf(_feedbackTextInput);
    if (!rt) return;
    // Finishes a running shake before the rest position is read. Otherwise a second refusal would
    // take a mid-swing position as rest and leave the field shifted.
    feedbackShake_.Complete();
    engine::Ref<ui::RectTransform> target = rt;
    const glm::vec2 rest = rt->anchoredPosition();
    // Sideways by up to 30 units, dying down over the second, back where it was at the end.
    feedbackShake_ = engine::Tweens::Float(
                         [target, rest](float t) {
                             if (!target) return;
                             // Five full swings: at t = 0.05 the sine is 1 and the offset 28.5, at
                             // t = 0.15 it is -25.5, and at t = 1 the factor (1 - t) makes it 0.
                             float swing = 30.f * (1.f - t) * std::sin(t * 10.f * std::numbers::pi_v<float>);
                             target->SetAnchoredPosition({rest.x + swing, rest.y});
                         },
                         0, 1, 1)
                         .SetEase(engine::Ease::Linear)
                         .SetTarget(*rt);
}

}  // namespace zelto
