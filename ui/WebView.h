#pragma once

// An embedded web view drawn by the platform over the app. Headless: it keeps the page it shows, the
// screen frame it occupies (which the app fits to a canvas), whether it is shown, and a record of every
// page loaded and every script evaluated. It cannot run a page's scripts; what a page would send back
// (a message with a path, a link it follows, its close request) comes in through the "from the page"
// calls, which a test or the simulation makes. Main thread.

#include "engine/Component.h"
#include "engine/Event.h"
#include "ui/RectTransform.h"

#include <glm/glm.hpp>

#include <functional>
#include <string>
#include <vector>

namespace ui {

class WebView : public engine::Behaviour {
    ENGINE_COMPONENT(WebView)

public:
    std::string url;
    Rect frame;  // screen pixels
    bool shown = false;
    bool toolbar = true, horizontalScrollBar = true, wideViewPort = true, backButton = true, zoom = true;
    glm::vec4 backgroundColor{1, 1, 1, 1};

    std::vector<std::string> loaded;     // every address loaded, in order
    std::vector<std::string> evaluated;  // every script evaluated, in order

    // After every page load, with its address.
    engine::Event<void(const std::string&)> OnPageFinished;
    // A message from the page, with its path.
    engine::Event<void(const std::string&)> OnMessageReceived;
    // Asked before the page follows a link; false keeps the current page.
    std::function<bool(const std::string&)> OnShouldStartLoad;
    // The view's own close request; false keeps it open.
    std::function<bool()> OnShouldClose;

    // Every load, script and message of any web view, for the program's trace: (what, detail).
    static inline engine::Event<void(const std::string&, const std::string&)> OnActivity;

    // The view takes the screen rectangle of the canvas item.
    void FitFrameTo(const RectTransform& canvas) { frame = canvas.GetScreenRect(); }

    void Load(const std::string& address) {
        url = address;
        loaded.push_back(address);
        OnActivity.Raise("load", address);
        OnPageFinished.Raise(address);
    }
    void EvaluateJavaScript(const std::string& script) {
        evaluated.push_back(script);
        OnActivity.Raise("script", script);
    }
    void Show() { shown = true; }
    void Hide() { shown = false; }

    // ---- From the page ----
    void SendPageMessage(const std::string& path) {
        OnActivity.Raise("message", path);
        OnMessageReceived.Raise(path);
    }
    void FollowLink(const std::string& address) {
        if (OnShouldStartLoad && !OnShouldStartLoad(address)) return;
        Load(address);
    }
    void RequestClose() {
        if (!OnShouldClose || OnShouldClose()) Hide();
    }
};

}  // namespace ui
