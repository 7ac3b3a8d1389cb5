#pragma once

// A font of the rich-text renderer, with the fonts tried after it for characters it lacks. First form:
// its name and fallback list, which the start-up load rewrites for a market's character set.

#include "engine/Mesh.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace ui {

class FontAsset {
public:
    FontAsset() = default;
    explicit FontAsset(std::string name) : name(std::move(name)) {}

    std::string name;
    std::vector<std::shared_ptr<FontAsset>> fallbackFontAssetTable;
    // Face metrics in the font's own units, and the material its labels are drawn with (shared by them).
    float pointSize = 0;
    float lineHeight = 0;
    std::shared_ptr<engine::Material> material;
};

}  // namespace ui
