#pragma once

// The push-notification opt-in: the third tap of the add button in a run (outside a shared room) brings
// up a prompt with allow and later. Allow starts the push SDK, now and at every later start; later stores
// the refusal; once either answer is stored ("notifications" 1 or 0) the prompt never comes back. The SDK
// gets the push service's application id (the deployment setting "pushappid") and the locale as a tag.
// Opened notifications reach an empty handler: the notification actions are written but never hooked up.
// Scene singleton, main thread.

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Tween.h"

#include <string>

namespace ui {
class CanvasGroup;
}

namespace zelto {

class NotificationHandler : public engine::Behaviour {
    ENGINE_COMPONENT(NotificationHandler)

public:
    static inline NotificationHandler* instance = nullptr;
    static constexpr const char* kStoredAnswer = "notifications";

    // Scene settings.
    int _minTriggerCount = 3;
    engine::Ref<ui::CanvasGroup> _notificationPrompt, _blur;
    float _standartDelay = 3;

    int _clickCount = 0;
    bool _askedToShow = false;
    bool PushStarted = false;
    // Inputs of the notification actions; nothing sets them.
    std::string globalId, highlightTitle;
    bool goingToHighlights = false;

    void Awake() override;
    void OnDestroy() override;
    std::function<void()> ResolveMethod(std::string_view name) override;

    void PlusButtonClicked();
    void PushStartInit();
    void ShowNotificationsUI();
    void HideNotificationsUI();
    void AskForNativePermissions();
    void ShowLaterNotificationsUI();
    void HandleNotificationOpened(const std::string& result);

    // Written for LiveView's notification check; never added to it.
    void SwitchToVSView();
    void SwitchToMyFavoritesView();
    void PlaceARProduct();
    void OpenProduct();
    void OpenHighlight();
    void SwitchToProdView();

private:
    void Fade(const engine::Ref<ui::CanvasGroup>& group, float from, float to, bool deactivateAtEnd,
              engine::Tween& tween);
    void SwitchMain(const std::string& view);
    std::string FindProductKey() const;
    void SwitchToVSViewNow() { SwitchMain("VisualSearchView"); }
    void SwitchToMyFavoritesViewNow() { SwitchMain("MyFavoritesView"); }
    void PlaceARProductNow();
    void OpenProductNow();

    engine::Tween promptFade_, blurFade_;
};

}  // namespace zelto
