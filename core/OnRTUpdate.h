#pragma once

// While the privacy-policy page is shown in a web view, keeps its parent canvas drawn as a screen
// overlay and the web view's frame fitted to that canvas. Main thread only.

#include "engine/Component.h"
#include "engine/Object.h"
#include "ui/Canvas.h"
#include "ui/WebView.h"

namespace zelto {

class UIController;

class OnRTUpdate : public engine::Behaviour {
    ENGINE_COMPONENT(OnRTUpdate)

public:
    engine::Ref<ui::WebView> webView;
    engine::Ref<ui::Canvas> _canvas;
    bool once = true;
    engine::Ref<UIController> ui;

    void Start() override;
    void Update() override;
};

}  // namespace zelto
