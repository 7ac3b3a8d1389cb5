#pragma once

// Keeps its object parallel to the screen by facing the AR camera every frame (turned round with
// `flip`). With `alwaysOnTop` its material is drawn after everything else. Main thread only.

#include "engine/Camera.h"
#include "engine/Component.h"
#include "engine/Object.h"

namespace zelto {

class Billboard : public engine::Behaviour {
    ENGINE_COMPONENT(Billboard)

public:
    static constexpr int kOverlayQueue = 4000;

    bool alwaysOnTop = false;
    bool flip = false;
    // The draw-order value asked of the renderer's material; -1 leaves the material's own.
    int renderQueue = -1;

    void Start() override;
    void Update() override;

private:
    engine::Ref<engine::Camera> camera_;
};

}  // namespace zelto
