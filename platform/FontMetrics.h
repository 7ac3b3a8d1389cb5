#pragma once

// Glyph presence and advances of one font file at one pixel size, read with FreeType, for the code that
// breaks lines itself. Nothing else includes FreeType. Main thread only; one object per font and size.

#include "engine/Result.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

namespace platform {

class FontMetrics {
public:
    static engine::Result<std::shared_ptr<FontMetrics>> Load(const std::filesystem::path& file, int pixelSize);
    // A font file of that name in the system font folders, or none.
    static std::optional<std::filesystem::path> FindSystemFont(const std::string& fileName);

    ~FontMetrics();
    FontMetrics(const FontMetrics&) = delete;
    FontMetrics& operator=(const FontMetrics&) = delete;

    int pixelSize() const { return pixelSize_; }
    bool HasGlyph(char32_t c) const;
    // The horizontal advance in whole pixels; 0 for a missing glyph.
    int Advance(char32_t c) const;

private:
    struct Face;
    FontMetrics(std::unique_ptr<Face> face, int pixelSize);

    std::unique_ptr<Face> face_;
    int pixelSize_;
    mutable std::unordered_map<char32_t, int> advances_;
};

}  // namespace platform
