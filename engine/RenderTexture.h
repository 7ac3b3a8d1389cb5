#pragma once

// An off-screen colour target with a depth buffer, drawn into by the software rasteriser and read back
// with Texture2D::ReadPixels. Pixels are addressed as in its colour texture: top row first. Depth holds
// the normalised device depth, 0 at the near plane and 1 at the far plane. Main thread only.

#include "engine/PixelRect.h"
#include "engine/Texture2D.h"

#include <vector>

namespace engine {

class RenderTexture {
public:
    RenderTexture(int width, int height);

    int width() const { return color_.width(); }
    int height() const { return color_.height(); }
    Texture2D& color() { return color_; }
    const Texture2D& color() const { return color_; }

    // Colour to `color`, depth to far.
    void Clear(Color32 color);
    // The same within `rect` only, and depth alone.
    void Clear(Color32 color, const PixelRect& rect);
    void ClearDepth(const PixelRect& rect);
    // Far (1) outside the target.
    float Depth(int x, int y) const;
    std::vector<float>& depth() { return depth_; }
    const std::vector<float>& depth() const { return depth_; }

    // The target ReadPixels reads, as the engine's active render target; whoever sets it resets it.
    static inline RenderTexture* active = nullptr;

private:
    Texture2D color_;
    std::vector<float> depth_;
};

}  // namespace engine
