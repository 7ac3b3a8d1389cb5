#pragma once

// The privacy-policy page: the market's downloaded "pp.html" shown full screen in a web view over the
// app. For consent its bottom button accepts, and the page's "accept" message carries the onboarding
// chat on; from the settings screen it is read only. The page's "back" message, the web view's close
// request and the back key hide it. Page messages count only while the local page is the one shown;
// links it follows open in the system browser. Scene singleton; main thread.

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/GameObject.h"
#include "engine/Routine.h"

#include <string>

namespace ui {
class WebView;
}

namespace zelto {

class AnimationAndSound;
class OnRTUpdate;

class PrivacyPolicy : public engine::Behaviour {
    ENGINE_COMPONENT(PrivacyPolicy)

public:
    static inline PrivacyPolicy* Instance = nullptr;
    // Raised whenever HidePrivacyPolicy hides the page.
    static inline engine::Event<void()> OnClosePP;

    // Scene settings.
    engine::Ref<OnRTUpdate> _ppViewport;
    engine::Ref<engine::GameObject> _baseLoader;
    engine::Ref<AnimationAndSound> _animate;

    // State.
    engine::Ref<ui::WebView> _webView;
    bool IsShowing = false;
    bool IsShown = false;  // set at the first show, never cleared
    bool isFromSettings = false;
    bool downloaded = false;
    bool _canClick = true;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    std::function<void()> ResolveMethod(std::string_view name) override;

    void ShowPrivacyPolicy(bool fromSettings);
    // Hides the page, raises OnClosePP and deactivates it 2 s later.
    void HidePrivacyPolicy();
    // The local file address the page is loaded from, empty before a page path arrived.
    const std::string& PageUrl() const { return pageUrl_; }

private:
    void CreateWebView();
    void OnPagePath(const std::string& path);
    void OnPageFinished(const std::string& url);
    void OnMessage(const std::string& path);
    void HideBottomButton();
    void EnableClick() { _canClick = true; }
    void Deactivate();
    void ShowLoader(bool on);
    void AnimateOut();
    // The panel's text is laid out anew over three frames once the page shows.
    engine::Routine LayoutRefresh();

    std::string pageUrl_;
    engine::Connection secondPart_, pageFinished_, message_;
};

}  // namespace zelto
