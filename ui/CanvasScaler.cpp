/*
 * Fits the Canvas on the same object to the current screen size.
 */
#include "ui/CanvasScaler.h"

#include "engine/Application.h"
#include "engine/GameObject.h"
#include "ui/Canvas.h"

#include <cmath>

namespace ui {

float CanvasScaler::ScaleFactor() const {
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1;
    float w = std::log2(engine::Screen::width / referenceResolution.x);
    float h = std::log2(engine::Screen::height / referenceResolution.y);
    // A 1500 x 1334 screen against 750 x 1334 gives w = 1, h = 0; match 0.5 scales by about 1.41.
    return std::pow(2.f, w + (h - w) * matchWidthOrHeight);
}

void CanvasScaler::Apply() {
    auto* canvas = gameObject().GetComponent<Canvas>();
    if (!canvas) return;
    canvas->scaleFactor = ScaleFactor();
    canvas->SyncToScreen();
}

}  // namespace ui
