#pragma once

// Thin wrappers over the engine's touches and keys, so screens read input one way. Main thread only.

#include "engine/Input.h"

#include <vector>

namespace zelto {

class InputHelper {
public:
    static std::vector<engine::Touch> GetTouches() { return engine::Input::touches(); }
    // Touch v, or a touch with every field zero when there is no such touch.
    static engine::Touch GetTouch(int v);
    static int touchCount() { return engine::Input::touchCount(); }
    static bool GetKey(int key) { return engine::Input::GetKey(static_cast<engine::KeyCode>(key)); }
};

}  // namespace zelto
