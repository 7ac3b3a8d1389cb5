#pragma once

// The splash picture: the logo, the loading percentage and, when loading fails, an error text. It follows
// the load's progress, and at 100 % fades the logo and then the whole splash out; as the splash starts to
// fade it hands over to the onboarding chat. Scene singleton; main thread.

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/Routine.h"

#include <string>

namespace ui {
class Image;
class Text;
}  // namespace ui

namespace zelto {

class ChatController;

class SplashLogoBehaviour : public engine::Behaviour {
    ENGINE_COMPONENT(SplashLogoBehaviour)

public:
    static inline SplashLogoBehaviour* instance = nullptr;

    // Scene settings.
    engine::Ref<ChatController> _chatController;
    engine::Ref<ui::Image> logo;
    engine::Ref<ui::Image> progressBar;
    engine::Ref<ui::Text> progressInPercentages;
    engine::Ref<ui::Text> errorMsg;
    engine::Ref<ui::Text> maintenanceMsg;
    engine::Ref<engine::GameObject> _reportBugButton;
    float fadeInLogoDelayTime = 1;
    float logoFadeOutTime = 0.5f;
    float logoFadeInTime = 0.5f;
    float screenFadeTime = 1;
    float loadingBarTime = 2;

    // State.
    int percentagesLoaded = 0;
    bool filled = false;
    bool fadeInCompleted = false;
    bool fadeOutStarted = false;
    bool ShowGetInTouch = true;
    int retryCount = 1;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // The load's progress, 0 to 1, or negative for a failure.
    void FillBar(float to);
    void ShowErrorMsg(const std::string& key);
    // The start-up load's maintenance notice.
    void ShowMaintenanceText(const std::string& text);

private:
    void UpdatePercentage(float value);
    void SetAlphas(float alpha);
    engine::Routine FadeOutLogo(float wait);
    void FadeOutScreen();
    void HandOverToChat();

    engine::Connection progress_;
};

}  // namespace zelto
