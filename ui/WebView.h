#pragma once

// An embedded web view drawn by the platform over the app. Headless: the page it shows and the screen
// frame it occupies, which the app fits to a canvas.

#include "engine/Component.h"
#include "ui/RectTransform.h"

#include <string>

namespace ui {

class WebView : public engine::Behaviour {
    ENGINE_COMPONENT(WebView)

public:
    std::string url;
    Rect frame;  // screen pixels

    // The view takes the screen rectangle of the canvas item.
    void FitFrameTo(const RectTransform& canvas) { frame = canvas.GetScreenRect(); }
};

}  // namespace ui
