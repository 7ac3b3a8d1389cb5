#pragma once

// Loading a scene by name, as a boot scene hands over to the main one. Programs register a builder per
// scene name; LoadScene replaces the running scene with the built one at the next drain of the main
// thread's queue, never in the middle of the frame's walk over the old scene. Main thread only.

#include "engine/Engine.h"

#include <functional>
#include <string>
#include <string_view>

namespace engine {

class SceneManager {
public:
    // Builds the scene in the engine (NewScene, objects, LoadScene).
    using Builder = std::function<void(Engine&)>;

    static void RegisterScene(std::string name, Builder builder);
    static void UnregisterScene(std::string_view name);
    static bool HasScene(std::string_view name);
    // Queues the replacement; an unknown name logs an error and leaves the scene as it is.
    static void LoadScene(std::string name);
};

}  // namespace engine
