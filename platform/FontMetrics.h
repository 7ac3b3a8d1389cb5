#pragma once

// Glyph presence, advances and coverage bitmaps of one font file at one pixel size, read with FreeType,
// for the code that breaks lines itself and for drawing texts into pictures of the screen. Nothing else
// includes FreeType. Main thread only; one object per font and size.

#include "engine/Result.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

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

    // A glyph's 8-bit coverage, `left` and `top` from the pen position on the baseline (top upward).
    struct Bitmap {
        int width = 0, height = 0, left = 0, top = 0;
        std::vector<uint8_t> coverage;  // rows top first
    };
    // Empty for a missing glyph or a blank one.
    const Bitmap& Render(char32_t c) const;
    // Above and below the baseline, and from one baseline to the next, in whole pixels.
    int ascender() const;
    int descender() const;  // negative below the baseline
    int lineHeight() const;

private:
    struct Face;
    FontMetrics(std::unique_ptr<Face> face, int pixelSize);

    std::unique_ptr<Face> face_;
    int pixelSize_;
    mutable std::unordered_map<char32_t, int> advances_;
    mutable std::unordered_map<char32_t, Bitmap> bitmaps_;
};

}  // namespace platform
