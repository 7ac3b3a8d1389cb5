#pragma once

// A raw image that shows its texture while enabled and nothing otherwise. StartWebcam is the hub's
// tracking-reset hook and waits without changing anything. Main thread only.

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/Texture2D.h"
#include "ui/RawImage.h"

#include <memory>

namespace zelto {

class ArRoomBehaviour : public engine::Behaviour {
    ENGINE_COMPONENT(ArRoomBehaviour)

public:
    engine::Ref<ui::RawImage> _webcam;
    std::shared_ptr<engine::Texture2D> _texture;

    void OnEnable() override;
    void OnDisable() override;
    engine::Routine StartWebcam();
};

}  // namespace zelto
