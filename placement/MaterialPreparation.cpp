/*
 * Moves a material to the "_h" variant of its shader family, turns its enabled keywords into float
 * properties and hands it the reflection map, with the switches of MaterialPreparation choosing
 * the steps.
 */
#include "placement/MaterialPreparation.h"

#include "engine/Shader.h"
#include "placement/EnvironmentController.h"

#include <string>

namespace zelto {

void PrepareMaterial(engine::Material& material, const MaterialPreparation& how) {
    if (how.overrideShader) {
        // The current shader name is the fallback family; the first keyword with the prefix
        // replaces it.
        std::string family = material.shader;
        if (how.familyFromKeyword) {
            for (const std::string& keyword : material.shaderKeywords)
                if (keyword.starts_with(EnvironmentController::kShaderFamilyPrefix)) {
                    family = keyword.substr(EnvironmentController::kShaderFamilyPrefix.size());
                    break;
                }
        }
        // Without a variant of the family the material keeps the shader of its current name.
        if (auto variant = engine::Shader::Find(family + "_h")) material.shader = variant->name();
        for (const auto& [keyword, property] : EnvironmentController::KeywordProperties())
            if (material.IsKeywordEnabled(keyword)) material.SetFloat(property, 1);
        for (std::string_view property : EnvironmentController::AlwaysOnProperties()) material.SetFloat(property, 1);
        if (how.albedoAndShadow) {
            // A material without the property and one with an empty map both count as unmapped.
            const bool mapped = material.HasProperty("_AlbedoMap") && material.GetTexture("_AlbedoMap");
            material.SetFloat("_ALBEDO_MAPPED", mapped ? 1.f : 0.f);
            if (material.HasProperty("_AlphaMult") && !material.HasProperty("_AlphaThreshold"))
                material.shader = std::string(kShadowShader);
        }
    }
    // Stands outside the override block, so a material that keeps its shader gets the map too.
    if (!how.rsrmWhereDeclared || material.HasProperty("_RSRM")) material.SetTexture("_RSRM", how.rsrm);
}

}  // namespace zelto
