/*
 * Start looks up the canvas above this object, and Update acts only while the policy page is shown
 * and the UI controller, canvas and web view are all set.
 */
#include "core/OnRTUpdate.h"

#include "core/UIController.h"
#include "engagement/PrivacyPolicy.h"
#include "engine/Transform.h"
#include "ui/RectTransform.h"

namespace zelto {

void OnRTUpdate::Start() {
    ui = UIController::instance;
    if (once) {
        once = false;
        // Replaces a canvas wired in the scene whenever there is a parent to search from.
        if (auto* parent = transform().parent()) _canvas = parent->gameObject().GetComponentInParent<ui::Canvas>();
    }
}

void OnRTUpdate::Update() {
    if (!ui || !_canvas) return;
    if (!PrivacyPolicy::Instance || !PrivacyPolicy::Instance->IsShown || !webView) return;
    _canvas->renderMode = ui::Canvas::RenderMode::ScreenSpaceOverlay;
    if (auto* rect = dynamic_cast<ui::RectTransform*>(&_canvas->transform())) webView->FitFrameTo(*rect);
}

}  // namespace zelto
