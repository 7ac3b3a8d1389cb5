#include "app/ChatScene.h"

#include "app/SceneItems.h"
#include "engagement/Chat.h"
#include "engagement/ChatBackgroundBehaviour.h"
#include "engagement/ChatController.h"
#include "engagement/ContextBubble.h"
#include "engagement/CountryDropdown.h"
#include "engagement/ConversationalView.h"
#include "engagement/PrivacyPolicy.h"
#include "engagement/TipsView.h"
#include "ar/RestartARKit.h"
#include "core/AnimationAndSound.h"
#include "core/FiniteStateMachine.h"
#include "core/OnRTUpdate.h"
#include "engine/Camera.h"
#include "engine/Texture2D.h"
#include "ui/Button.h"
#include "ui/CanvasGroup.h"
#include "ui/Image.h"
#include "ui/InputField.h"
#include "ui/LayoutGroup.h"
#include "ui/Mask.h"
#include "ui/RawImage.h"
#include "ui/ScrollRect.h"
#include "ui/Text.h"

#include <memory>

namespace zelto::app {
namespace {

// A bubble's background picture: a plain patch of one colour, drawn as the artwork's main colour.
std::shared_ptr<engine::Texture2D> BubblePicture(engine::Color32 colour) {
    auto picture = std::make_shared<engine::Texture2D>(8, 8);
    picture->Fill(colour);
    return picture;
}

// The app's messages are grey, the user's own replies the brand blue (their text turns white on it), and
// the offered replies a pale blue, so that the buttons stand out from the white panel.
constexpr engine::Color32 kAppBubble{232, 233, 235, 255};
constexpr engine::Color32 kUserBubble{0, 88, 172, 255};
constexpr engine::Color32 kReplyButton{214, 230, 247, 255};

// The template every popup bubble is copied from: background picture, group alpha, its own button and
// the text. Inactive, among the scene's assets.
engine::GameObject& AddBubbleTemplate(engine::Scene& scene, engine::Transform& layer) {
    auto& rt = AddItem(scene, "PopupBubble", layer);
    rt.SetAnchors({0, 1}, {0, 1});
    rt.SetPivot({0, 1});
    rt.SetSizeDelta({640, 140});
    auto& go = rt.gameObject();
    go.SetActive(false);
    go.AddComponent<ui::CanvasGroup>()->blocksRaycasts = false;
    go.AddComponent<ui::Image>();  // catches touches once the group lets it (a bubble with a tap action)
    auto* button = go.AddComponent<ui::Button>();
    button->interactable = false;
    auto* background = go.AddComponent<ChatBackgroundBehaviour>();
    background->rtransform = &rt;
    background->btn = button;
    auto& text = AddItem(scene, "Text", rt);
    text.SetAnchors({0, 0}, {1, 1});
    text.SetSizeDelta({-40, -30});
    auto* label = text.gameObject().AddComponent<ui::Text>();
    label->fontSize = 32;
    label->color = {0, 0, 0, 1};
    label->raycastTarget = false;
    text.gameObject().AddComponent<Chat>();
    return go;
}

// A conversation bubble or reply button template: picture, group alpha, its own button, the text as its
// first child. Pivoted at its centre, as the flight of a tapped reply expects. Inactive; copied with
// Instantiate.
engine::GameObject& AddConversationTemplate(engine::Scene& scene, engine::Transform& parent, const std::string& name,
                                            glm::vec2 size, bool interactable,
                                            std::shared_ptr<engine::Texture2D> picture) {
    auto& rt = AddItem(scene, name, parent);
    rt.SetAnchors({0, 1}, {0, 1});
    rt.SetPivot({0.5f, 0.5f});
    rt.SetSizeDelta(size);
    rt.SetAnchoredPosition({24 + size.x / 2, -size.y / 2});
    auto& go = rt.gameObject();
    go.SetActive(false);
    go.AddComponent<ui::CanvasGroup>()->blocksRaycasts = interactable;
    auto* image = go.AddComponent<ui::Image>();
    image->raycastTarget = interactable;
    image->sprite = std::move(picture);
    auto* button = go.AddComponent<ui::Button>();
    button->interactable = interactable;
    auto* background = go.AddComponent<ChatBackgroundBehaviour>();
    background->rtransform = &rt;
    background->btn = button;
    auto& text = AddItem(scene, "Text", rt);
    text.SetAnchors({0, 0}, {1, 1});
    text.SetSizeDelta({-40, -20});
    auto* label = text.gameObject().AddComponent<ui::Text>();
    label->fontSize = 30;
    label->color = {0, 0, 0, 1};
    label->raycastTarget = false;
    text.gameObject().AddComponent<Chat>();
    return go;
}

// The unserved market's country chooser: a header row with the proposed country's name and flag over
// the list of markets, with its own row template.
engine::GameObject& AddCountryChooserTemplate(engine::Scene& scene, engine::Transform& parent) {
    auto& root = AddItem(scene, "CountryChooser", parent);
    root.SetAnchors({0, 1}, {0, 1});
    root.SetPivot({0, 1});
    root.SetSizeDelta({700, 100});
    root.SetAnchoredPosition({24, 0});
    auto& go = root.gameObject();
    go.SetActive(false);
    go.AddComponent<ui::Image>();
    go.AddComponent<ui::Button>();
    auto* dropdown = go.AddComponent<CountryDropdown>();
    dropdown->_viewport = &root;
    auto label = [&scene](engine::Transform& row, float height) {
        auto& text = AddItem(scene, "Label", row);
        text.SetAnchors({0, 0}, {1, 1});
        text.SetSizeDelta({-120, 0});
        text.SetAnchoredPosition({40, 0});
        auto* t = text.gameObject().AddComponent<ui::Text>();
        t->fontSize = height > 80 ? 30 : 26;
        t->color = {0, 0, 0, 1};
        t->raycastTarget = false;
        return t;
    };
    auto flag = [&scene](engine::Transform& row) {
        auto& picture = AddItem(scene, "Flag", row);
        picture.SetAnchors({0, 0.5f}, {0, 0.5f});
        picture.SetSizeDelta({60, 40});
        picture.SetAnchoredPosition({50, 0});
        auto* image = picture.gameObject().AddComponent<ui::RawImage>();
        image->raycastTarget = false;
        return image;
    };
    auto& header = AddItem(scene, "CountryChooser Header", root);
    header.SetAnchors({0, 0}, {1, 1});
    header.SetSizeDelta({0, 0});
    header.gameObject().AddComponent<ui::Image>();
    header.gameObject().AddComponent<ui::Button>();
    auto* headerItem = header.gameObject().AddComponent<DropdownItem>();
    headerItem->_label = label(header, 100);
    headerItem->_label->SetText("Choose country");
    headerItem->_icon = flag(header);
    dropdown->_defaultDropdownItem = headerItem;
    auto& rows = AddItem(scene, "CountryChooser Rows", root);
    rows.SetAnchors({0, 0}, {1, 0});
    rows.SetPivot({0.5f, 1});
    rows.SetSizeDelta({0, 360});
    rows.gameObject().AddComponent<ui::VerticalLayoutGroup>()->spacing = 6;
    dropdown->_content = &rows;
    auto& row = AddItem(scene, "CountryChooser Row", root);
    row.SetSizeDelta({700, 60});
    row.gameObject().AddComponent<ui::Image>();
    auto* rowItem = row.gameObject().AddComponent<DropdownItem>();
    row.gameObject().AddComponent<ui::Button>()->onClick.AddPersistentListener(*rowItem, "SetDefaultItem");
    rowItem->_label = label(row, 60);
    rowItem->_icon = flag(row);
    row.gameObject().SetActive(false);
    dropdown->_dropdownItemPrefab = &row.gameObject();
    return go;
}

// The conversation panel at the bottom of the screen, its list, the reply field under it and the
// templates the conversation copies.
void AddConversationPanel(engine::Scene& scene, ui::RectTransform& layer, ChatController& chat) {
    auto& panel = AddItem(scene, "ChatScroller", layer);
    panel.SetAnchors({0, 0}, {1, 0.6f});
    panel.SetSizeDelta({0, 0});
    auto& go = panel.gameObject();
    auto* picture = go.AddComponent<ui::Image>();
    picture->SetEnabled(false);
    picture->raycastTarget = false;
    auto* group = go.AddComponent<ui::CanvasGroup>();
    group->blocksRaycasts = false;
    auto* anim = go.AddComponent<AnimationAndSound>();
    anim->Animate = anim->OnScreenStart = true;
    anim->deactivateOnOut = false;
    anim->canvasCGItem = group;
    anim->OffScreenOffset = {0, -1400, 0};
    anim->MoveInTime = anim->MoveOutTime = 0.4f;
    anim->MoveInEastype = anim->MoveOutEastype = engine::Ease::OutQuad;
    chat._scroller = &panel;
    // The panel shows the part of the list scrolled into it; bubbles scrolled out of it are not drawn.
    go.AddComponent<ui::Mask>();
    chat._scrollRect = go.AddComponent<ui::ScrollRect>();
    chat._scrollRect->horizontal = false;
    // The vertical list stacks the bubbles from its top-left corner and grows with them; scrolled to its
    // bottom, the last bubble stands above the reply field. A flown reply keeps out of the stack, at the
    // right edge (its path is counted from the list's left edge).
    auto& list = AddItem(scene, "ConversationContainer", panel);
    list.SetAnchors({0, 1}, {1, 1});
    list.SetPivot({0, 1});
    list.SetSizeDelta({0, 600});
    auto* stack = list.gameObject().AddComponent<ui::VerticalLayoutGroup>();
    stack->spacing = 16;
    stack->padding = {24, 24, 20, 210};
    list.gameObject().AddComponent<ui::ContentSizeFitter>()->verticalFit =
        ui::ContentSizeFitter::FitMode::PreferredSize;
    chat._scrollRect->content = &list;
    chat._conversationContainer = &list;

    auto& field = AddItem(scene, "ReplyField", layer);
    field.SetAnchors({0, 0}, {1, 0});
    field.SetPivot({0.5f, 0});
    field.SetSizeDelta({0, 140});
    field.SetAnchoredPosition({0, -200});
    field.gameObject().AddComponent<ui::CanvasGroup>()->alpha = 0;
    auto* row = field.gameObject().AddComponent<ui::HorizontalLayoutGroup>();
    row->spacing = 16;
    row->padding = {24, 24, 20, 20};
    chat._replyButton = &field;
    auto& target = AddItem(scene, "ReplyFieldTarget", layer);
    target.SetAnchors({0, 0}, {1, 0});
    target.SetPivot({0.5f, 0});
    target.SetAnchoredPosition({0, 40});
    chat._replyButtonTarget = &target;

    auto& templates = TemplateHolder(scene, "Conversation Templates");
    engine::Scene& assets = templates.gameObject().scene();
    chat._ruvoBubbleTemplate =
        &AddConversationTemplate(assets, templates, "RuvoBubble", {560, 110}, false, chat._botBubble);
    chat._userBubbleTemplate =
        &AddConversationTemplate(assets, templates, "UserBubble", {400, 90}, false, chat._topBubbleFlip);
    chat._replyButtonTemplate =
        &AddConversationTemplate(assets, templates, "ReplyButton", {320, 100}, true, BubblePicture(kReplyButton));
    chat._localeSelectorAndroid = &AddCountryChooserTemplate(assets, templates);
}

// The chat's own machine: the tips, the feedback form and the AR restart.
void AddChatMachine(engine::Scene& scene, engine::GameObject& layer, ChatController& chat) {
    auto& machine = scene.CreateGameObject("ChatFSM", &layer.transform());
    auto* fsm = machine.AddComponent<FiniteStateMachine>();
    fsm->StartState = AddView<TipsView>(scene, machine);
    AddView<ConversationalView>(scene, machine);
    AddView<RestartARKit>(scene, machine);
    chat.fsm = fsm;
}

// The privacy-policy page's panel over the chat, with its loader and viewport.
void AddPrivacyPage(engine::Scene& scene, ui::RectTransform& parent) {
    auto& panel = AddItem(scene, "PrivacyPolicy", parent);
    panel.SetAnchors({0, 0}, {1, 1});
    panel.SetSizeDelta({0, 0});
    auto* page = panel.gameObject().AddComponent<PrivacyPolicy>();
    auto* anim = panel.gameObject().AddComponent<AnimationAndSound>();
    anim->Animate = true;
    anim->deactivateOnOut = false;
    anim->OffScreenOffset = {0, -1400, 0};
    anim->MoveInTime = anim->MoveOutTime = 0.4f;
    page->_animate = anim;
    auto& loader = AddItem(scene, "PPLoader", panel);
    loader.gameObject().AddComponent<ui::Image>()->raycastTarget = false;
    page->_baseLoader = &loader.gameObject();
    auto& viewport = AddItem(scene, "PPViewport", panel);
    viewport.SetAnchors({0, 0}, {1, 1});
    viewport.SetSizeDelta({0, 0});
    page->_ppViewport = viewport.gameObject().AddComponent<OnRTUpdate>();
}

// The feedback form's text field with its send button, in the reply field's place; the chat layer's own
// blur behind the form; the context-bubble template.
void AddFeedbackForm(engine::Scene& scene, ui::RectTransform& layer, ChatController& chat) {
    auto& blur = AddItem(scene, "ChatControllerBlur", layer);
    blur.SetAnchors({0, 0}, {1, 1});
    blur.SetSizeDelta({0, 0});
    blur.gameObject().AddComponent<ui::Image>()->color = {0, 0, 0, 0.4f};
    blur.gameObject().GetComponent<ui::Image>()->raycastTarget = false;
    blur.SetSiblingIndex(0);
    blur.gameObject().SetActive(false);
    chat.ChatControllerBlur = &blur.gameObject();

    auto& field = AddItem(scene, "Feedback Field", layer);
    field.SetAnchors({0, 0}, {1, 0});
    field.SetPivot({0.5f, 0});
    field.SetSizeDelta({-200, 110});
    field.SetAnchoredPosition({0, -200});
    auto* look = field.gameObject().AddComponent<ui::CanvasGroup>();
    look->alpha = 0;
    look->blocksRaycasts = false;
    field.gameObject().AddComponent<ui::Image>();
    field.gameObject().AddComponent<ui::InputField>();
    chat._feedbackTextInput = &field.gameObject();
    auto& send = AddItem(scene, "Feedback Send Button", field);
    send.SetAnchors({1, 0.5f}, {1, 0.5f});
    send.SetPivot({0, 0.5f});
    send.SetSizeDelta({150, 110});
    send.SetAnchoredPosition({20, 0});
    send.gameObject().AddComponent<ui::Image>();
    auto* button = send.gameObject().AddComponent<ui::Button>();
    engine::Ref<ChatController> owner = &chat;
    button->onClick.Bind(chat, [owner] {
        if (owner) owner->FeedbackUserReply();
    });
    chat._feedbackReplyButton = &send.gameObject();

    auto& bubbleTemplates = TemplateHolder(scene, "Context Bubble Templates");
    auto& bubble = AddItem(bubbleTemplates.gameObject().scene(), "ContextBubble", bubbleTemplates);
    bubble.SetSizeDelta({420, 100});
    bubble.gameObject().AddComponent<ui::Image>()->raycastTarget = false;
    auto& text = AddItem(bubbleTemplates.gameObject().scene(), "Text", bubble);
    text.SetAnchors({0, 0}, {1, 1});
    text.SetSizeDelta({-30, -20});
    auto* label = text.gameObject().AddComponent<ui::Text>();
    label->fontSize = 28;
    label->raycastTarget = false;
    text.gameObject().AddComponent<Chat>();
    bubble.gameObject().AddComponent<ContextBubble>();
    bubble.gameObject().SetActive(false);
    chat._contextBubbleTemplate = &bubble.gameObject();
}

}  // namespace

ChatController& AddChatLayer(engine::Scene& scene, engine::Transform* parent) {
    auto& go = scene.CreateGameObject<ui::RectTransform>("ChatController", parent);
    auto& layer = static_cast<ui::RectTransform&>(go.transform());
    layer.SetAnchors({0, 0}, {1, 1});
    layer.SetSizeDelta({0, 0});
    auto* chat = go.AddComponent<ChatController>();
    auto* catcher = go.AddComponent<ui::Image>();
    catcher->color = {0, 0, 0, 0};
    catcher->raycastTarget = false;
    chat->Image = catcher;
    chat->_chatBackButton = go.AddComponent<ui::Button>();

    auto& list = AddItem(scene, "PopUpContainer", layer);
    list.SetAnchors({0, 1}, {1, 1});
    list.SetPivot({0.5f, 1});
    list.SetSizeDelta({0, 600});
    // Below the AR screen's top buttons, so that a hint never lies over them.
    list.SetAnchoredPosition({0, -170});
    auto* layout = list.gameObject().AddComponent<ui::VerticalLayoutGroup>();
    layout->spacing = 12;
    layout->padding = {24, 24, 0, 0};
    chat->_popUpContainer = &list;

    auto& templates = TemplateHolder(scene, "Popup Templates");
    chat->_popupTemplate = &AddBubbleTemplate(templates.gameObject().scene(), templates);
    chat->_topBubble = BubblePicture(kAppBubble);
    chat->_midBubble = BubblePicture(kAppBubble);
    chat->_botBubble = BubblePicture(kAppBubble);
    chat->_topBubbleFlip = BubblePicture(kUserBubble);

    // Behind the chat while the AR camera is off.
    scene.CreateGameObject("DummyCam", &go.transform()).AddComponent<engine::Camera>();
    AddConversationPanel(scene, layer, *chat);
    AddChatMachine(scene, go, *chat);
    AddFeedbackForm(scene, layer, *chat);
    AddPrivacyPage(scene, parent ? *static_cast<ui::RectTransform*>(parent) : layer);
    return *chat;
}

}  // namespace zelto::app
