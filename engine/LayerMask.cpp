/*
 * Keeps one static table of layer names, indexed by layer number, and answers name and mask
 * queries by searching it in order. SetLayerName changes the user layers, and a registered static
 * reset restores the built-in table.
 */
#include "engine/LayerMask.h"

#include "engine/StaticResets.h"

#include <array>

namespace engine {
namespace {

constexpr int kFirstUserLayer = 8;

std::array<std::string, LayerMask::kLayerCount> BuiltIn() {
    // Layers 3, 6 and 7 stay unnamed, and SetLayerName refuses them too.
    std::array<std::string, LayerMask::kLayerCount> names;
    names[0] = "Default";
    names[1] = "TransparentFX";
    names[2] = "Ignore Raycast";
    names[4] = "Water";
    names[5] = "UI";
    return names;
}

std::array<std::string, LayerMask::kLayerCount>& Names() {
    static auto names = BuiltIn();
    return names;
}

}  // namespace

int LayerMask::NameToLayer(std::string_view name) {
    // Without this, an empty name would match the first unnamed layer, 3.
    if (name.empty()) return -1;
    for (int i = 0; i < kLayerCount; ++i)
        if (Names()[i] == name) return i;
    return -1;
}

std::string LayerMask::LayerToName(int layer) {
    return layer >= 0 && layer < kLayerCount ? Names()[layer] : std::string();
}

int LayerMask::GetMask(std::initializer_list<std::string_view> names) {
    // Unsigned so that bit 31 can be shifted in; the returned int is then negative. "Default" and
    // "UI" give 1 | 32 = 33.
    unsigned mask = 0;
    for (auto name : names)
        if (int layer = NameToLayer(name); layer >= 0) mask |= 1u << layer;
    return static_cast<int>(mask);
}

bool LayerMask::SetLayerName(int layer, std::string name) {
    if (layer < kFirstUserLayer || layer >= kLayerCount) return false;
    Names()[layer] = std::move(name);
    return true;
}

void LayerMask::ResetNames() {
    Names() = BuiltIn();
}

// Layer names belong to the scene's project, not to a process.
[[maybe_unused]] const bool kStaticsReset = StaticResets::Add([] { LayerMask::ResetNames(); });

}  // namespace engine
