#include "app/ChatScene.h"

#include "app/SceneItems.h"
#include "engagement/Chat.h"
#include "engagement/ChatBackgroundBehaviour.h"
#include "engagement/ChatController.h"
#include "engine/Texture2D.h"
#include "ui/Button.h"
#include "ui/CanvasGroup.h"
#include "ui/Image.h"
#include "ui/LayoutGroup.h"
#include "ui/Text.h"

#include <memory>

namespace zelto::app {
namespace {

std::shared_ptr<engine::Texture2D> BubblePicture() {
    return std::make_shared<engine::Texture2D>(8, 8);
}

// The template every popup bubble is copied from: background picture, group alpha, its own button and
// the text. Inactive, beside the list.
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
    list.SetAnchoredPosition({0, -40});
    auto* layout = list.gameObject().AddComponent<ui::VerticalLayoutGroup>();
    layout->spacing = 12;
    layout->padding = {24, 24, 0, 0};
    chat->_popUpContainer = &list;

    chat->_popupTemplate = &AddBubbleTemplate(scene, layer);
    chat->_topBubble = BubblePicture();
    chat->_midBubble = BubblePicture();
    chat->_botBubble = BubblePicture();
    chat->_topBubbleFlip = BubblePicture();
    return *chat;
}

}  // namespace zelto::app
