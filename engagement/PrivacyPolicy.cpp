/*
 * Shows a downloaded local page in a web view and turns the page's messages into closing or
 * consent. ShowPrivacyPolicy activates the panel, makes sure the web view exists and asks for the
 * page; OnPagePath then loads it, and OnPageFinished sets up its bottom button. Closing is in two
 * steps: IsShowing drops and the panel animates out, and Deactivate switches it off 2 s later.
 * IsShowing and pageUrl_ are the shared state that the delayed calls and web view callbacks check.
 */
#include "engagement/PrivacyPolicy.h"

#include "catalogue/ApiV2.h"
#include "catalogue/LanguageController.h"
#include "catalogue/WebAPI.h"
#include "core/AnimationAndSound.h"
#include "core/Debug.h"
#include "core/OnRTUpdate.h"
#include "engagement/ChatController.h"
#include "engine/Application.h"
#include "engine/Scene.h"
#include "platform/SystemBrowser.h"
#include "ui/Canvas.h"
#include "ui/LayoutGroup.h"
#include "ui/ScrollRect.h"
#include "ui/WebView.h"

namespace zelto {
namespace {

// The text as a script string literal.
std::string ScriptString(const std::string& text) {
    // Puts a backslash before quotes and backslashes, so a label such as Say "ok" becomes "Say
    // \"ok\"" and does not end the literal early.
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

}  // namespace

void PrivacyPolicy::Awake() {
    ShowLoader(false);
    // A second component returns here without subscribing, so the background fetch is not started
    // twice.
    if (Instance && Instance != this) {
        Debug::LogError()("Only one instance of this class is allowed.");
        return;
    }
    Instance = this;
    // The page is fetched in the background after every catalogue load.
    engine::Ref<PrivacyPolicy> self = this;
    secondPart_ = ApiV2::OnFinishedSecondPart.Subscribe([self] {
        auto& api = WebAPI::Instance().api;
        if (!self || !api) return;
        // This fetch only notes that the page is there; loading it into the view is left to
        // ShowPrivacyPolicy.
        api->DownloadPP([self](const std::string&) {
            if (self) self->downloaded = true;
        });
    });
}

void PrivacyPolicy::Start() {
    // The view is built a second after the start, unless ShowPrivacyPolicy needs it sooner.
    Invoke("CreateWebView", 1);
}

void PrivacyPolicy::OnDestroy() {
    if (Instance == this) Instance = nullptr;
}

// Holds the names this class passes to Invoke; a method called by name has to be listed here.
std::function<void()> PrivacyPolicy::ResolveMethod(std::string_view name) {
    static const engine::MethodTable<PrivacyPolicy> table{{"Deactivate", &PrivacyPolicy::Deactivate},
                                                          {"CreateWebView", &PrivacyPolicy::CreateWebView},
                                                          {"HideBottomButton", &PrivacyPolicy::HideBottomButton},
                                                          {"EnableClick", &PrivacyPolicy::EnableClick}};
    return table.Bind(this, name);
}

void PrivacyPolicy::ShowLoader(bool on) {
    if (_baseLoader) _baseLoader->SetActive(on);
}

void PrivacyPolicy::CreateWebView() {
    // Both the timer from Start and each show come here, and whichever is first builds the view.
    if (_webView) return;
    auto& go = gameObject().scene().CreateGameObject("WebView");
    auto* view = go.AddComponent<ui::WebView>();
    view->toolbar = view->horizontalScrollBar = view->wideViewPort = false;
    view->backButton = view->zoom = false;
    view->backgroundColor = {1, 1, 1, 1};
    view->frame = {0, 0, static_cast<float>(engine::Screen::width), static_cast<float>(engine::Screen::height)};
    if (_ppViewport) _ppViewport->webView = view;
    engine::Ref<PrivacyPolicy> self = this;
    view->OnShouldClose = [self] {
        if (self) self->HidePrivacyPolicy();
        // Returning false keeps the view from closing by itself; HidePrivacyPolicy animates it out
        // instead, and the same view serves the next show.
        return false;
    };
    // Only the local page may be shown here; any other address goes to the system browser.
    view->OnShouldStartLoad = [self](const std::string& url) {
        // The match is exact, so pageUrl_ has to be set before Load is called, or the policy
        // itself would be sent to the browser.
        if (self && url == self->pageUrl_) return true;
        platform::SystemBrowser::Instance().OpenURL(url);
        return false;
    };
    pageFinished_ = view->OnPageFinished.Subscribe([self](const std::string& url) {
        if (self) self->OnPageFinished(url);
    });
    message_ = view->OnMessageReceived.Subscribe([self](const std::string& path) {
        if (self) self->OnMessage(path);
    });
    _webView = view;
    // Built ahead of use, the panel goes inactive until it is shown.
    if (!IsShowing) gameObject().SetActive(false);
}

void PrivacyPolicy::ShowPrivacyPolicy(bool fromSettings) {
    IsShown = true;
    // Has to be set before CreateWebView, which deactivates the panel when it is false.
    IsShowing = true;
    isFromSettings = fromSettings;
    if (!downloaded) ShowLoader(true);
    gameObject().SetActive(true);
    CreateWebView();
    auto& api = WebAPI::Instance().api;
    if (api) {
        engine::Ref<PrivacyPolicy> self = this;
        api->DownloadPP([self](const std::string& path) {
            if (self) self->OnPagePath(path);
        });
    }
    // DownloadPP may already have called back, so the loader is set from the present value of
    // downloaded and not simply left on.
    ShowLoader(!downloaded);
    StartCoroutine(LayoutRefresh());
    if (_animate) _animate->AnimateIn();
}

engine::Routine PrivacyPolicy::LayoutRefresh() {
    co_await engine::WaitForEndOfFrame();
    ui::Canvas::ForceUpdateCanvases();
    engine::Ref<ui::ContentSizeFitter> fitter = GetComponentInChildren<ui::ContentSizeFitter>();
    // Taking the fitter off its preferred size for a frame and putting it back makes it measure
    // the text again; the scroll position is written back in between.
    if (fitter) fitter->verticalFit = ui::ContentSizeFitter::FitMode::Unconstrained;
    co_await engine::WaitForEndOfFrame();
    if (auto* scroll = GetComponentInChildren<ui::ScrollRect>())
        scroll->SetNormalizedPosition({scroll->horizontalNormalizedPosition, scroll->verticalNormalizedPosition});
    co_await engine::WaitForEndOfFrame();
    if (fitter) fitter->verticalFit = ui::ContentSizeFitter::FitMode::PreferredSize;
}

void PrivacyPolicy::OnPagePath(const std::string& path) {
    downloaded = true;
    ShowLoader(false);
    Debug::LogWarning()("PP Url: " + path);
    // Arms the message latch for this show, as the accept of an earlier one leaves it off.
    _canClick = true;
    // Recorded even without a web view, and ahead of Load, whose address check compares against
    // it.
    pageUrl_ = "file://" + path;
    if (!_webView) return;
    _webView->Load(pageUrl_);
    _webView->Show();
    if (isFromSettings) Invoke("HideBottomButton", 1);
}

void PrivacyPolicy::HideBottomButton() {
    if (_webView) _webView->EvaluateJavaScript("document.getElementById('buttonBottom').style.display = 'none';");
}

void PrivacyPolicy::OnPageFinished(const std::string&) {
    if (!_webView) return;
    auto* languages = LanguageController::Instance();
    std::string label = languages ? languages->GetTranslation("privacy_policy_accept") : "privacy_policy_accept";
    // The page's own script functions take the label: from the settings the button is disabled,
    // for consent it is enabled.
    _webView->EvaluateJavaScript(std::string(isFromSettings ? "DisableBottomButton" : "EnableBottomButton") + "(" +
                                 ScriptString(label) + ");");
}

void PrivacyPolicy::OnMessage(const std::string& path) {
    // A page other than the downloaded policy has no say over the consent.
    if (!_webView || pageUrl_.empty() || _webView->url != pageUrl_) {
        Debug::LogWarning()("A page message from a page other than the privacy policy is ignored.");
        return;
    }
    if (!_canClick) return;
    // Closes the latch at the first message, so a double tap on accept does not carry the chat on
    // twice. After "back" it opens again in 5 s, or sooner when a new show delivers its page path.
    _canClick = false;
    Debug::Log()("== Message received: " + path);
    if (path.find("back") != std::string::npos) {
        HidePrivacyPolicy();
        Invoke("EnableClick", 5);
    }
    if (path.find("accept") != std::string::npos) {
        ShowLoader(false);
        AnimateOut();
        // Cleared here because accepting does not go through HidePrivacyPolicy: OnClosePP is not
        // raised, but Deactivate still needs the flag down.
        IsShowing = false;
        if (auto* chat = ChatController::instance) chat->ContinueChatAfterPolicyAccepted();
        Invoke("Deactivate", 2);
    }
}

void PrivacyPolicy::AnimateOut() {
    if (_animate) _animate->AnimateOut();
}

void PrivacyPolicy::HidePrivacyPolicy() {
    IsShowing = false;
    ShowLoader(false);
    AnimateOut();
    OnClosePP.Raise();
    // The 2 s leave the panel active while it animates out.
    Invoke("Deactivate", 2);
}

void PrivacyPolicy::Deactivate() {
    // With a hide at 0 s and a new show at 1 s, the call due at 2 s finds IsShowing true and
    // leaves the page up.
    if (IsShowing) return;  // shown again meanwhile
    if (_webView) _webView->Hide();
    gameObject().SetActive(false);
}

}  // namespace zelto
