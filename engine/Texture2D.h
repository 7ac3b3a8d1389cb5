#pragma once

// A picture in memory: width, height and RGBA8 pixels, top row first as image files hold them. Decodes
// JPEG and PNG (the format is told by the data, not by a name) and encodes both. Plain data: one thread
// at a time.

#include "engine/Result.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace engine {

struct Color32 {
    uint8_t r = 0, g = 0, b = 0, a = 255;
    bool operator==(const Color32&) const = default;
};

class Texture2D {
public:
    // Decoding refuses pictures above this many pixels, whatever a hostile header claims.
    static constexpr int64_t kMaxPixels = int64_t{64} << 20;

    Texture2D() = default;
    Texture2D(int width, int height);  // transparent black

    int width() const { return width_; }
    int height() const { return height_; }
    const std::vector<uint8_t>& pixels() const { return pixels_; }
    std::vector<uint8_t>& pixels() { return pixels_; }
    std::string name;

    // Out-of-range coordinates read transparent black and write nothing.
    Color32 GetPixel(int x, int y) const;
    void SetPixel(int x, int y, Color32 color);
    void Fill(Color32 color);
    void Resize(int width, int height);  // contents are cleared

    // Replaces size and contents with the decoded picture; on failure the texture is left as it was.
    Result<void> LoadImage(std::span<const uint8_t> bytes);
    Result<std::vector<uint8_t>> EncodeToJPG(int quality = 75) const;
    Result<std::vector<uint8_t>> EncodeToPNG() const;

    // A box-filtered copy at another size (each target pixel averages the source pixels it covers).
    Texture2D Scaled(int width, int height) const;
    // Copies the rectangle (x, y, width, height) of RenderTexture::active to (destX, destY) here; both in
    // pixels from the bottom-left corner, as render targets are read. Parts outside either are skipped.
    Result<void> ReadPixels(int x, int y, int width, int height, int destX = 0, int destY = 0);

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<uint8_t> pixels_;
};

}  // namespace engine
