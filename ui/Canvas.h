#pragma once

// A canvas drawn over the whole screen. A root canvas places its rect transform over the screen in
// pixels, divided by its scale factor, so its items are laid out in canvas units; among root canvases the
// higher sorting order is on top, and within one canvas what comes later in the hierarchy is. A disabled
// canvas shows nothing and catches no touch.

#include "engine/Component.h"
#include "engine/Scene.h"

#include <glm/glm.hpp>

namespace ui {

class Canvas final : public engine::Behaviour {
    ENGINE_COMPONENT(Canvas)

public:
    enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };

    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;  // stored; layout treats every root as overlay
    int sortingOrder = 0;
    float scaleFactor = 1;

    bool isRootCanvas() const;
    // The outermost canvas this one is part of.
    Canvas* rootCanvas();
    // The root canvas's size in canvas units.
    glm::vec2 size() const;
    // Puts a root canvas's transform over the screen; called before any layout is read.
    void SyncToScreen();
    // Lays out now whatever would be laid out before the frame is drawn.
    static void ForceUpdateCanvases();
    // The object's canvas, found by its class name (the class is final): asked for along every hit test.
    static Canvas* Of(const engine::GameObject& go);
};

}  // namespace ui
