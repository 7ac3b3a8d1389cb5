#pragma once

// The boot scene's one component: forces portrait, shows the stand-in canvas, and after two frames of
// settling loads the main scene "AR" in place of the boot scene. Main thread only.

#include "engine/Component.h"
#include "engine/Object.h"
#include "ui/CanvasScaler.h"

namespace zelto {

class BootRotation : public engine::Behaviour {
    ENGINE_COMPONENT(BootRotation)

public:
    static constexpr const char* kMainScene = "AR";

    engine::Ref<ui::CanvasScaler> fakeCanvas;
    int isLoaded = 2;  // frames left before loading

    void OnEnable() override;
    void LateUpdate() override;

private:
    bool requested_ = false;
};

}  // namespace zelto
