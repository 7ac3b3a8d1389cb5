#pragma once

// The 32 render and physics layers by name. Layers 0 to 5 carry the engine's built-in names; the scene's
// own layers get theirs when the app assembles the scene. Main thread.

#include <initializer_list>
#include <string>
#include <string_view>

namespace engine {

class LayerMask {
public:
    static constexpr int kLayerCount = 32;

    // The layer of that name, or -1.
    static int NameToLayer(std::string_view name);
    // The name of the layer, "" for an unnamed or out-of-range one.
    static std::string LayerToName(int layer);
    // A mask with the bit of every named layer; unknown names add nothing.
    static int GetMask(std::initializer_list<std::string_view> names);
    // Names a layer of the scene (8..31); built-in layers and indexes out of range are refused.
    static bool SetLayerName(int layer, std::string name);
    // Back to the built-in names only.
    static void ResetNames();
};

}  // namespace engine
