/*
 * Builds the engagement overlays and panels by creating scene items and storing pointers to them
 * in the controllers' fields, through which the controllers later reach what was built.
 * AddEngagement runs the builders in turn. Two of them depend on things already in the scene, a
 * NotificationHandler and an object named "Menu Drawer", and add nothing when these are not found.
 * The coach-marks overlay, the blur and the prompt are switched off once built, so they stay out
 * of sight until something activates them.
 */
#include "app/EngagementScene.h"

#include "app/SceneItems.h"
#include "core/App.h"
#include "core/PressHandler.h"
#include "core/UIController.h"
#include "engagement/CoachMarksController.h"
#include "engagement/HamburgerMenu.h"
#include "engagement/NotificationHandler.h"
#include "engagement/ZendeskBehaviour.h"
#include "engine/Animator.h"
#include "ui/Button.h"
#include "ui/CanvasGroup.h"
#include "ui/Image.h"
#include "ui/InputField.h"
#include "ui/LayoutGroup.h"
#include "ui/Text.h"

namespace zelto::app {
namespace {

// The press is identified by the group on the PressHandler; no callback is bound here, unlike the
// ui::Button items of the height panel.
ui::RectTransform& Pressable(engine::Scene& scene, const std::string& name, engine::Transform& parent, BUTTONENUM group,
                             glm::vec2 anchor, glm::vec2 position, glm::vec2 size) {
    auto& rt = Item(scene, name, parent, anchor, position, size);
    rt.gameObject().AddComponent<ui::Image>();
    rt.gameObject().AddComponent<PressHandler>()->_group = group;
    return rt;
}

// A coach mark's card; with a translation key, its text (a label named after the key) on it.
engine::GameObject& Mark(engine::Scene& scene, const std::string& name, engine::Transform& parent, glm::vec2 anchor,
                         glm::vec2 position, const std::string& key = {}) {
    // An icon mark is a small square beside its text mark.
    glm::vec2 size = name.ends_with("Icon") ? glm::vec2{80, 80} : glm::vec2{220, 80};
    auto& rt = Item(scene, name, parent, anchor, position, size);
    // Neither the card nor its text is a raycast target, so a mark cannot take a press.
    rt.gameObject().AddComponent<ui::Image>()->raycastTarget = false;
    if (!key.empty()) {
        auto& label = FullScreen(scene, key, rt);
        // On stretched anchors a negative delta is an inset: a card of 220 by 80 leaves 208 by 72
        // for the text.
        label.SetSizeDelta({-12, -8});
        auto* text = label.gameObject().AddComponent<ui::Text>();
        // The key stands as the text until a translation replaces it.
        text->SetText(key);
        text->fontSize = 16;
        text->color = {0.1f, 0.1f, 0.1f, 1};
        text->raycastTarget = false;
    }
    return rt.gameObject();
}

// A label of the push prompt, named after its key (the language controller fills it).
ui::Text* PromptText(engine::Scene& scene, const std::string& key, engine::Transform& parent, glm::vec2 anchor,
                     glm::vec2 position, glm::vec2 size, float fontSize) {
    auto& rt = Item(scene, key, parent, anchor, position, size);
    auto* text = rt.gameObject().AddComponent<ui::Text>();
    text->SetText(key);
    text->fontSize = fontSize;
    text->color = {0.1f, 0.1f, 0.1f, 1};
    text->raycastTarget = false;
    // Returned so that a caller can restyle it, as the allow label does to get white text on its
    // blue button.
    return text;
}

// The controller sits on the holder rather than on the overlay, because the overlay is deactivated
// at the end and would take the controller's own object with it.
void AddCoachMarks(engine::Scene& scene, engine::Transform& canvas) {
    auto& holder = FullScreen(scene, "CoachMarks", canvas);
    auto* controller = holder.gameObject().AddComponent<CoachMarksController>();
    auto& overlay = FullScreen(scene, "Coach Marks Overlay", holder);
    overlay.gameObject().AddComponent<ui::Image>()->color = {0, 0, 0, 0.6f};
    auto* animator = overlay.gameObject().AddComponent<engine::Animator>();
    animator->AddState("Hidden");
    animator->AddState("Shown");
    // Out is given 0.4 and then Hidden as the state that follows it, so the closing needs no
    // further trigger. Both triggers start from any state, so AnimateIn also works while Out is
    // still running.
    animator->AddState("Out", 0.4, "Hidden");
    animator->AddTransition(std::string(engine::Animator::AnyState), "AnimateIn", "Shown");
    animator->AddTransition(std::string(engine::Animator::AnyState), "AnimateOut", "Out");
    controller->_animator = animator;
    // Beside the buttons they explain: add, browse, menu, visual search, furnish together or profile.
    Mark(scene, "Add Mark", overlay, {0.5f, 0}, {0, 240}, "coachmarks_add_description");
    // No key is passed for this mark and the next, so they are cards without text, and the
    // controller gets no pointer to them.
    Mark(scene, "Browse Mark", overlay, {0.5f, 0}, {-240, 240});
    Mark(scene, "Menu Mark", overlay, {0, 1}, {200, -90});
    controller->_visualSearchObject =
        &Mark(scene, "Visual Search Mark", overlay, {0, 0}, {200, 380}, "coachmarks_visualsearch_description");
    // The together pair and the profile pair use the same two positions. Taken about their
    // centres, the text spans -370 to -150 and the icon -130 to -50 from the right edge, which
    // leaves 20 between them.
    controller->_rudavadOvuvivurText =
        &Mark(scene, "Furnish Together Mark", overlay, {1, 1}, {-260, -200}, "coachmarks_together_description");
    controller->_rudavadOvuvivurIcon = &Mark(scene, "Furnish Together Icon", overlay, {1, 1}, {-90, -200});
    controller->_profileText =
        &Mark(scene, "Profile Mark", overlay, {1, 1}, {-260, -200}, "coachmarks_profile_description");
    controller->_profileIcon = &Mark(scene, "Profile Icon", overlay, {1, 1}, {-90, -200});
    // As the two pairs overlap, a starting choice between them is made here, after the four
    // pointers are set.
    controller->ToggleRudavadOvuvivur(false);
    Pressable(scene, "Continue Coach Marks Button", overlay, BUTTONENUM::CONTINUE_COACH_MARKS, {0.5f, 0.5f}, {0, 0},
              {360, 110});
    overlay.gameObject().SetActive(false);
    // The singleton may not be set yet while the scene is being built, hence the search. If both
    // come up empty, the marks still exist but no UIController points to their controller.
    if (auto* layout = UIController::instance ? UIController::instance : scene.FindObjectOfType<UIController>(true))
        layout->_coachMarksController = controller;
}

// The blur is added to the canvas before the prompt, so as the earlier sibling it is drawn behind
// it. Each gets its own canvas group, which lets the handler fade it together with its children.
void AddNotificationPrompt(engine::Scene& scene, engine::Transform& canvas) {
    auto* handler = scene.FindObjectOfType<NotificationHandler>(true);
    if (!handler) return;
    auto& blur = FullScreen(scene, "Notification Blur", canvas);
    blur.gameObject().AddComponent<ui::Image>()->color = {0, 0, 0, 0.5f};
    handler->_blur = blur.gameObject().AddComponent<ui::CanvasGroup>();
    blur.gameObject().SetActive(false);
    auto& prompt = Item(scene, "Notification Prompt", canvas, {0.5f, 0.5f}, {0, 0}, {640, 420});
    prompt.gameObject().AddComponent<ui::Image>();
    handler->_notificationPrompt = prompt.gameObject().AddComponent<ui::CanvasGroup>();
    // The prompt's title, its message and the buttons' labels, each named after its key.
    PromptText(scene, "notifications_title", prompt, {0.5f, 1}, {0, -60}, {560, 60}, 30);
    PromptText(scene, "notifications_message", prompt, {0.5f, 1}, {0, -170}, {560, 130}, 22);
    // The two buttons mirror each other about the prompt's centre: 260 wide at 150 and -150, they
    // stand 40 apart.
    auto& allow = Pressable(scene, "Notifications Allow Button", prompt, BUTTONENUM::NOTIFICATION_ALLOW, {0.5f, 0},
                            {150, 80}, {260, 100});
    // Pressable adds an image to each item, so the result is used without a null check.
    allow.gameObject().GetComponent<ui::Image>()->color = {0.0f, 0.34f, 0.67f, 1};
    // The label lies over the button but is no raycast target, so a press on the text reaches the
    // button.
    PromptText(scene, "notifications_allow", allow, {0.5f, 0.5f}, {0, 0}, {240, 80}, 24)->color = {1, 1, 1, 1};
    auto& later = Pressable(scene, "Notifications Later Button", prompt, BUTTONENUM::NOTIFICATION_LATER, {0.5f, 0},
                            {-150, 80}, {260, 100});
    later.gameObject().GetComponent<ui::Image>()->color = {0.9f, 0.9f, 0.9f, 1};
    PromptText(scene, "notifications_later", later, {0.5f, 0.5f}, {0, 0}, {240, 80}, 24);
    prompt.gameObject().SetActive(false);
}

// Two number fields with their unit labels and the two unit buttons, at the foot of the menu drawer.
void AddHeightPanel(engine::Scene& scene) {
    // The drawer is looked up by name, so renaming it elsewhere drops the panel without an error.
    engine::GameObject* drawer = scene.Find("Menu Drawer");
    if (!drawer) return;
    auto& panel = Item(scene, "Height Panel", drawer->transform(), {0.5f, 0}, {0, 160}, {480, 180});
    auto* menu = panel.gameObject().AddComponent<HamburgerMenu>();
    auto field = [&](const std::string& name, glm::vec2 at) {
        auto& rt = Item(scene, name, panel, {0, 1}, at, {120, 70});
        rt.gameObject().AddComponent<ui::Image>();
        auto* input = rt.gameObject().AddComponent<ui::InputField>();
        engine::Ref<HamburgerMenu> owner = menu;
        // The edited text is ignored and OnChangeHeight, which takes no argument, is told only
        // that an edit ended. The callback holds a Ref and tests it, so nothing is called once the
        // menu is gone.
        input->onEndEdit.Bind(*menu, [owner](const std::string&) {
            if (owner) owner->OnChangeHeight();
        });
        return input;
    };
    auto label = [&](const std::string& name, glm::vec2 at) {
        auto& rt = Item(scene, name, panel, {0, 1}, at, {60, 70});
        return rt.gameObject().AddComponent<ui::Text>();
    };
    auto unit = [&](const std::string& name, glm::vec2 at, bool metric) {
        auto& rt = Item(scene, name, panel, {0, 0}, at, {200, 70});
        auto* image = rt.gameObject().AddComponent<ui::Image>();
        auto* button = rt.gameObject().AddComponent<ui::Button>();
        engine::Ref<HamburgerMenu> owner = menu;
        // `metric` is captured by value because the callback runs long after this lambda has
        // returned.
        button->onClick.Bind(*menu, [owner, metric] {
            if (owner) owner->SetUnits(metric);
        });
        // The menu keeps the image, not the button, since the colour is what shows the chosen
        // unit.
        return image;
    };
    // Fields are 120 wide and labels 60. Taken about their centres they run 10 to 130, 130 to 190,
    // 200 to 320 and 320 to 380, so each label touches its field and the pairs are 10 apart.
    menu->_mInput = field("Height Large Field", {70, -45});
    menu->_mft = label("Height Large Unit", {160, -45});
    menu->_cmInput = field("Height Small Field", {260, -45});
    menu->_cmin = label("Height Small Unit", {350, -45});
    // The panel starts as metric. The labels here and the button colours below are set directly,
    // without SetUnits, and have to agree with each other.
    menu->_mft->text = "m";
    menu->_cmin->text = "cm";
    menu->_metricButton = unit("Metric Button", {120, 45}, true);
    menu->_imperialButton = unit("Imperial Button", {360, 45}, false);
    menu->_metricButton->color = menu->_activeColor;
    menu->_imperialButton->color = menu->_inactiveColor;
}

}  // namespace

void AddEngagement(engine::Scene& scene, engine::Transform& canvas) {
    // The coach marks join the canvas before the prompt, so the prompt is drawn above them.
    AddCoachMarks(scene, canvas);
    AddNotificationPrompt(scene, canvas);
    AddSingleton<ZendeskBehaviour>(scene);
    AddHeightPanel(scene);
}

}  // namespace zelto::app
