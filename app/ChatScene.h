#pragma once

// The chat layer of the scene "AR": a full-screen touch catcher that is also the tap button, the popup
// list at the top, the three bubble pictures and the popup bubble template that bubbles are copied from.

#include "engine/Scene.h"

namespace zelto {
class ChatController;
}

namespace zelto::app {

// Under `parent` (a canvas item; the scene root when none).
ChatController& AddChatLayer(engine::Scene& scene, engine::Transform* parent);

}  // namespace zelto::app
