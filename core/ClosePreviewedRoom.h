#pragma once

// The close action of a saved room's preview in the gallery, bound to its button in the scene.

#include "engine/Component.h"

namespace zelto {

class ClosePreviewedRoom : public engine::Behaviour {
    ENGINE_COMPONENT(ClosePreviewedRoom)

public:
    // The room controller forgets the room previewed in the gallery.
    void ClearCurrentlyPreviewedRoom();
};

}  // namespace zelto
