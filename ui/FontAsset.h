#pragma once

// A font of the rich-text renderer, with the fonts tried after it for characters it lacks. First form:
// its name and fallback list, which the start-up load rewrites for a market's character set.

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
};

}  // namespace ui
