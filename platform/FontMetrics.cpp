/*
 * Measures and draws single glyphs of one font face through FreeType. Load opens the library and
 * the face and sets the pixel size before an object exists, so the other methods rely on a usable
 * face. Advance and Render both load into the face's one glyph slot, copy out what they need and
 * keep it per character in mutable maps, so even these const calls change state.
 */
#include "platform/FontMetrics.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <array>
#include <system_error>

namespace platform {

using engine::ErrorKind;
using engine::MakeError;

// Owns both FreeType handles. The face goes before the library it belongs to, and the null checks
// let Load return halfway without leaking.
struct FontMetrics::Face {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    ~Face() {
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }
};

FontMetrics::FontMetrics(std::unique_ptr<Face> face, int pixelSize) : face_(std::move(face)), pixelSize_(pixelSize) {}
FontMetrics::~FontMetrics() = default;

engine::Result<std::shared_ptr<FontMetrics>> FontMetrics::Load(const std::filesystem::path& file, int pixelSize) {
    if (pixelSize <= 0) return MakeError(ErrorKind::Invalid, "font size must be positive");
    auto face = std::make_unique<Face>();
    if (FT_Init_FreeType(&face->library) != 0) return MakeError(ErrorKind::Invalid, "font library unavailable");
    if (FT_New_Face(face->library, file.string().c_str(), 0, &face->face) != 0)
        return MakeError(ErrorKind::Io, "unreadable font " + file.string());
    // A width of 0 makes FreeType use the height for both.
    if (FT_Set_Pixel_Sizes(face->face, 0, static_cast<FT_UInt>(pixelSize)) != 0)
        return MakeError(ErrorKind::Parse, "font " + file.string() + " has no size " + std::to_string(pixelSize));
    return std::shared_ptr<FontMetrics>(new FontMetrics(std::move(face), pixelSize));
}

std::optional<std::filesystem::path> FontMetrics::FindSystemFont(const std::string& fileName) {
    static const std::array<const char*, 3> roots = {"/usr/share/fonts", "/usr/local/share/fonts", "/usr/lib/fonts"};
    std::error_code ec;
    for (const char* root : roots) {
        for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            if (it->path().filename() == fileName) return it->path();
        }
        // A missing or unreadable root ends its loop through ec; clearing it lets the next root be
        // searched.
        ec.clear();
    }
    return std::nullopt;
}

bool FontMetrics::HasGlyph(char32_t c) const {
    return FT_Get_Char_Index(face_->face, c) != 0;
}

int FontMetrics::Advance(char32_t c) const {
    if (auto it = advances_.find(c); it != advances_.end()) return it->second;
    int advance = 0;
    const FT_UInt index = FT_Get_Char_Index(face_->face, c);
    // Index 0 means the font lacks the character, so the advance stays 0. Otherwise 7.5 pixels
    // arrive as 480, and (480 + 32) >> 6 gives 8.
    if (index != 0 && FT_Load_Glyph(face_->face, index, FT_LOAD_DEFAULT) == 0)
        advance = static_cast<int>((face_->face->glyph->advance.x + 32) >> 6);  // 26.6 fixed point, rounded
    // Zeros are kept too, so a missing glyph is looked up only once.
    advances_.emplace(c, advance);
    return advance;
}

}  // namespace platform

namespace platform {

const FontMetrics::Bitmap& FontMetrics::Render(char32_t c) const {
    if (auto it = bitmaps_.find(c); it != bitmaps_.end()) return it->second;
    Bitmap bitmap;
    const FT_UInt index = FT_Get_Char_Index(face_->face, c);
    if (index != 0 && FT_Load_Glyph(face_->face, index, FT_LOAD_RENDER) == 0) {
        const FT_GlyphSlot slot = face_->face->glyph;
        const FT_Bitmap& b = slot->bitmap;
        if (b.pixel_mode == FT_PIXEL_MODE_GRAY && b.width > 0 && b.rows > 0) {
            bitmap.width = static_cast<int>(b.width);
            bitmap.height = static_cast<int>(b.rows);
            bitmap.left = slot->bitmap_left;
            bitmap.top = slot->bitmap_top;
            bitmap.coverage.resize(static_cast<size_t>(bitmap.width) * bitmap.height);
            for (int row = 0; row < bitmap.height; ++row) {
                // pitch is the distance in bytes from one row to the next and can be more than the
                // width, so rows are copied one by one into a packed array.
                const unsigned char* src = b.buffer + static_cast<ptrdiff_t>(row) * b.pitch;
                std::copy_n(src, bitmap.width, &bitmap.coverage[static_cast<size_t>(row) * bitmap.width]);
            }
        }
    }
    // The reference stays valid while this object lives: entries are not erased, and the map's
    // elements don't move when it grows.
    return bitmaps_.emplace(c, std::move(bitmap)).first->second;
}

int FontMetrics::ascender() const {
    return static_cast<int>((face_->face->size->metrics.ascender + 32) >> 6);
}

int FontMetrics::descender() const {
    // Without the rounding term the shift rounds downward, away from the baseline: -210, about
    // -3.3 pixels, gives -4.
    return static_cast<int>(face_->face->size->metrics.descender >> 6);
}

int FontMetrics::lineHeight() const {
    return static_cast<int>((face_->face->size->metrics.height + 32) >> 6);
}

}  // namespace platform
