#pragma once

// Readies one material of a built model for the room's light: the app's shader variant of its family,
// the feature floats from its keywords, and the reflection map. The model preparation of the placement
// and the environment controller's per-object refresh share it and differ in the switches below.
// Main thread.

#include "engine/Mesh.h"
#include "engine/Texture2D.h"

#include <memory>
#include <string_view>

namespace zelto {

inline constexpr std::string_view kShadowShader = "Dravlo/MobilePB/ShadowEx";

struct MaterialPreparation {
    bool overrideShader = true;
    // The family comes from a "SHADER_" keyword when the material has one.
    bool familyFromKeyword = true;
    // "_ALBEDO_MAPPED" from the albedo map, and the shadow shader for shadow materials.
    bool albedoAndShadow = true;
    // The map goes only to materials that declare "_RSRM"; otherwise to every material.
    bool rsrmWhereDeclared = true;
    std::shared_ptr<engine::Texture2D> rsrm;
};

void PrepareMaterial(engine::Material& material, const MaterialPreparation& how);

}  // namespace zelto
